// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>
#include <vector>

#include "common/working_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::ScopedEnv;
using testing::TempDir;
using testing::Tonvar;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A bank file whose first lines are given; the rest are "0".
void WriteBank(const std::string& path, const std::vector<std::string>& first) {
  std::string text;
  for (size_t i = 0; i < 48; ++i) text += (i < first.size() ? first[i] : "0") + "\r\n";
  testing::WriteBytes(path, text);
}

// Pitch 44100 / (21 zeros + 41 ones) per period; notes and cents worked out by hand from
// 1200 log2(pitch / 440) relative to A4.
const std::vector<std::string> kBankLines = {
    "0",                         // one bit value only
    "01,0",                      // 62 samples: 711.290 Hz, F5 +31.5 cents
    "11110001,4",                // "0001" loops: 104 samples, 424.038 Hz, G#4 +36.0
    ",5",                        // empty
    "110,7",                     // loop beyond the text
    "1111,0",                    // one bit value only
    "0101,1",                    // "101" loops: 103 samples, 428.155 Hz, A4 -47.2
    "000011111111111,0",         // 535 samples: 82.430 Hz, E2 +0.48
    "0000011111111111111111,0",  // 802 samples: 54.988 Hz, A1 -0.39
    "1",                         // read as "10" looping on its "0"
    "1x1x,0",                    // 'x' plays as a 0 bit, like "1010"
};

