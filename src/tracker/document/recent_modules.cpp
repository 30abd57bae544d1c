// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/document/recent_modules.h"

#include <algorithm>
#include <system_error>

namespace tonvar {

// Keeps the recent list free of repeats by comparing paths as text once they are absolute and
// normal, and filters it by what is on disk.
std::vector<std::filesystem::path> WithRecentModule(std::vector<std::filesystem::path> recent,
                                                    const std::filesystem::path& file) {
  // Both /a/x/../b and /a/b become /a/b here, so they count as one file.
  const std::filesystem::path first = std::filesystem::absolute(file).lexically_normal();
  std::erase(recent, first);
  recent.insert(recent.begin(), first);
  if (recent.size() > kRecentModuleCount) recent.resize(kRecentModuleCount);
  return recent;
}

std::vector<std::filesystem::path> RecentModulesStillThere(
    const std::vector<std::filesystem::path>& recent) {
  std::vector<std::filesystem::path> there;
  std::copy_if(recent.begin(), recent.end(), std::back_inserter(there),
               [](const std::filesystem::path& file) {
                 // With an error code, a path that cannot be examined counts as gone instead of
                 // throwing.
                 std::error_code ignored;
                 return std::filesystem::is_regular_file(file, ignored);
               });
  return there;
}

}  // namespace tonvar
