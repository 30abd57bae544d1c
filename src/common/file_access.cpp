// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "errors.h"
#include "removed_on_signal.h"
#include "work_names.h"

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

// A save puts a new file in the old one's place.
InOutError NotARegularFileToReplace(const std::filesystem::path& path) {
  InOutError error = NotARegularFile(path);
  error.AddHint("A save puts a new file in its place, which would destroy a FIFO or a device.");
  return error;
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

// Temporary names left by a save or an output that was killed before its rename; a later one
// in the same folder removes them.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  for (const auto& leftover : LeftoversOfDeadProcesses(folder, kTemporaryPrefix))
    ::unlink(leftover.c_str());
}

// Gives an unnamed file a temporary name beside the target; false when the system cannot.
bool LinkUnnamedFile(int fd, const std::filesystem::path& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (errno != EEXIST &&
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno == ENOENT || errno == EPERM) return false;
  throw InOutErrorFromErrno(errno);
}

// O_EXCL refuses any existing name, a symbolic link included, so nothing is followed.
int CreateNamedTemporary(const std::filesystem::path& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw InOutErrorFromErrno(errno);
  return fd;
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
  const WorkName name(kTemporaryPrefix);
  const std::filesystem::path temporary = FolderOf(target) / name.Text();
  if (!LinkUnnamedFile(fd, temporary)) return false;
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
  const WorkName name(kTemporaryPrefix);
  const std::filesystem::path temporary = FolderOf(target) / name.Text();
  FileDescriptor file(CreateNamedTemporary(temporary));
  try {
    FillAndSync(file.get(), bytes, mode);
    file.Close();
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  RenameOver(temporary, target);
}

// The mode a replacement of target gets: the old file's, or what a new file would get. A
// target that an in-place write could not change, or that a rename would destroy, is refused.
mode_t ReplacementMode(const std::filesystem::path& given, const std::filesystem::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) < 0) return 0666 & ~CurrentUmask();
  if (S_ISDIR(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)
    throw InOutErrorFromErrno(EACCES);
  if (!S_ISREG(existing.st_mode)) throw NotARegularFileToReplace(given);
  return existing.st_mode & 07777;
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

  std::vector<uint8_t> bytes = ReadStreamBytes(fd, path, maxBytes);
  file.Close();
  return bytes;
}

std::vector<uint8_t> ReadStreamBytes(int fd, const std::filesystem::path& name, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  // One byte past the limit tells a file that grew while it was read, or a longer stream.
  const size_t wanted = maxBytes + 1;
  constexpr size_t kChunk = size_t{1} << 16;
  for (;;) {
    const size_t before = bytes.size();
    ReadChunk(fd, bytes, std::min(kChunk, wanted - before));
    if (bytes.size() == before) break;
    if (bytes.size() == wanted) throw LongerThan(name, maxBytes);
  }
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path target = ResolveLinks(path);
  const mode_t mode = ReplacementMode(path, target);
  RemoveStaleTemporaries(FolderOf(target));
  if (!ReplaceThroughUnnamedFile(target, bytes, mode)) ReplaceThroughNamedFile(target, bytes, mode);
}

void RefuseNonRegularTarget(const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(ResolveLinks(path).c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
      !S_ISREG(existing.st_mode))
    throw NotARegularFileToReplace(path);
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Two outputs that do not exist yet meet when their folders are one and their names too; a
// folder that does not exist yet either is compared by its name.
bool SamePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.filename() != b.filename()) return false;
  struct stat folderA {};
  struct stat folderB {};
  if (::stat(FolderOf(a).c_str(), &folderA) == 0 && ::stat(FolderOf(b).c_str(), &folderB) == 0)
    return SameFile(folderA, folderB);
  std::error_code ec;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec) ==
         std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec);
}

std::optional<struct stat> StatusOf(const CheckedFile& file) {
  struct stat status {};
  const int got =
      file.descriptor >= 0 ? ::fstat(file.descriptor, &status) : ::stat(file.path.c_str(), &status);
  if (got < 0) return std::nullopt;
  return status;
}

