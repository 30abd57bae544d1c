// Bounded whole-file reads, atomic replacement of files and folders the user owns, the
// clean-up of what killed runs left, and the check that an output never lands on an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace tonvar {

// The most a text file of the programs (the bank, an analysis file) may hold: far above any
// real one, low enough that a wrong file named by mistake is refused instead of filling memory.
constexpr size_t kTextFileLimit = size_t{16} << 20;

// Reads the whole file, at most maxBytes of it. A longer file is refused with "'NAME' is longer
// than N bytes", anything but a regular file (a FIFO, a device, a folder) with "'NAME' is not a
// regular file" before a byte is read; other failures raise the user's I/O message.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes);

// Replaces path with bytes: the new file is written and synced beside it (unnamed where the
// file system allows, so a killed process leaves nothing behind) and renamed over it, so a
// failure leaves the old file whole. A symbolic link is kept and its target replaced. An
// existing file that may not be written is refused, as an in-place write would be; the new
// file gets the permissions the old one had.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Refuses an output that is the same file as one of the inputs (same device and inode, so a
// second name or a link is caught too) before anything is opened. Paths that do not exist yet
// are no conflict.
void RefuseOutputsOverInputs(std::span<const std::filesystem::path> outputs,
                             std::span<const std::filesystem::path> inputs);

// Folders built beside their places and swapped in only once all of them are whole, so that a
// failed or killed run leaves the previous folders as they were. They are built in
// into/PREFIX<process id>, which holds the previous folders after the swap and is removed with
// this object; what a killed run left there is removed by the next swap into the same folder.
class FolderSwap {
 public:
  // into must exist. Removes the build folders of dead processes, and one of this process's
  // id, which an earlier process of the same id left.
  FolderSwap(const std::filesystem::path& into, std::string_view prefix);
  FolderSwap(const FolderSwap&) = delete;
  FolderSwap& operator=(const FolderSwap&) = delete;
  ~FolderSwap();

  // Where the new folders are to be built; not created yet.
  const std::filesystem::path& BuildFolder() const { return build_; }

  // Syncs the build's file system, then swaps each named folder of the build with its
  // namesake in into, which may be missing, in order. A failure swaps back those already
  // swapped; only a kill between two swaps leaves new folders beside old ones.
  void SwapIn(std::initializer_list<std::string_view> names);

 private:
  std::filesystem::path into_;
  std::filesystem::path build_;
};

// Writes all of bytes, again after a short write or an interruption; a failure raises the
// user's I/O message.
void WriteAll(int fd, std::span<const uint8_t> bytes);

// Syncs a folder's entries, so that a rename in it survives a crash of the machine.
void SyncDirectory(const std::filesystem::path& dir);

// Whether a process with this id still runs: leftovers of dead ones may be cleaned up.
bool ProcessIsAlive(long pid);

// What killed runs left in folder: the entries whose names are prefix, the id of a process
// that is gone, then anything. Entries of a process that still runs are left to it.
std::vector<std::filesystem::path> LeftoversOfDeadProcesses(const std::filesystem::path& folder,
                                                            std::string_view prefix);

}  // namespace tonvar
