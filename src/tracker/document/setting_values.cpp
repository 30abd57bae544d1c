// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/document/setting_values.h"

#include <algorithm>
#include <system_error>

#include "common/errors.h"
#include "common/text_convert.h"
#include "tracker/document/recent_modules.h"

namespace tonvar {

// Turns setting texts into values without throwing for bad ones: text that does not parse, is out
// of range or names no usable path comes back as nothing or false, or is dropped from the list.
std::optional<int> WholeNumberSetting(std::string_view text, int lowest, int highest) {
  try {
    const int32_t value = StrToInt(text);
    if (value >= lowest && value <= highest) return value;
  } catch (const ConvertError&) {
  }
  return std::nullopt;
}

std::optional<bool> FlagSetting(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

bool UsableFolderSetting(const std::filesystem::path& folder) {
  std::error_code ignored;
  // The error code makes a folder that cannot be examined unusable rather than an exception.
  return folder.is_absolute() && std::filesystem::is_directory(folder, ignored);
}

std::vector<std::filesystem::path> RecentModulesSetting(const std::vector<std::string>& names) {
  std::vector<std::filesystem::path> recent;
  for (const std::string& name : names) {
    const std::filesystem::path file(name);
    if (!file.is_absolute() || std::find(recent.begin(), recent.end(), file) != recent.end())
      continue;
    recent.push_back(file);
    // Only names taken count towards the limit, so bad or repeated ones do not use up a place.
    if (recent.size() == kRecentModuleCount) break;
  }
  return recent;
}

}  // namespace tonvar