// How a message names the file: the output it starts with, the input or output it ends with.
std::string Subject(const CheckedFile& file) {
  if (file.descriptor < 0) return "Output " + Named(file.path);
  std::string name = file.name;
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::string Object(const CheckedFile& file, const char* role) {
  if (file.descriptor >= 0) return file.name;
  return "the " + (file.kind.empty() ? std::string(role) : file.kind) + " " + Named(file.path);
}

bool SameOutput(const CheckedFile& a, const std::optional<struct stat>& statusA,
                const CheckedFile& b) {
  const std::optional<struct stat> statusB = StatusOf(b);
  if (statusA && statusB) return S_ISREG(statusA->st_mode) && SameFile(*statusA, *statusB);
  // A descriptor that is not open is no file at all.
  if (statusA || statusB || a.descriptor >= 0 || b.descriptor >= 0) return false;
  return SamePlace(ResolveLinks(a.path), ResolveLinks(b.path));
}

}  // namespace

CheckedFile CheckedFile::Open(int descriptor, std::string name) {
  CheckedFile file{std::filesystem::path()};
  file.descriptor = descriptor;
  file.name = std::move(name);
  return file;
}

void RefuseOutputsOverInputs(std::span<const CheckedFile> outputs,
                             std::span<const CheckedFile> inputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const CheckedFile& output = outputs[i];
    const std::optional<struct stat> status = StatusOf(output);
    for (size_t j = 0; j < i; ++j)
      if (SameOutput(output, status, outputs[j]))
        throw Error(Subject(output) + " is the same file as " + Object(outputs[j], "output"));
    if (!status) continue;
    for (const CheckedFile& input : inputs) {
      const std::optional<struct stat> read = StatusOf(input);
      if (read && S_ISREG(read->st_mode) && SameFile(*status, *read))
        throw Error(Subject(output) + " is the same file as " + Object(input, "input"));
    }
  }
}

void RefuseOutputsOverInputs(std::span<const std::filesystem::path> outputs,
                             std::span<const std::filesystem::path> inputs) {
  const std::vector<CheckedFile> written(outputs.begin(), outputs.end());
  const std::vector<CheckedFile> read(inputs.begin(), inputs.end());
  RefuseOutputsOverInputs(std::span<const CheckedFile>(written),
                          std::span<const CheckedFile>(read));
}

StagedOutput::StagedOutput(const std::filesystem::path& target)
    : target_(target), resolved_(ResolveLinks(target)) {
  struct stat existing {};
  if (::stat(resolved_.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
      !S_ISREG(existing.st_mode))
    return;
  mode_ = ReplacementMode(target, resolved_);
  const std::filesystem::path folder = FolderOf(resolved_);
  RemoveStaleTemporaries(folder);
  name_ = std::make_unique<WorkName>(kTemporaryPrefix);
  temporary_ = folder / name_->Text();
  FileDescriptor file(CreateNamedTemporary(temporary_));
  held_ = std::make_unique<RemovedOnSignal>(temporary_);
  file.Close();
}

StagedOutput::~StagedOutput() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool StagedOutput::CanSeek() const {
  if (!Straight()) return true;
  struct stat info {};
  if (::stat(resolved_.c_str(), &info) < 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
    return false;
  // Whether a device seeks shows only once it is open; opened without blocking, since a
  // serial line may wait for a carrier.
  const int fd = ::open(resolved_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // the writer's own open reports why
  const bool seeks = ::lseek(fd, 0, SEEK_CUR) >= 0;
  ::close(fd);
  return seeks;
}

void StagedOutput::Commit() {
  if (Straight()) return;
  int fd = ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw InOutErrorFromErrno(errno);
  FileDescriptor file(fd);
  if (::fchmod(fd, mode_) < 0) throw InOutErrorFromErrno(errno);
  if (::fsync(fd) < 0) throw InOutErrorFromErrno(errno);
  file.Close();
  RenameOver(temporary_, resolved_);
  temporary_.clear();
  held_.reset();
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed cannot be opened to lock: the save reports
  // any real fault.
  if (fd_ < 0 && errno == EACCES) return;
  if (fd_ < 0) throw InOutErrorFromErrno(errno);
  while (::flock(fd_, LOCK_EX) < 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    // A network file system may lack locks on folders: the store goes on as before.
    if (err == ENOLCK || err == EOPNOTSUPP || err == EBADF || err == EINVAL) return;
    throw InOutErrorFromErrno(err);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                   int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec,
                   static_cast<int64_t>(status.st_size)};
}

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

}  // namespace tonvar
