// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/file_access.h"

namespace tonvar::cli {

namespace {

// Gives "-" its meaning as a path and turns failed transfers on the standard streams into errors
// with a context. Bytes reach out either piece by piece through WriteToStream, or from a finished
// TemporaryFile through CopyToStream. Failures are told by errno, so the functions clear or save
// it around calls that could leave a stale value or overwrite it.
constexpr const char* kWritingOut = "Writing to standard output.";

}  // namespace

bool IsStandardStream(const std::filesystem::path& path) {
  return path == kStandardStream;
}

std::string OutputText(const std::filesystem::path& path) {
  return IsStandardStream(path) ? "to standard output" : FileAndFolder(path);
}

void RefuseOutputsOverInputs(const std::vector<CheckedFile>& outputs,
                             const std::vector<std::filesystem::path>& inputs) {
  std::vector<CheckedFile> written, read;
  for (const CheckedFile& output : outputs) {
    if (!IsStandardStream(output.path)) {
      written.emplace_back(output);
      continue;
    }
    // An earlier "-" is recognised by its descriptor, since the entry in written was opened from
    // STDOUT_FILENO.
    if (std::any_of(written.begin(), written.end(),
                    [](const CheckedFile& file) { return file.descriptor == STDOUT_FILENO; }))
      throw UsageError("only one output can go to standard output (-)");
    written.push_back(CheckedFile::Open(STDOUT_FILENO, "standard output"));
  }
  for (const std::filesystem::path& input : inputs)
    read.push_back(IsStandardStream(input) ? CheckedFile::Open(STDIN_FILENO, "standard input")
                                           : CheckedFile(input));
  tonvar::RefuseOutputsOverInputs(std::span<const CheckedFile>(written),
                                  std::span<const CheckedFile>(read));
}

std::vector<uint8_t> ReadStandardInput(size_t maxBytes) {
  return InContext("Reading standard input.",
                   [&] { return ReadStreamBytes(STDIN_FILENO, "standard input", maxBytes); });
}

void CheckWritten(std::ostream& out) {
  // A write that failed before keeps its errno; the flush would not try again.
  if (out.good()) {
    // Cleared so that a flush that fails without setting errno is reported as EIO and not as some
    // older error.
    errno = 0;
    out.flush();
    if (out.good()) return;
  }
  InOutError error = InOutErrorFromErrno(errno ? errno : EIO);
  error.AddContext(kWritingOut);
  throw error;
}

void CopyToStream(const std::filesystem::path& file, std::ostream& out) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InOutErrorFromErrno(errno);
  std::vector<char> chunk(size_t{1} << 16);
  // Errors are kept here and thrown after the close: a throw inside the loop would leak fd, and
  // close may change errno.
  int readError = 0, writeError = 0;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    // A read interrupted by a signal has transferred nothing and is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError = errno;
    if (got <= 0) break;
    out.write(chunk.data(), got);
    if (!out.good()) {
      writeError = errno ? errno : EIO;
      break;
    }
  }
  ::close(fd);
  if (readError) throw InOutErrorFromErrno(readError);
  if (!writeError) return CheckWritten(out);
  InOutError error = InOutErrorFromErrno(writeError);
  error.AddContext(kWritingOut);
  throw error;
}

void WriteToStream(std::ostream& out, std::span<const uint8_t> bytes) {
  errno = 0;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The stream is no longer good here, so CheckWritten skips its flush and throws with the errno
  // of this write.
  if (!out.good()) CheckWritten(out);
}

TemporaryFile::TemporaryFile() : fd_(::memfd_create("tonvar-output", MFD_CLOEXEC)) {
  if (fd_ < 0) throw InOutErrorFromErrno(errno);
  // This path works only inside this process and only while fd_ is open, so the object must
  // outlive every use of it.
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

TemporaryFile::~TemporaryFile() {
  ::close(fd_);
}

}  // namespace tonvar::cli
