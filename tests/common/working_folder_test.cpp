// SPDX-License-Identifier: GPL-3.0-or-later
// Where the programs look for their files, the folder the windows work in, and the filling of
// the user's folder.
#include "common/working_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;

// An installation: PREFIX/bin and PREFIX/share/tonvar with a bank, a song and a database.
fs::path MakeInstallation(const fs::path& prefix) {
  // Each file holds a text of its own, so a test can tell which copy it reads back. No "first.tnv"
  // is written, which the last test relies on.
  const fs::path shipped = prefix / "share" / "tonvar";
  fs::create_directories(prefix / "bin");
  fs::create_directories(shipped / "freqs");
  fs::create_directories(shipped / "fft");
  WriteBytes(shipped / "samples", std::string("shipped bank"));
  WriteBytes(shipped / "demo.tnv", std::string("shipped song"));
  WriteBytes(shipped / "freqs" / "1", std::string("shipped freqs 1"));
  WriteBytes(shipped / "fft" / "1", std::string("shipped fft 1"));
  return shipped;
}

TEST(WorkingFolder, UserFolderFollowsXdgDataHomeOrHome) {
  // HOME stays set through both halves, so the first expectation also shows that an absolute
  // XDG_DATA_HOME wins over it.
  ScopedEnv home("HOME", "/home/ada");
  {
    ScopedEnv data("XDG_DATA_HOME", "/data/ada");
    EXPECT_EQ(UserDataFolder(), fs::path("/data/ada/tonvar"));
  }
  // A null pointer stands for an unset variable. The cast is needed because the list's element
  // type cannot be deduced from a bare nullptr beside string literals.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv data("XDG_DATA_HOME", unusable);
    EXPECT_EQ(UserDataFolder(), fs::path("/home/ada/.local/share/tonvar"))
        << (unusable ? unusable : "unset");
  }
}

TEST(WorkingFolder, ShippedDataIsFoundBesideTheProgramsFolderOnlyWhenInstalled) {
  TempDir dir;
  // Asked before the installation exists, the lookup gives an empty path. The same call succeeds
  // two lines further down, so the answer depends on what is on disk at that moment.
  EXPECT_EQ(ShippedDataFolder(dir.path() / "bin"), fs::path());
  const fs::path shipped = MakeInstallation(dir.path());
  EXPECT_EQ(ShippedDataFolder(dir.path() / "bin"), shipped);
}

TEST(WorkingFolder, InstalledDataFollowsXdgDataDirsThenTheProgramsPrefix) {
  TempDir dir;
  // The prefix "opt" lies inside the temporary folder, so the shipped folder cannot come from the
  // default list and must be derived from the program's folder.
  const fs::path shipped = MakeInstallation(dir.path() / "opt");
  struct Case {
    const char* dirs;  // nullptr: unset
    // The order counts: entries of the variable, or the two defaults when it is unset or empty,
    // then the program's own prefix. "/a/tonvar" is expected though the test never creates it, so
    // listed folders need not exist.
    std::vector<fs::path> expected;
  };
  for (const Case& c : {
           Case{nullptr, {"/usr/local/share/tonvar", "/usr/share/tonvar", shipped}},
           Case{"", {"/usr/local/share/tonvar", "/usr/share/tonvar", shipped}},
           // Relative entries are skipped, repeated ones listed once.
           Case{"/a:rel/dir::/b/:/a", {"/a/tonvar", "/b/tonvar", shipped}},
           Case{(dir.path() / "opt/share").c_str(), {shipped}},
       }) {
    ScopedEnv data("XDG_DATA_DIRS", c.dirs);
    EXPECT_EQ(InstalledDataFolders(dir.path() / "opt" / "bin"), c.expected)
        << (c.dirs ? c.dirs : "unset");
  }
  ScopedEnv data("XDG_DATA_DIRS", "/a");
  // Nothing is installed beside "build", so its prefix adds no entry. An empty program folder, as
  // in the next check, adds none either.
  EXPECT_EQ(InstalledDataFolders(dir.path() / "build"), std::vector<fs::path>{"/a/tonvar"});
  EXPECT_EQ(InstalledDataFolders({}), std::vector<fs::path>{"/a/tonvar"});
}

TEST(WorkingFolder, HintNamesEveryPlaceLookedIn) {
  const DataPlaces places{
      "/work", "/home/ada/.local/share/tonvar", {"/usr/local/share/tonvar", "/usr/share/tonvar"}};
  // The places appear in search order, with the installed ones joined by "and". The caller passes
  // the subject with its quotes already in place.
  EXPECT_EQ(LookedForHint("The sample bank \"samples\"", places),
            "The sample bank \"samples\" is looked for in the current folder, then "
            "/home/ada/.local/share/tonvar, then /usr/local/share/tonvar and /usr/share/tonvar; "
            "none of them holds it.");
}

