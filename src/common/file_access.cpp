#include "file_access.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

#include "errors.h"

namespace tonvar {

namespace {

// Closes on every way out; the owner closes explicitly where the outcome matters.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void Close() {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) < 0) throw InOutErrorFromErrno(errno);
  }

 private:
  int fd_;
};

std::string Named(const std::filesystem::path& path) {
  return QuoteForMessage(path.string());
}

InOutError NotARegularFile(const std::filesystem::path& path) {
  return InOutError(EINVAL, Named(path) + " is not a regular file");
}

InOutError LongerThan(const std::filesystem::path& path, size_t maxBytes) {
  return InOutError(EFBIG, Named(path) + " is longer than " + std::to_string(maxBytes) + " bytes");
}

void ReadChunk(int fd, std::vector<uint8_t>& bytes, size_t wanted) {
  const size_t used = bytes.size();
  bytes.resize(used + wanted);
  for (;;) {
    ssize_t got = ::read(fd, bytes.data() + used, wanted);
    if (got >= 0) {
      bytes.resize(used + static_cast<size_t>(got));
      return;
    }
    if (errno != EINTR) throw InOutErrorFromErrno(errno);
  }
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Follows symbolic links, so that saving through one writes its target and keeps the link.
std::filesystem::path ResolveLinks(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;
  for (int depth = 0; depth < kMaxLinks; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) < 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) throw InOutErrorFromErrno(ec.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  throw InOutErrorFromErrno(ELOOP);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string TemporaryPrefix(const std::filesystem::path& target) {
  return target.filename().string() + ".tmp-";
}

// Temporary names left by a save that was killed before its rename; a later save of the same
// file removes those whose process is gone.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  for (const auto& leftover : LeftoversOfDeadProcesses(FolderOf(target), TemporaryPrefix(target)))
    ::unlink(leftover.c_str());
}

std::filesystem::path TemporaryName(const std::filesystem::path& target, int attempt) {
  std::filesystem::path name = target;
  name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
  return name;
}

// Gives an unnamed file a temporary name beside the target; empty when the system cannot.
std::filesystem::path LinkUnnamedFile(int fd, const std::filesystem::path& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path name = TemporaryName(target, attempt);
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return name;
    if (errno == EEXIST) continue;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno == EEXIST) continue;
    if (errno == ENOENT || errno == EPERM) return {};
    throw InOutErrorFromErrno(errno);
  }
}

// O_EXCL refuses any existing name, a symbolic link included, so nothing is followed.
int CreateNamedTemporary(const std::filesystem::path& target, std::filesystem::path& name) {
  for (int attempt = 0;; ++attempt) {
    name = TemporaryName(target, attempt);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) throw InOutErrorFromErrno(errno);
  }
}

void FillAndSync(int fd, std::span<const uint8_t> bytes, mode_t mode) {
  WriteAll(fd, bytes);
  if (::fchmod(fd, mode) < 0) throw InOutErrorFromErrno(errno);
  if (::fsync(fd) < 0) throw InOutErrorFromErrno(errno);
}

void RenameOver(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (::rename(temporary.c_str(), target.c_str()) < 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    throw InOutErrorFromErrno(err);
  }
  SyncDirectory(FolderOf(target));
}

// Returns false when the file system has no unnamed files.
bool ReplaceThroughUnnamedFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                               mode_t mode) {
  int fd = ::open(FolderOf(target).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
    throw InOutErrorFromErrno(errno);
  }
  FileDescriptor file(fd);
  FillAndSync(fd, bytes, mode);
  std::filesystem::path temporary = LinkUnnamedFile(fd, target);
  if (temporary.empty()) return false;
  try {
    file.Close();
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  RenameOver(temporary, target);
  return true;
}

void ReplaceThroughNamedFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                             mode_t mode) {
  std::filesystem::path temporary;
  FileDescriptor file(CreateNamedTemporary(target, temporary));
  try {
    FillAndSync(file.get(), bytes, mode);
    file.Close();
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  RenameOver(temporary, target);
}

void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Puts fresh in live's place and live in fresh's: in one step where the file system can
// exchange names, otherwise by moving live aside first.
void ExchangeFolders(const std::filesystem::path& fresh, const std::filesystem::path& live) {
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, live.c_str(), RENAME_EXCHANGE) == 0) return;
  if (errno == ENOENT && !std::filesystem::exists(std::filesystem::symlink_status(live))) {
    if (::rename(fresh.c_str(), live.c_str()) < 0) throw InOutErrorFromErrno(errno);
    return;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw InOutErrorFromErrno(errno);
  std::filesystem::path aside = fresh;
  aside += ".old";
  if (::rename(live.c_str(), aside.c_str()) < 0) throw InOutErrorFromErrno(errno);
  if (::rename(fresh.c_str(), live.c_str()) < 0) {
    int err = errno;
    ::rename(aside.c_str(), live.c_str());
    throw InOutErrorFromErrno(err);
  }
  if (::rename(aside.c_str(), fresh.c_str()) < 0) throw InOutErrorFromErrno(errno);
}

