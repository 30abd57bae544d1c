// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded whole-file reads, atomic replacement of the files the user owns, outputs written
// whole or not at all, and the checks that an output never lands on an input or replaces what
// is not a regular file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tonvar {

class RemovedOnSignal;
class WorkName;

// The most a text file of the programs (the bank, an analysis file) may hold: far above any
// real one, low enough that a wrong file named by mistake is refused instead of filling memory.
constexpr size_t kTextFileLimit = size_t{16} << 20;

// Where the programs' temporary files are named, beside the file they replace.
inline constexpr const char* kTemporaryPrefix = ".tonvar-tmp-";

// Reads the whole file, at most maxBytes of it. A longer file is refused with "'NAME' is longer
// than N bytes", anything but a regular file (a FIFO, a device, a folder) with "'NAME' is not a
// regular file" before a byte is read; other failures raise the user's I/O message.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes);

// Reads fd to its end, at most maxBytes: a longer stream is refused as ReadFileBytes refuses a
// longer file, under name.
std::vector<uint8_t> ReadStreamBytes(int fd, const std::filesystem::path& name, size_t maxBytes);

// Replaces path with bytes: the new file is written and synced beside it (unnamed where the
// file system allows, so a killed process leaves nothing behind) and renamed over it, so a
// failure leaves the old file whole. A symbolic link is kept and its target replaced. An
// existing file that may not be written is refused, as an in-place write would be, and so is
// one that is not a regular file (a FIFO, a device), which a rename would destroy; the new file
// gets the permissions the old one had.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Refuses, before anything is written, a path that WriteFileAtomically would refuse because
// what it names (through links) exists and is not a regular file.
void RefuseNonRegularTarget(const std::filesystem::path& path);

// A file RefuseOutputsOverInputs compares: one a path names, or one already open on a
// descriptor (standard input or output), which messages call by its name.
struct CheckedFile {
  CheckedFile(std::filesystem::path named, std::string kind = {})
      : path(std::move(named)), kind(std::move(kind)) {}
  static CheckedFile Open(int descriptor, std::string name);
  std::filesystem::path path;
  int descriptor = -1;
  std::string name;  // for a descriptor: "standard output"
  // What a message calls the file a clash is with ("the stem 'x'"); "input" or "output" if empty.
  std::string kind;
};

// Refuses an output that is the same regular file as one of the inputs, or as another output
// (same device and inode, so a second name or a link is caught too; the same place for outputs
// that do not exist yet), before anything is opened. Inputs that do not exist are no conflict.
// Nor is anything but a regular file (a pipe, a socket, a terminal, /dev/null): what it held
// cannot be overwritten, and two outputs into it are both delivered.
void RefuseOutputsOverInputs(std::span<const CheckedFile> outputs,
                             std::span<const CheckedFile> inputs);
void RefuseOutputsOverInputs(std::span<const std::filesystem::path> outputs,
                             std::span<const std::filesystem::path> inputs);

// An output that a command writes whole or not at all. A regular file, a link to one or a name
// that does not exist yet is written under a temporary name beside the file (the link's target)
// and renamed over it by Commit, so that a failed or killed run leaves the previous file; what
// a killed run left is removed by the next output or save in that folder; a run ended by a
// signal that can be caught removes its own (see RemovedOnSignal). Anything else (a device, a
// FIFO) is written straight, never replaced.
class StagedOutput {
 public:
  // Creates the temporary, exclusively and never through a link. An existing file that may not
  // be written, or a folder, is refused as an in-place write would be.
  explicit StagedOutput(const std::filesystem::path& target);
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  // Removes the temporary unless it was committed.
  ~StagedOutput();

  const std::filesystem::path& Target() const { return target_; }
  bool Straight() const { return temporary_.empty(); }
  // Where the writer writes: the temporary, or the target itself when written straight.
  const std::filesystem::path& WritePath() const { return Straight() ? target_ : temporary_; }
  // Whether the output can go back to rewrite what it wrote, as a WAV header needs: a staged
  // file can; a FIFO, a socket or a terminal cannot.
  bool CanSeek() const;
  // Syncs the temporary, gives it the permissions of the file it replaces and renames it over
  // that file. Nothing to do for an output written straight.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path resolved_;
  std::unique_ptr<WorkName> name_;
  std::filesystem::path temporary_;
  std::unique_ptr<RemovedOnSignal> held_;
  mode_t mode_ = 0;
};

// An exclusive lock on a folder while the object lives, so that two processes that read,
// change and rewrite a file in it cannot interleave. The folder is locked rather than the file:
// an atomic save renames a new file over the old one, and a lock on the old file's inode would
// not hold across it. Where the file system has no such locks, the lock is left out.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  int fd_ = -1;
};

// The file a path names once its symbolic links are followed; a file that does not exist yet
// is named as the last link names it.
std::filesystem::path ResolveLinks(std::filesystem::path path);

// Which file a path names now, and when it last changed: a file replaced by a rename, or
// written in place, gives another stamp.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changedNs = 0;
  int64_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the file path names (its links followed), or nothing when there is none.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// The folder a file lies in, "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Writes all of bytes, again after a short write or an interruption; a failure raises the
// user's I/O message.
void WriteAll(int fd, std::span<const uint8_t> bytes);

// Syncs a folder's entries, so that a rename in it survives a crash of the machine.
void SyncDirectory(const std::filesystem::path& dir);

}  // namespace tonvar