// Which folder a window works in and reads from, for each place that may hold its files.
TEST(WorkingFolder, TheFirstPlaceHoldingTheNeedsIsUsed) {
  // The database has two entries so that a folder can hold just part of the needs. The bank has
  // one, so for it a folder holds all or nothing.
  const std::vector<std::string> bank{"samples"}, database{"freqs", "fft"};
  const std::vector<std::string> edited{"samples", "demo.tnv"};
  // The first four values index the folders list below, so both must keep the same order. kNowhere
  // has no folder and must not be used as an index.
  enum Where { kCurrent, kUser, kFirstInstalled, kSecondInstalled, kNowhere };
  struct Case {
    const char* name;
    Where holder;  // where the needs are
    const std::vector<std::string>* needs;
    // Null means nothing is to be copied. That is why an installed database is read in place while
    // the work folder is the user's, whereas an installed bank moves both to the user's folder.
    const std::vector<std::string>* copied;
    Where work, data;
  };
  for (const Case& c : {
           Case{"bank here", kCurrent, &bank, &edited, kCurrent, kCurrent},
           Case{"bank in the user's folder", kUser, &bank, &edited, kUser, kUser},
           Case{"bank installed: copied", kSecondInstalled, &bank, &edited, kUser, kUser},
           Case{"database here", kCurrent, &database, nullptr, kCurrent, kCurrent},
           Case{"database the user's own", kUser, &database, nullptr, kUser, kUser},
           Case{"database read where installed", kFirstInstalled, &database, nullptr, kUser,
                kFirstInstalled},
           Case{"nothing anywhere", kNowhere, &bank, &edited, kCurrent, kCurrent},
       }) {
    TempDir dir;
    const DataPlaces places{
        dir.path() / "work",
        dir.path() / "user",
        {dir.path() / "usr/local/share/tonvar", dir.path() / "usr/share/tonvar"}};
    const std::vector<fs::path> folders{places.current, places.user, places.installed[0],
                                        places.installed[1]};
    // The current folder alone is made in advance. In the "bank installed: copied" case the user's
    // folder does not exist before the call.
    fs::create_directories(places.current);
    // Every place holds the needs but the first; only the holder has them all.
    for (const fs::path& folder : folders)
      for (size_t i = 1; i < c.needs->size(); ++i) fs::create_directories(folder / (*c.needs)[i]);
    // For the database each folder already has "fft", and the holder now gets "freqs" as well. A
    // choice made on any single match would stop at the current folder and fail the later cases.
    // "demo.tnv" is never made here, so copying has to cope with a listed entry that is absent.
    if (c.holder != kNowhere)
      for (const std::string& entry : *c.needs) fs::create_directories(folders[c.holder] / entry);
    const std::vector<std::string> none;
    const WorkingFolders chosen =
        ChooseWorkingFolders(places, *c.needs, c.copied ? *c.copied : none);
    EXPECT_EQ(chosen.work, folders[c.work]) << c.name;
    EXPECT_EQ(chosen.data, folders[c.data]) << c.name;
  }
}

TEST(WorkingFolder, UserFolderGetsOnlyWhatIsEditedAndKeepsTheUsersChanges) {
  TempDir dir;
  const fs::path shipped = MakeInstallation(dir.path() / "usr");
  // Neither this folder nor its parents exist yet; the choice below has to create them.
  const fs::path user = dir.path() / "home" / ".local" / "share" / "tonvar";
  const DataPlaces places{dir.path() / "work", user, {shipped}};
  fs::create_directories(places.current);
  const std::vector<std::string> edited{"samples", "demo.tnv", "first.tnv"};
  // This call also does the filling that the next checks read. The bank is in neither the work
  // folder nor the user's, so it is taken from the installation, and "demo.tnv" comes along
  // because it is in the edited list, though it is not among the needs.
  EXPECT_EQ(ChooseWorkingFolders(places, {"samples"}, edited).work, user);
  EXPECT_EQ(ReadText(user / "samples"), "shipped bank");
  EXPECT_EQ(ReadText(user / "demo.tnv"), "shipped song");
  // The database stays where it is installed; a song not shipped is not made up.
  EXPECT_FALSE(fs::exists(user / "freqs"));
  EXPECT_FALSE(fs::exists(user / "first.tnv"));

  // The user edits the bank, removes the song and adds one; the installation is upgraded.
  WriteBytes(user / "samples", std::string("my bank"));
  fs::remove(user / "demo.tnv");
  WriteBytes(user / "mine.tnv", std::string("my song"));
  WriteBytes(shipped / "samples", std::string("newer shipped bank"));
  WriteBytes(shipped / "first.tnv", std::string("newer shipped song"));
  // The filling is called directly, since the user's folder now holds the bank and would be chosen
  // for that alone.
  FillUserFolder(shipped, user, edited);
  // An entry that exists is kept even when the shipped one differs: presence decides, not content.
  EXPECT_EQ(ReadText(user / "samples"), "my bank");
  EXPECT_EQ(ReadText(user / "mine.tnv"), "my song");
  // What is missing comes back from the shipped data.
  EXPECT_EQ(ReadText(user / "demo.tnv"), "shipped song");
  // The first filling skipped this song because it was not shipped then. It arrives now, so a
  // later filling also brings entries that are new in an upgrade.
  EXPECT_EQ(ReadText(user / "first.tnv"), "newer shipped song");
}

}  // namespace
}  // namespace tonvar