// One sync for every file of a build instead of one each.
void SyncFileSystemOf(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw InOutErrorFromErrno(errno);
  int result = ::syncfs(fd);
  int err = errno;
  ::close(fd);
  if (result < 0) throw InOutErrorFromErrno(err);
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes) {
  // Non-blocking, so that opening a FIFO without a writer returns and can be refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw InOutErrorFromErrno(errno);
  FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) < 0) throw InOutErrorFromErrno(errno);
  if (S_ISDIR(info.st_mode)) throw InOutErrorFromErrno(EISDIR);
  if (!S_ISREG(info.st_mode)) throw NotARegularFile(path);
  if (static_cast<uint64_t>(info.st_size) > maxBytes) throw LongerThan(path, maxBytes);

  std::vector<uint8_t> bytes;
  // One byte past the limit tells a file that grew while it was read.
  const size_t wanted = maxBytes + 1;
  constexpr size_t kChunk = size_t{1} << 16;
  for (;;) {
    const size_t before = bytes.size();
    ReadChunk(fd, bytes, std::min(kChunk, wanted - before));
    if (bytes.size() == before) break;
    if (bytes.size() == wanted) throw LongerThan(path, maxBytes);
  }
  file.Close();
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path target = ResolveLinks(path);
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)
      throw InOutErrorFromErrno(EACCES);
    mode = existing.st_mode & 07777;
  }
  RemoveStaleTemporaries(target);
  if (!ReplaceThroughUnnamedFile(target, bytes, mode)) ReplaceThroughNamedFile(target, bytes, mode);
}

void RefuseOutputsOverInputs(std::span<const std::filesystem::path> outputs,
                             std::span<const std::filesystem::path> inputs) {
  for (const auto& output : outputs) {
    struct stat out {};
    if (::stat(output.c_str(), &out) < 0) continue;
    for (const auto& input : inputs) {
      struct stat in {};
      if (::stat(input.c_str(), &in) < 0) continue;
      if (out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        throw Error("Output " + Named(output) + " is the same file as the input " + Named(input));
    }
  }
}

FolderSwap::FolderSwap(const std::filesystem::path& into, std::string_view prefix)
    : into_(into), build_(into / (std::string(prefix) + std::to_string(::getpid()))) {
  for (const auto& leftover : LeftoversOfDeadProcesses(into_, prefix)) RemoveQuietly(leftover);
  RemoveQuietly(build_);
}

FolderSwap::~FolderSwap() {
  RemoveQuietly(build_);
}

void FolderSwap::SwapIn(std::initializer_list<std::string_view> names) {
  SyncFileSystemOf(build_);
  const std::span<const std::string_view> folders(names.begin(), names.size());
  for (size_t i = 0; i < folders.size(); ++i) {
    try {
      ExchangeFolders(build_ / folders[i], into_ / folders[i]);
    } catch (...) {
      for (size_t back = i; back-- > 0;) {
        try {
          ExchangeFolders(build_ / folders[back], into_ / folders[back]);
        } catch (...) {
        }
      }
      throw;
    }
  }
  // The swap is done and every folder is whole: a failed sync of their names is no reason to
  // report the run as failed while the new folders are in place.
  try {
    SyncDirectory(into_);
  } catch (const InOutError&) {
  }
}

void WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw InOutErrorFromErrno(errno);
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
}

void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw InOutErrorFromErrno(errno);
  FileDescriptor folder(fd);
  if (::fsync(fd) < 0 && errno != EINVAL) throw InOutErrorFromErrno(errno);
  folder.Close();
}

bool ProcessIsAlive(long pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

std::vector<std::filesystem::path> LeftoversOfDeadProcesses(const std::filesystem::path& folder,
                                                            std::string_view prefix) {
  std::vector<std::filesystem::path> leftovers;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    long pid = 0;
    const char* digits = name.data() + prefix.size();
    auto [end, error] = std::from_chars(digits, name.data() + name.size(), pid);
    if (error == std::errc() && end != digits && !ProcessIsAlive(pid))
      leftovers.push_back(entry.path());
  }
  return leftovers;
}

}  // namespace tonvar
