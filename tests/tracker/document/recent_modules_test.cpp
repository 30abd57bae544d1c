// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/document/recent_modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::TempDir;
using testing::WriteBytes;
using Paths = std::vector<std::filesystem::path>;

// Files named by letters, in the current folder.
Paths Files(const std::string& letters) {
  Paths files;
  // Each letter becomes one absolute path, in the order given: "cab" gives c.tnv, a.tnv, b.tnv. An
  // empty string gives an empty list.
  for (char letter : letters)
    files.push_back(std::filesystem::current_path() / (std::string(1, letter) + ".tnv"));
  return files;
}

TEST(RecentModules, PutTheLastFileFirstOnceAndKeepEight) {
  // Must come before the table: it moves the current folder, which Files() and the absolute case
  // read while the table is built.
  TempDir dir;
  std::filesystem::create_directory("songs");
  struct Case {
    const char* what;
    std::string before;
    std::filesystem::path file;
    Paths after;
  } cases[] = {
      {"into an empty list", "", "a.tnv", Files("a")},
      {"before the others", "ab", "c.tnv", Files("cab")},
      {"a file already in the list moves up", "abc", "c.tnv", Files("cab")},
      {"named another way, the same file", "abc", "songs/../b.tnv", Files("bac")},
      {"the first stays first", "abc", "a.tnv", Files("abc")},
      {"the ninth goes", "abcdefgh", "i.tnv", Files("iabcdefg")},
      {"a file of the eight moves up and none goes", "abcdefgh", "h.tnv", Files("habcdefg")},
      {"made absolute", "", "songs/x.tnv", {std::filesystem::current_path() / "songs" / "x.tnv"}},
  };
  // No module is created here, so entries count whether or not their files exist. With "abcdefgh"
  // and i.tnv, i goes in front and h, the oldest, falls off the end.
  for (const Case& c : cases)
    EXPECT_EQ(WithRecentModule(Files(c.before), c.file), c.after) << c.what;
}

TEST(RecentModules, DropFilesThatAreGone) {
  TempDir dir;
  // b.tnv is left out on purpose, as the plainly missing file.
  for (const char* name : {"a.tnv", "c.tnv", "e.tnv"}) WriteBytes(name, std::string("x"));
  std::filesystem::create_directory("d.tnv");               // a folder, not a module
  std::filesystem::create_symlink("c.tnv", "f.tnv");        // a link to a module stays
  std::filesystem::create_symlink("missing.tnv", "g.tnv");  // a dangling link goes
  // Of g to a, the dangling g, the folder d and the missing b go. The rest keep their order, and f
  // stays under its own name beside its target c.
  EXPECT_EQ(RecentModulesStillThere(Files("gfedcba")), Files("feca"));
  EXPECT_EQ(RecentModulesStillThere({}), Paths{});
}

}  // namespace
}  // namespace tonvar