TEST(TonvarBank, TabSeparatedLinesGiveEverySamplesPitch) {
  TempDir dir;
  WriteBank("bank.txt", kBankLines);
  const Outcome run = Tonvar({"bank", "--samples", "bank.txt", "--tsv"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 48u);
  const std::vector<std::string> expected = {
      "0\t1\t0\t-\t-\t-",          "1\t2\t0\t711.290\tF5\t+32",  "2\t8\t4\t424.038\tG#4\t+36",
      "3\t0\t5\t-\t-\t-",          "4\t3\t7\t-\t-\t-",           "5\t4\t0\t-\t-\t-",
      "6\t4\t1\t428.155\tA4\t-47", "7\t15\t0\t82.430\tE2\t+0",   "8\t22\t0\t54.988\tA1\t+0",
      "9\t2\t1\t-\t-\t-",          "10\t4\t0\t711.290\tF5\t+32",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  for (size_t i = expected.size(); i < 48; ++i)
    EXPECT_EQ(lines[i], std::to_string(i) + "\t1\t0\t-\t-\t-");
}

// At the machine's timing a loop of "01" lasts 855 * 6 T-states: 682.261 Hz, F5 -41 cents;
// "0001" lasts 855 * 10: 409.357 Hz, G#4 -25.
TEST(TonvarBank, PitchesFollowTheTiming) {
  TempDir dir;
  WriteBank("bank.txt", kBankLines);
  const Outcome run = Tonvar({"bank", "--samples", "bank.txt", "--tsv", "--timing", "48k"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 48u);
  EXPECT_EQ(lines[1], "1\t2\t0\t682.261\tF5\t-41");
  EXPECT_EQ(lines[2], "2\t8\t4\t409.357\tG#4\t-25");
  EXPECT_EQ(lines[3], "3\t0\t5\t-\t-\t-");
  EXPECT_EQ(Tonvar({"bank", "--samples", "bank.txt", "--tsv", "--timing", "preview"}).out,
            Tonvar({"bank", "--samples", "bank.txt", "--tsv"}).out);
}

TEST(TonvarBank, PitchesKeepTheirPointInACommaLocale) {
  TempDir dir;
  WriteBank("samples", kBankLines);
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no comma locale installed";
  const Outcome run = Tonvar({"bank", "--tsv"});
  std::setlocale(LC_NUMERIC, previous.c_str());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Lines(run.out).at(1), "1\t2\t0\t711.290\tF5\t+32");
}

TEST(TonvarBank, TableShowsTheSameValuesAndTheStrongestHarmonic) {
  TempDir dir;
  WriteBank("samples", kBankLines);  // the default bank file
  const Outcome run = Tonvar({"bank"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_NE(lines[0].find("strongest harmonic"), std::string::npos) << lines[0];
  // "01" has one harmonic in the band; its amplitude from the closed form of its two loud
  // runs, worked out by hand: 618.170.
  EXPECT_EQ(lines[2],
            "     1     2       0   711.290  F5     +32  h1 711.290 Hz, amplitude 618.170");
  EXPECT_EQ(lines[4], "     3     0       5         -  -        -  -");
  // Every line ends its pitch and cents columns where the header does, and starts the
  // strongest harmonic where the header does.
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), 44u) << line;
    EXPECT_NE(line[29], ' ') << line;
    EXPECT_EQ(line.substr(30, 2), "  ") << line;
    EXPECT_NE(line[41], ' ') << line;
    EXPECT_EQ(line.substr(42, 2), "  ") << line;
    EXPECT_NE(line[44], ' ') << line;
  }
}

TEST(TonvarBank, ABankThatFailsToLoadFailsAsRenderDoes) {
  TempDir dir;
  WriteBank("bad.txt", {"0", "110,x"});
  struct Case {
    const char* bank;
    const char* message;
    const char* detail;  // after the file and its folder
  };
  for (const Case& c : {Case{"bad.txt", "'x' is not a valid integer value", " Line 2 (sample 1)."},
                        Case{"missing.txt", "File not found", ""}}) {
    const Outcome bank = Tonvar({"bank", "--samples", c.bank, "--tsv"});
    const Outcome render = Tonvar({"render", "song.tnv", "--samples", c.bank});
    EXPECT_EQ(bank.code, 1) << c.bank;
    EXPECT_EQ(bank.out, "") << c.bank;
    // The message, then where it happened and what to do.
    EXPECT_EQ(bank.err, std::string(c.message) + "\nReading the sample bank \"" + c.bank +
                            "\" in the folder " + dir.path().string() + "." + c.detail + "\n")
        << c.bank;
    EXPECT_EQ(bank.code, render.code) << c.bank;
    EXPECT_EQ(bank.err, render.err) << c.bank;
  }
}

// Without --samples and --db the files are looked for: here, in the user's folder, then in
// each installed one; when no place has them, the hint names every place.
TEST(TonvarBank, UnnamedBankAndDatabaseAreLookedForInEveryPlace) {
  TempDir dir;
  const std::filesystem::path user = dir.path() / "home/tonvar", first = dir.path() / "a/tonvar",
                              second = dir.path() / "b/tonvar";
  ScopedEnv home("XDG_DATA_HOME", (dir.path() / "home").c_str());
  const std::string dirs = (dir.path() / "a").string() + ":" + (dir.path() / "b").string();
  ScopedEnv data("XDG_DATA_DIRS", dirs.c_str());
  std::filesystem::create_directory("work");
  std::filesystem::current_path("work");
  const std::string places = "the current folder, then " + user.string() + ", then " +
                             first.string() + " and " + second.string();
  const Outcome noBank = Tonvar({"bank", "--tsv"});
  EXPECT_EQ(noBank.code, 1);
  EXPECT_NE(noBank.err.find("The sample bank \"samples\" is looked for in " + places +
                            "; none of them holds it."),
            std::string::npos)
      << noBank.err;
  const Outcome noDatabase = Tonvar({"find", "--notes", "C1"});
  EXPECT_EQ(noDatabase.code, 1);
  EXPECT_NE(noDatabase.err.find("The analysis database (freqs and fft) is looked for in " + places +
                                "; none of them holds it."),
            std::string::npos)
      << noDatabase.err;

  // Each bank says where it is by the length of its first sample; the earliest place wins.
  struct Step {
    std::filesystem::path folder;
    const char* firstSample;
    const char* firstLine;
  };
  for (const Step& step : {Step{second, "01,0", "0\t2\t"}, Step{first, "0011,0", "0\t4\t"},
                           Step{user, "000111,0", "0\t6\t"}, Step{".", "00001111,0", "0\t8\t"}}) {
    std::filesystem::create_directories(step.folder);
    WriteBank((step.folder / "samples").string(), {step.firstSample});
    const Outcome run = Tonvar({"bank", "--tsv"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 4), step.firstLine) << step.folder;
  }
}

TEST(TonvarBank, UsageErrorsExitTwo) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bank", "extra"}, {"bank", "--samples"}, {"bank", "--wav", "x"}}) {
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_NE(run.err.find("tonvar bank [--samples PATH] [--tsv]"), std::string::npos);
  }
}

}  // namespace
}  // namespace tonvar
