// SPDX-License-Identifier: GPL-3.0-or-later
// "-" on tonvar's command line: standard input for a module, standard output for an output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "common/file_access.h"

namespace tonvar::cli {

inline constexpr const char* kStandardStream = "-";

bool IsStandardStream(const std::filesystem::path& path);

// What a message calls a file: the file and its folder, or "standard output" for "-".
std::string OutputText(const std::filesystem::path& path);

// Refuses, before anything is opened, an output that is the same file as an input or another
// output. "-" is standard output among the outputs and standard input among the inputs, each
// compared as the file the shell opened there; only one output may be "-" (a usage error).
void RefuseOutputsOverInputs(const std::vector<CheckedFile>& outputs,
                             const std::vector<std::filesystem::path>& inputs);

// Standard input to its end, at most maxBytes.
std::vector<uint8_t> ReadStandardInput(size_t maxBytes);

// Flushes out; a write to it that failed (a full disk, a closed pipe) raises the user's I/O
// message for standard output.
void CheckWritten(std::ostream& out);

// Copies a finished file to out, whole, and checks that out took it.
void CopyToStream(const std::filesystem::path& file, std::ostream& out);

// Writes bytes to out; a write that failed raises the user's I/O message for standard output.
void WriteToStream(std::ostream& out, std::span<const uint8_t> bytes);

// An empty file in memory, gone with the object: where an output for standard output is
// written whole before it is copied there, since a WAV gets its sizes only at its end. Being
// no file of any folder, it needs no temporary folder and leaves nothing, however the run
// ends. Path names it for the writers, which open it afresh.
class TemporaryFile {
 public:
  TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();
  const std::filesystem::path& Path() const { return path_; }

 private:
  int fd_;
  std::filesystem::path path_;
};

}  // namespace tonvar::cli
