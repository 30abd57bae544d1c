// SPDX-License-Identifier: GPL-3.0-or-later
#include "folder_swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors.h"
#include "file_access.h"

namespace tonvar {

namespace {

void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Puts fresh in live's place and live in fresh's: in one step where the file system can
// exchange names, otherwise by moving live aside first.
void ExchangeFolders(const std::filesystem::path& fresh, const std::filesystem::path& live) {
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, live.c_str(), RENAME_EXCHANGE) == 0) return;
  struct stat info {};
  if (errno == ENOENT && ::lstat(live.c_str(), &info) < 0 && errno == ENOENT) {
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

bool IsLink(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A link's target as a plain name: "../x/" names the folder x.
std::filesystem::path Tidy(std::filesystem::path path) {
  path = path.lexically_normal();
  return path.has_filename() ? path : path.parent_path();
}

void RefuseWhatIsNoFolder(const std::filesystem::path& place, const std::filesystem::path& live) {
  struct stat info {};
  if (::stat(live.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
    throw InOutError(ENOTDIR, QuoteForMessage(place.string()) + " is not a folder");
}

struct Exchange {
  std::filesystem::path fresh;
  std::filesystem::path live;
};

}  // namespace

FolderSwap::FolderSwap(const std::filesystem::path& into, std::string_view prefix)
    : prefix_(prefix), into_(into), buildName_(prefix), build_(into / buildName_.Text()) {
  for (const auto& leftover : LeftoversOfDeadProcesses(into_, prefix)) RemoveQuietly(leftover);
}

FolderSwap::~FolderSwap() {
  RemoveQuietly(build_);
  for (const auto& folder : beside_) RemoveQuietly(folder);
}

std::filesystem::path FolderSwap::BesideLinkTarget(std::string_view name,
                                                   const std::filesystem::path& live) {
  const std::filesystem::path parent = FolderOf(live);
  for (const auto& leftover : LeftoversOfDeadProcesses(parent, prefix_)) RemoveQuietly(leftover);
  besideNames_.push_back(std::make_unique<WorkName>(prefix_));
  const std::filesystem::path folder = parent / besideNames_.back()->Text();
  if (::mkdir(folder.c_str(), 0700) < 0) throw InOutErrorFromErrno(errno);
  beside_.push_back(folder);
  const std::filesystem::path fresh = folder / live.filename();
  const std::filesystem::path built = build_ / name;
  if (::rename(built.c_str(), fresh.c_str()) == 0) return fresh;
  if (errno != EXDEV) throw InOutErrorFromErrno(errno);
  // The target lies on another file system: the build is copied there and synced again.
  std::error_code ec;
  std::filesystem::copy(built, fresh, std::filesystem::copy_options::recursive, ec);
  if (ec) throw InOutErrorFromErrno(ec.value());
  SyncFileSystemOf(folder);
  return fresh;
}

void FolderSwap::SwapIn(std::initializer_list<std::string_view> names) {
  SyncFileSystemOf(build_);
  std::vector<std::filesystem::path> lives;
  for (std::string_view name : names) {
    const std::filesystem::path place = into_ / name;
    lives.push_back(IsLink(place) ? Tidy(ResolveLinks(place)) : place);
    RefuseWhatIsNoFolder(place, lives.back());
  }
  std::vector<Exchange> exchanges;
  size_t i = 0;
  for (std::string_view name : names) {
    const std::filesystem::path& live = lives[i++];
    exchanges.push_back(
        {live == into_ / name ? build_ / name : BesideLinkTarget(name, live), live});
  }
  for (size_t k = 0; k < exchanges.size(); ++k) {
    try {
      ExchangeFolders(exchanges[k].fresh, exchanges[k].live);
    } catch (...) {
      for (size_t back = k; back-- > 0;) {
        try {
          ExchangeFolders(exchanges[back].fresh, exchanges[back].live);
        } catch (...) {
        }
      }
      throw;
    }
  }
  // The swap is done and every folder is whole: a failed sync of their names is no reason to
  // report the run as failed while the new folders are in place.
  for (const Exchange& exchange : exchanges) {
    try {
      SyncDirectory(FolderOf(exchange.live));
    } catch (const InOutError&) {
    }
  }
}

}  // namespace tonvar
