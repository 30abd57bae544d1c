// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "notefinder/analysis/analysis_database.h"
#include "notefinder/analysis/note_search.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

// Runs the analyze, find, list and make-bank commands and checks their exit codes, output and
// messages. The suite generates one database and loads it once; the expected lines of find and
// list come from calling the library on that loaded copy, so the commands must print just what the
// library gives. The tests name files relative to the suite's folder and share it, so a test that
// changes the current folder goes back, and none may alter the database. Exit code 1 stands for a
// failure while working, 2 for a wrong command line.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Ends each line with a newline, the last one too, as the commands print them; no lines give an
// empty text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One generated database, in "db" of a folder that every test of the suite works in.
class TonvarFinder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first, since "db" is a relative path. If analyze fails, ASSERT_EQ returns
    // from this function, so nothing is loaded and db_ stays null.
    dir_ = std::make_unique<TempDir>();
    const Outcome run = Tonvar({"analyze", "--out", "db"});
    ASSERT_EQ(run.code, 0) << run.err;
    db_ = std::make_unique<AnalysisDatabase>();
    LoadAnalysisDatabase(*db_, "db");
  }
  static void TearDownTestSuite() {
    // Released in the reverse order of set-up, and here rather than when the program's static
    // objects are destroyed.
    db_.reset();
    dir_.reset();
  }

  // What the library gives, lines before an error included.
  template <class Operation>
  static std::string LinesOf(Operation operation) {
    // Declared outside the try, so the lines added before a throw survive it. An exception of
    // another type than Error is not caught and fails the test.
    std::vector<std::string> lines;
    try {
      operation(lines);
    } catch (const Error&) {
    }
    return Joined(lines);
  }

  // Static because the set-up of a suite runs without a test object; pointers, so that nothing is
  // built before that set-up.
  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<AnalysisDatabase> db_;
};

std::unique_ptr<TempDir> TonvarFinder::dir_;
std::unique_ptr<AnalysisDatabase> TonvarFinder::db_;

