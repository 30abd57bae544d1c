#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "notefinder/analysis/analysis_database.h"
#include "notefinder/analysis/note_search.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One generated database, in "db" of a folder that every test of the suite works in.
class TonvarFinder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const Outcome run = Tonvar({"analyze", "--out", "db"});
    ASSERT_EQ(run.code, 0) << run.err;
    db_ = std::make_unique<AnalysisDatabase>();
    LoadAnalysisDatabase(*db_, "db");
  }
  static void TearDownTestSuite() {
    db_.reset();
    dir_.reset();
  }

  // What the library gives, lines before an error included.
  template <class Operation>
  static std::string LinesOf(Operation operation) {
    std::vector<std::string> lines;
    try {
      operation(lines);
    } catch (const Error&) {
    }
    return Joined(lines);
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<AnalysisDatabase> db_;
};

std::unique_ptr<TempDir> TonvarFinder::dir_;
std::unique_ptr<AnalysisDatabase> TonvarFinder::db_;

TEST_F(TonvarFinder, AnalyzeCreatesTheMissingFolderWithEveryEntry) {
  const Outcome run = Tonvar({"analyze", "--out", "new/folder", "-v"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("2538 entries"), std::string::npos) << run.err;
  for (const char* sub : {"freqs", "fft"}) {
    const auto files =
        std::distance(std::filesystem::directory_iterator("new/folder/" + std::string(sub)),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(files, kEntryCount) << sub;
  }
  EXPECT_EQ(testing::ReadText("new/folder/freqs/3"), testing::ReadText("db/freqs/3"));
}

TEST_F(TonvarFinder, FindAndListPrintTheWindowsLines) {
  FinderSettings settings;
  NoteTicks major{};
  major[0] = major[4] = major[7] = true;
  Outcome run = Tonvar({"find", "--db", "db", "--notes", "C1,e1,G1"});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string majorBases = LinesOf(
      [&](auto& lines) { FindBases(*db_, settings, "2", DefaultFilterText(), major, lines); });
  EXPECT_FALSE(majorBases.empty());
  EXPECT_EQ(run.out, majorBases);

  run = Tonvar({"find", "--db", "db", "--notes", "C1,D1#", "--max-peaks", "1", "--filter", "3"});
  EXPECT_EQ(run.code, 0) << run.err;
  NoteTicks minorThird{};
  minorThird[0] = minorThird[3] = true;
  EXPECT_EQ(run.out,
            LinesOf([&](auto& lines) { FindBases(*db_, settings, "1", "3", minorThird, lines); }));

  run = Tonvar({"list", "100", "--db", "db", "--max-peaks", "3", "--filter", "1.2"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(FirstLine(run.out), "Note1: (100)");
  EXPECT_EQ(run.out,
            LinesOf([&](auto& lines) { ListBase(*db_, settings, "100", "3", "1.2", lines); }));

  run = Tonvar({"list", "--all", "--db", "db"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, LinesOf([&](auto& lines) { ListAllSamples(*db_, lines); }));
  EXPECT_EQ(FirstLine(run.out), "   0");
}

TEST_F(TonvarFinder, DefaultsAreTheCurrentFolderNoTicksAndTwoPeaksAtOnePointSeven) {
  std::filesystem::current_path("db");
  const Outcome find = Tonvar({"find"});
  const Outcome list = Tonvar({"list", "57"});
  std::filesystem::current_path("..");
  EXPECT_EQ(find.code, 0) << find.err;
  std::vector<std::string> everyBase;
  for (int base = 1; base <= kMaxBase; ++base) everyBase.push_back(std::to_string(base));
  EXPECT_EQ(find.out, Joined(everyBase));
  EXPECT_EQ(list.code, 0) << list.err;
  FinderSettings settings;
  EXPECT_EQ(list.out,
            LinesOf([&](auto& lines) { ListBase(*db_, settings, "57", "2", "1.7", lines); }));
}

TEST_F(TonvarFinder, FailuresPrintTheLinesBeforeThenTheMessageAndExitOne) {
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  const Case cases[] = {
      {{"find", "--db", "db", "--max-peaks", "0"},
       "'0' is not a valid number of peaks to compare: 1 or more"},
      {{"list", "100", "--db", "db", "--max-peaks", "-1"},
       "'-1' is not a valid number of peaks to compare: 1 or more"},
      {{"find", "--db", "db", "--filter", "1;7"}, "'1;7' is not a valid floating point value"},
      {{"list", "x", "--db", "db"}, "'x' is not a valid integer value"},
      {{"find", "--db", "nowhere"}, "File not found"},
      {{"list", "--all", "--db", "nowhere"}, "File not found"},
      {{"list", "100", "--db", "db", "--filter", "0"}, "Floating point division by zero"},
      {{"find", "--db", "db", "--filter", "0"}, "Floating point division by zero"},
  };
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(FirstLine(run.err), c.firstLine) << c.args[1];
  }
  // The second line says where, and what to do.
  const Outcome missing = Tonvar({"find", "--db", "nowhere"});
  EXPECT_EQ(missing.err, "File not found\nReading the analysis file \"1\" in the folder " +
                             (std::filesystem::current_path() / "nowhere/freqs").string() +
                             ". There is no analysis database in this folder: create it with "
                             "`tonvar analyze`.\n");
  // The listing stops at the first entry that divides by the zero filter, after the lines
  // that entries before it produced; the window would show the same.
  const Outcome run = Tonvar({"list", "100", "--db", "db", "--filter", "0"});
  FinderSettings settings;
  const std::string before =
      LinesOf([&](auto& lines) { ListBase(*db_, settings, "100", "2", "0", lines); });
  EXPECT_EQ(FirstLine(before), "Note1: (100)");
  EXPECT_EQ(run.out, before);
}

TEST_F(TonvarFinder, UsageErrorsExitTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"find", "--notes", "H1"},
                                               {"find", "57"},
                                               {"list"},
                                               {"list", "1", "2"},
                                               {"list", "--all", "5"},
                                               {"list", "--all", "--filter", "2"},
                                               {"analyze", "db"},
                                               {"analyze", "--out"}}) {
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace tonvar
