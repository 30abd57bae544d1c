// SPDX-License-Identifier: GPL-3.0-or-later
// The modules a musician loaded or saved last, to load again without a dialog.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tonvar {

inline constexpr size_t kRecentModuleCount = 8;

// The list with file first, made absolute so that it names the same file from any folder, and
// taken out of the rest: most recent first, each file once, eight at most.
std::vector<std::filesystem::path> WithRecentModule(std::vector<std::filesystem::path> recent,
                                                    const std::filesystem::path& file);

// The files of the list that are still there (a regular file, or a link to one), in order.
std::vector<std::filesystem::path> RecentModulesStillThere(
    const std::vector<std::filesystem::path>& recent);

}  // namespace tonvar
