// SPDX-License-Identifier: GPL-3.0-or-later
// A buffered binary output file whose every failure raises the user's I/O message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tonvar {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the file or truncates an existing one. An open file is abandoned first. A FIFO
  // without a reader fails at once.
  void Create(const std::filesystem::path& path);

  void Append(std::span<const uint8_t> bytes) {
    if (bytes.size() > buffer_.size() - used_)
      FlushAndAppend(bytes);
    else {
      std::copy(bytes.begin(), bytes.end(), buffer_.data() + used_);
      used_ += bytes.size();
    }
  }
  // For a writer that fills the buffer in place: the free part of the buffer after what was
  // appended, possibly empty. Commit appends the first `bytes` of it.
  std::span<uint8_t> Room() { return std::span(buffer_).subspan(used_); }
  void Commit(size_t bytes) { used_ += bytes; }
  // Writes at an absolute offset, after everything appended so far is on disk.
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  // The size of the file on disk, appended bytes included.
  uint64_t Size();
  void Close();
  // Puts what was appended on disk as far as possible and closes, raising nothing:
  // for an output run that stops on an error.
  void Abandon() noexcept;

 private:
  void Flush();
  void FlushAndAppend(std::span<const uint8_t> bytes);

  int fd_ = -1;
  // 2 MiB: a 47 MB preview rendered about a fifth faster than with 256 KiB, its compute and
  // the kernel's copying into the page cache otherwise overlapping worse. A plain write of
  // the same bytes gained little.
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 21);
  size_t used_ = 0;
};

}  // namespace tonvar
