// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "errors.h"
#include "file_access.h"

namespace tonvar {

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::Create(const std::filesystem::path& path) {
  Abandon();
  // Write-only and without blocking: a FIFO opened so has a reader or fails at once, instead
  // of waiting for one forever or, read-write, swallowing what it is given.
  int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    InOutError error = InOutErrorFromErrno(err);
    if (err == ENXIO) error.AddHint("No process reads from this pipe: start its reader first.");
    throw error;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int err = errno;
    ::close(fd);
    throw InOutErrorFromErrno(err);
  }
  fd_ = fd;
  used_ = 0;
}

void OutputFile::Flush() {
  // The buffer is emptied first so that a failed flush is not repeated by Abandon.
  size_t pending = used_;
  used_ = 0;
  WriteAll(fd_, std::span(buffer_).first(pending));
}

void OutputFile::FlushAndAppend(std::span<const uint8_t> bytes) {
  Flush();
  if (bytes.size() >= buffer_.size()) {
    WriteAll(fd_, bytes);
    return;
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.data());
  used_ = bytes.size();
}

void OutputFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  Flush();
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw InOutErrorFromErrno(errno);
  WriteAll(fd_, bytes);
  if (::lseek(fd_, 0, SEEK_END) < 0) throw InOutErrorFromErrno(errno);
}

uint64_t OutputFile::Size() {
  Flush();
  struct stat info {};
  if (::fstat(fd_, &info) < 0) throw InOutErrorFromErrno(errno);
  return static_cast<uint64_t>(info.st_size);
}

void OutputFile::Close() {
  try {
    Flush();
  } catch (...) {
    Abandon();
    throw;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) < 0) throw InOutErrorFromErrno(errno);
}

void OutputFile::Abandon() noexcept {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
  }
  ::close(fd_);
  fd_ = -1;
  used_ = 0;
}

}  // namespace tonvar