TEST_F(TonvarFinder, AnalyzeCreatesTheMissingFolderWithEveryEntry) {
  const Outcome run = Tonvar({"analyze", "--out", "new/folder", "-v"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The count is reported on the error stream because of -v, which leaves standard output empty.
  EXPECT_NE(run.err.find("2538 entries"), std::string::npos) << run.err;
  for (const char* sub : {"freqs", "fft"}) {
    const auto files =
        std::distance(std::filesystem::directory_iterator("new/folder/" + std::string(sub)),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(files, kEntryCount) << sub;
  }
  // A second run must give the same peaks as the suite's own, so the analysis may not depend on
  // the run or on the folder.
  EXPECT_EQ(testing::ReadText("new/folder/freqs/3"), testing::ReadText("db/freqs/3"));
}

// A set, because a directory is listed in no fixed order. Names that begin with a dot are
// included, so a build folder left behind would show up in a comparison.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A freqs folder that is a link stays one, its target getting the new files; a folder that
// only looks like a killed run's build is the user's and stays, while a killed run's build
// goes; a failure names the folder.
TEST_F(TonvarFinder, AnalyzeKeepsLinksAndWhatIsNotItsOwn) {
  std::filesystem::create_directories("linked/db");
  std::filesystem::create_directories("elsewhere/real-freqs");
  testing::WriteBytes("elsewhere/real-freqs/1", std::string("stale"));
  // A relative link target is resolved from the folder that holds the link, here linked/db, so two
  // steps up lead back to the suite's folder.
  std::filesystem::create_directory_symlink("../../elsewhere/real-freqs", "linked/db/freqs");
  const std::string mine = ".tonvar-analysis-999999-mine";
  std::filesystem::create_directories("linked/db/" + mine);
  testing::WriteBytes("linked/db/" + mine + "/notes", std::string("the user's"));
  std::filesystem::create_directories("linked/db/.tonvar-analysis-99999999-0123456789abcdef/freqs");

  const Outcome run = Tonvar({"analyze", "--out", "linked/db"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink("linked/db/freqs"));
  EXPECT_EQ(testing::ReadText("elsewhere/real-freqs/1"), testing::ReadText("db/freqs/1"));
  // The build must leave nothing beside the link's target either, not just nothing in the folder
  // named by --out.
  EXPECT_EQ(Names("elsewhere"), (std::set<std::string>{"real-freqs"}));
  EXPECT_EQ(Names("linked/db"), (std::set<std::string>{"fft", "freqs", mine}));
  EXPECT_EQ(testing::ReadText("linked/db/" + mine + "/notes"), "the user's");
  AnalysisDatabase db;
  EXPECT_NO_THROW(LoadAnalysisDatabase(db, "linked/db"));

  // No folder can be created below a regular file, so analyze has to fail here whatever the user's
  // rights are.
  testing::WriteBytes("a-file", std::string("not a folder"));
  const Outcome failed = Tonvar({"analyze", "--out", "a-file/db"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.err, "File not found\nWriting the analysis database into the folder " +
                            (std::filesystem::current_path() / "a-file/db").string() + ".\n");
}

// make-bank refuses, before it reads the database, an output that a save would destroy (a FIFO,
// a device) and one among the database's own files, which would no longer load.
TEST_F(TonvarFinder, MakeBankRefusesOutputsItWouldDestroy) {
  ASSERT_TRUE(testing::MakeFifo("pipe"));
  // Where the device cannot be made, its case is skipped below and the rest of the test still
  // runs.
  const bool device = testing::MakeNullDevice("null");
  std::filesystem::create_directory_symlink("db/freqs", "freqs-link");
  const std::string peaks = testing::ReadText("db/freqs/5");
  const std::string spectrum = testing::ReadText("db/fft/7");
  struct Case {
    const char* out;
    const char* firstLine;
  };
  // The database's files are named directly, through a link and with a leading "./". The last case
  // names a file that does not exist yet: the folder it would land in is what counts, not whether
  // something would be replaced.
  const Case cases[] = {
      {"pipe", "'pipe' is not a regular file"},
      {"null", "'null' is not a regular file"},
      {"db/freqs/5", "Output 'db/freqs/5' lies in the analysis database 'db'"},
      {"db/fft/7", "Output 'db/fft/7' lies in the analysis database 'db'"},
      {"freqs-link/5", "Output 'freqs-link/5' lies in the analysis database 'db'"},
      {"./db/freqs/new", "Output './db/freqs/new' lies in the analysis database 'db'"},
  };
  for (const Case& c : cases) {
    if (std::string(c.out) == "null" && !device) continue;
    const Outcome run = Tonvar({"make-bank", "--db", "db", "--out", c.out});
    EXPECT_EQ(run.code, 1) << c.out;
    EXPECT_EQ(FirstLine(run.err), c.firstLine);
    EXPECT_NE(run.err.find("Writing the sample bank"), std::string::npos) << run.err;
  }
  EXPECT_EQ(std::filesystem::status("pipe").type(), std::filesystem::file_type::fifo);
  if (device) {
    EXPECT_EQ(std::filesystem::status("null").type(), std::filesystem::file_type::character);
  }
  // Compared as flags, so that a mismatch prints the short message instead of two whole files.
  EXPECT_TRUE(testing::ReadText("db/freqs/5") == peaks) << "a peak file was replaced";
  EXPECT_TRUE(testing::ReadText("db/fft/7") == spectrum) << "a spectrum file was replaced";
  EXPECT_FALSE(std::filesystem::exists("db/freqs/new"));
  AnalysisDatabase db;
  EXPECT_NO_THROW(LoadAnalysisDatabase(db, "db"));
  // Later tests work in the same folder. Removing freqs-link takes away the link and not db/freqs,
  // and remove just returns false for a "null" that was never made.
  for (const char* name : {"pipe", "null", "freqs-link"}) std::filesystem::remove(name);
}

TEST_F(TonvarFinder, FindAndListPrintTheWindowsLines) {
  FinderSettings settings;
  // Ticks count semitones from C, so 0, 4 and 7 are the C, E and G asked for below; the lower-case
  // "e1" must be read like "E1".
  NoteTicks major{};
  major[0] = major[4] = major[7] = true;
  Outcome run = Tonvar({"find", "--db", "db", "--notes", "C1,e1,G1"});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string majorBases = LinesOf(
      [&](auto& lines) { FindBases(*db_, settings, "2", DefaultFilterText(), major, lines); });
  // Without this check, a search that finds nothing on both sides would pass as equal.
  EXPECT_FALSE(majorBases.empty());
  EXPECT_EQ(run.out, majorBases);

  run = Tonvar({"find", "--db", "db", "--notes", "C1,D1#", "--max-peaks", "1", "--filter", "3"});
  EXPECT_EQ(run.code, 0) << run.err;
  // D1# lies three semitones above C1, hence tick 3. This run also sets both search options, so
  // neither can be silently replaced by its default.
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
  // Run from inside the database, since neither command gets --db. The current folder goes back
  // before the checks, because the other tests rely on it.
  std::filesystem::current_path("db");
  const Outcome find = Tonvar({"find"});
  const Outcome list = Tonvar({"list", "57"});
  std::filesystem::current_path("..");
  EXPECT_EQ(find.code, 0) << find.err;
  std::vector<std::string> everyBase;
  // With no note ticked nothing is ruled out, so each base from 1 to kMaxBase is expected, in
  // rising order.
  for (int base = 1; base <= kMaxBase; ++base) everyBase.push_back(std::to_string(base));
  EXPECT_EQ(find.out, Joined(everyBase));
  EXPECT_EQ(list.code, 0) << list.err;
  FinderSettings settings;
  EXPECT_EQ(list.out,
            LinesOf([&](auto& lines) { ListBase(*db_, settings, "57", "2", "1.7", lines); }));
}

TEST_F(TonvarFinder, FailuresPrintTheMessageAndWhereAndExitOne) {
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  const Case cases[] = {
      {{"list", "x", "--db", "db"}, "'x' is not a valid integer value"},
      {{"find", "--db", "nowhere"}, "File not found"},
      {{"list", "--all", "--db", "nowhere"}, "File not found"},
  };
  // These command lines are well formed and fail on what they name, a base that is no number or a
  // folder that is missing, so the code is 1 and not 2.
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
}

// Settings the window would fail on, or search with to no use, are refused as usage errors
// before the database is read, as bad values of render's options are.
TEST_F(TonvarFinder, BadSettingsAreUsageErrors) {
  struct Case {
    std::vector<std::string> option;
    const char* firstLine;
  };
  // 4 is a whole number out of range, while 2147483648 is one more than a 32-bit int holds and
  // gets the other message. 1e400 is too large for a double and 1e-400 too small, so neither may
  // pass as infinity or zero. "1;7" must not be read as 1 with the rest dropped.
  const Case cases[] = {
      {{"--max-peaks", "0"}, "tonvar: --max-peaks takes 1, 2 or 3, not '0'"},
      {{"--max-peaks", "4"}, "tonvar: --max-peaks takes 1, 2 or 3, not '4'"},
      {{"--max-peaks", "-1"}, "tonvar: --max-peaks takes 1, 2 or 3, not '-1'"},
      {{"--max-peaks", "2147483648"}, "tonvar: --max-peaks takes a whole number, not '2147483648'"},
      {{"--filter", "0"}, "tonvar: --filter takes a positive number, not '0'"},
      {{"--filter", "-1"}, "tonvar: --filter takes a positive number, not '-1'"},
      {{"--filter", "nan"}, "tonvar: --filter takes a positive number, not 'nan'"},
      {{"--filter", "1e400"}, "tonvar: --filter takes a positive number, not '1e400'"},
      {{"--filter", "1e-400"}, "tonvar: --filter takes a positive number, not '1e-400'"},
      {{"--filter", "1;7"}, "tonvar: --filter takes a positive number, not '1;7'"},
  };
  for (const char* command : {"find", "list"}) {
    for (const Case& c : cases) {
      std::vector<std::string> args = {command, "--db", "db"};
      // list needs a base; without one it would be refused for that, and the first line would not
      // speak of the option.
      if (std::string(command) == "list") args.push_back("100");
      args.insert(args.end(), c.option.begin(), c.option.end());
      const Outcome run = Tonvar(args);
      EXPECT_EQ(run.code, 2) << command << " " << c.option[1];
      EXPECT_EQ(FirstLine(run.err), c.firstLine) << command;
      EXPECT_NE(run.err.find("usage:"), std::string::npos);
      EXPECT_EQ(run.out, "") << command << " " << c.option[1];
    }
  }
  // An empty name is refused wherever it stands: between two commas, or after the last one.
  for (const char* notes : {",,,", "C1,,E1", "C1,"}) {
    const Outcome run = Tonvar({"find", "--db", "db", "--notes", notes});
    EXPECT_EQ(run.code, 2) << notes;
    EXPECT_EQ(FirstLine(run.err),
              "tonvar: --notes takes note names between commas, e.g. "
              "C1,E1,G1, not '" +
                  std::string(notes) + "'");
  }
}

TEST_F(TonvarFinder, UsageErrorsExitTwo) {
  // The first element spells out its type, from which the compiler takes that of the whole list.
  // The cases cover an unknown note, missing and surplus arguments, --all together with a base or
  // a filter, and an option without its value.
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
