// SPDX-License-Identifier: GPL-3.0-or-later
// The values the tracker keeps between runs, checked as they are read back from a settings
// file that anyone may have edited or damaged: each is taken only within its range, and
// otherwise the caller's default stands.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvar {

// A whole number as a settings file writes it ("2", "-30", "+30"), within lowest..highest.
std::optional<int> WholeNumberSetting(std::string_view text, int lowest, int highest);

// "true" or "false", as a settings file writes a flag.
std::optional<bool> FlagSetting(std::string_view text);

// A folder for the file dialogs to start in: named absolutely, and a folder now.
bool UsableFolderSetting(const std::filesystem::path& folder);

// The recent modules as read back, most recent first: each named absolutely and once, eight
// at most.
std::vector<std::filesystem::path> RecentModulesSetting(const std::vector<std::string>& names);

}  // namespace tonvar
