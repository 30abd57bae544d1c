// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/document/setting_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::TempDir;
using testing::WriteBytes;
using Paths = std::vector<std::filesystem::path>;

// A tuning is -100..+100 cents; a settings file may hold anything.
TEST(SettingValues, WholeNumbersWithinTheirRangeOnly) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"0", 0},
      {"-100", -100},
      {"+100", 100},
      {"100", 100},
      {"101", {}},
      {"-101", {}},
      {"-2147483648", {}},
      {"2147483648", {}},
      {"", {}},
      {"ten", {}},
      {"2.5", {}},
      {"30 cents", {}},
      {"0x10", {}},
      {"99999999999999", {}},
  };
  // Both bounds belong to the range. -2147483648 fits a 32-bit int and fails on the range alone,
  // while 2147483648 is one too large for it and must give no value, not a wrapped one.
  for (const auto& c : cases)
    EXPECT_EQ(WholeNumberSetting(c.text, -100, 100), c.value) << "'" << c.text << "'";
}

TEST(SettingValues, FlagsAreTrueOrFalse) {
  EXPECT_EQ(FlagSetting("true"), true);
  EXPECT_EQ(FlagSetting("false"), false);
  // No value differs from false, so a caller can tell unreadable text from a flag switched off.
  // Case and trailing spaces count.
  for (const char* text : {"", "yes", "1", "0", "True", "true "})
    EXPECT_EQ(FlagSetting(text), std::nullopt) << "'" << text << "'";
}

TEST(SettingValues, AFolderIsAbsoluteAndThere) {
  TempDir dir;
  std::filesystem::create_directory("songs");
  // The file exists, so its refusal below comes from not being a folder.
  WriteBytes("a.tnv", std::string());
  EXPECT_TRUE(UsableFolderSetting(dir.path() / "songs"));
  // The folder is there under the current one; only the relative path rules it out.
  EXPECT_FALSE(UsableFolderSetting("songs"));
  EXPECT_FALSE(UsableFolderSetting(dir.path() / "a.tnv"));
  EXPECT_FALSE(UsableFolderSetting(dir.path() / "gone"));
  EXPECT_FALSE(UsableFolderSetting(""));
}

TEST(SettingValues, RecentModulesAreAbsoluteOnceAndEightAtMost) {
  EXPECT_EQ(RecentModulesSetting({"/m/b.tnv", "/m/a.tnv"}), (Paths{"/m/b.tnv", "/m/a.tnv"}));
  // The relative name, the empty one and the second /m/a.tnv go; the others keep their order.
  EXPECT_EQ(RecentModulesSetting({"b.tnv", "", "/m/a.tnv", "/m/a.tnv", "/m/c.tnv"}),
            (Paths{"/m/a.tnv", "/m/c.tnv"}));
  std::vector<std::string> ten;
  for (int i = 0; i < 10; ++i) ten.push_back("/m/" + std::to_string(i) + ".tnv");
  const Paths eight = RecentModulesSetting(ten);
  ASSERT_EQ(eight.size(), 8u);
  // Entries 0 to 7 stay and 8 and 9 are cut, so the front of the list wins.
  EXPECT_EQ(eight.back(), "/m/7.tnv");
}

}  // namespace
}  // namespace tonvar
