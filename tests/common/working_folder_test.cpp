// The folder the installed windows work in, and the filling of the user's folder.
#include "common/working_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/temp_dir.h"

namespace tonvar {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An installation: PREFIX/bin and PREFIX/share/tonvar with a bank, a song and a database.
fs::path MakeInstallation(const fs::path& prefix) {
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
  ScopedEnv home("HOME", "/home/ada");
  {
    ScopedEnv data("XDG_DATA_HOME", "/data/ada");
    EXPECT_EQ(UserDataFolder(), fs::path("/data/ada/tonvar"));
  }
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv data("XDG_DATA_HOME", unusable);
    EXPECT_EQ(UserDataFolder(), fs::path("/home/ada/.local/share/tonvar"))
        << (unusable ? unusable : "unset");
  }
}

TEST(WorkingFolder, ShippedDataIsFoundBesideTheProgramsFolderOnlyWhenInstalled) {
  TempDir dir;
  EXPECT_EQ(ShippedDataFolder(dir.path() / "bin"), fs::path());
  const fs::path shipped = MakeInstallation(dir.path());
  EXPECT_EQ(ShippedDataFolder(dir.path() / "bin"), shipped);
}

TEST(WorkingFolder, AFolderHoldingTheProgramsFilesIsKept) {
  TempDir dir;
  const fs::path shipped = MakeInstallation(dir.path() / "usr");
  const fs::path user = dir.path() / "user";
  fs::create_directories("work/freqs");
  WriteBytes("work/samples", std::string("my bank"));
  const fs::path work = dir.path() / "work";
  EXPECT_EQ(ChooseWorkingFolder(work, {"samples"}, shipped, user), work);
  // The finder needs both tables; one of them is not enough.
  EXPECT_EQ(ChooseWorkingFolder(work, {"freqs", "fft"}, shipped, user), user);
  fs::create_directories("work/fft");
  fs::remove_all(user);
  EXPECT_EQ(ChooseWorkingFolder(work, {"freqs", "fft"}, shipped, user), work);
  EXPECT_FALSE(fs::exists(user));
}

TEST(WorkingFolder, WithoutShippedDataTheCurrentFolderIsKept) {
  TempDir dir;
  const fs::path user = dir.path() / "user";
  EXPECT_EQ(ChooseWorkingFolder(dir.path(), {"samples"}, fs::path(), user), dir.path());
  EXPECT_FALSE(fs::exists(user));
}

TEST(WorkingFolder, UserFolderIsFilledOnceAndKeepsTheUsersChanges) {
  TempDir dir;
  const fs::path shipped = MakeInstallation(dir.path() / "usr");
  const fs::path user = dir.path() / "home" / ".local" / "share" / "tonvar";
  EXPECT_EQ(ChooseWorkingFolder(dir.path(), {"samples"}, shipped, user), user);
  EXPECT_EQ(ReadText(user / "samples"), "shipped bank");
  EXPECT_EQ(ReadText(user / "demo.tnv"), "shipped song");
  EXPECT_EQ(ReadText(user / "freqs" / "1"), "shipped freqs 1");
  EXPECT_EQ(ReadText(user / "fft" / "1"), "shipped fft 1");

  // The user edits the bank and a database entry, removes the song and adds a file.
  WriteBytes(user / "samples", std::string("my bank"));
  WriteBytes(user / "fft" / "1", std::string("my fft 1"));
  fs::remove(user / "demo.tnv");
  WriteBytes(user / "mine.tnv", std::string("my song"));
  fs::remove(shipped / "samples");
  WriteBytes(shipped / "samples", std::string("newer shipped bank"));
  fs::remove(user / "freqs" / "1");

  EXPECT_EQ(ChooseWorkingFolder(dir.path(), {"freqs", "fft"}, shipped, user), user);
  EXPECT_EQ(ReadText(user / "samples"), "my bank");
  EXPECT_EQ(ReadText(user / "fft" / "1"), "my fft 1");
  EXPECT_EQ(ReadText(user / "mine.tnv"), "my song");
  // What is missing comes back from the shipped data.
  EXPECT_EQ(ReadText(user / "demo.tnv"), "shipped song");
  EXPECT_EQ(ReadText(user / "freqs" / "1"), "shipped freqs 1");
}

}  // namespace
}  // namespace tonvar
