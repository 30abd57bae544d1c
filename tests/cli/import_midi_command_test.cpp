// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/midi_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"
#include "tracker/song/module_file.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

// Sample 1 loops "01" (F5 +32 cents), sample 2 "0001" (G#4 +36), sample 3 "000001" (C4 +16
// at the preview's timing); the rest play silence.
void WriteBank() {
  // Pitch follows from the loop's length, with 21 samples for a 0 and 41 for a 1 at 44100 Hz: "01"
  // lasts 62 samples, 711 Hz or F5 +32 cents; "0001" lasts 104, 424 Hz; six zeros and a 1 last
  // 167, 264 Hz.
  std::string text = "0\r\n01,0\r\n0001,0\r\n0000001,0\r\n";
  // Fills the bank up to its 48 lines, samples 0 to 47.
  for (int i = 4; i < 48; ++i) text += "0\r\n";
  testing::WriteBytes("bank", text);
}

// Notes are given as start, length and key in ticks of 96 to the beat, and a beat lasts 500000
// microseconds. The melody is in the file's second track; the third holds one drum note, which the
// import leaves out by default.
std::vector<uint8_t> Melody() {
  return test::MidiFile(
      1, 96,
      {test::TrackBody({test::Tempo(0, 500000)}),
       test::TrackBody(test::Notes(1, {{0, 96, 60}, {96, 96, 68}, {192, 48, 77}})),
       test::TrackBody(test::Notes(10, {{0, 24, 36}}))});
}

TEST(TonvarImportMidi, WritesTheModuleAndReportsEachKey) {
  TempDir dir;
  WriteBank();
  testing::WriteBytes("tune.mid", Melody());
  const Outcome run = Tonvar({"import-midi", "tune.mid", "--out", "tune.tnv", "--samples", "bank"});
  ASSERT_EQ(run.code, 0) << run.err;
  // A row lasts (1 + 4 * tempo / 100) / 64 s, at most 5/64 or 0.078 s at tempo 100. Two or four
  // rows to a beat of 0.5 s would need 0.25 or 0.125 s; eight need 0.0625 s, which is tempo 75.
  EXPECT_EQ(run.out,
            "notes imported: 3\n"
            "notes dropped: 0\n"
            "notes left out: 1 on the drum channel 10 (--tracks takes in their track)\n"
            "rows per beat: 8 (the first of 2, 4, 8, 16 whose rows the tempo bar holds)\n"
            "tempo: 75 (rows of 0.0625 s for a beat of 0.500 s)\n"
            "transpose: 0 semitones (chosen: 3 of 3 notes within the bank's notes C4..F5)\n"
            "tuning: +0 cents\n"
            "patterns: 1, in order from 0 to 0\n"
            "note  plays  sample  cents\n"
            "C4    C4          3    +16\n"
            "G#4   G#4         2    +36\n"
            "F5    F5          1    +32\n");
  SongData song;
  LoadModule(song, "tune.tnv");
  EXPECT_EQ(song.tempo, 75);
  EXPECT_EQ(song.orderList, std::vector<int>{0});
  // At 12 ticks a row, the notes of 96, 96 and 48 ticks fill 8, 8 and 4 rows; the 0 in row 20
  // shows that the last one ends.
  const int expected[] = {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0};
  for (int row = 0; row < static_cast<int>(std::size(expected)); ++row)
    EXPECT_EQ(song.patterns.Cell(0, 0, row), expected[row]) << "row " << row;
  for (int block = 1; block < kChannelCount; ++block)
    for (int row = 0; row < kRowsPerPattern; ++row)
      EXPECT_EQ(song.patterns.Cell(0, block, row), 0) << "channel " << block + 1;

  const Outcome tsv =
      Tonvar({"import-midi", "tune.mid", "--out", "tune.tnv", "--samples", "bank", "--tsv",
              "--tuning", "+30", "--tracks", "2", "--rows-per-beat", "4", "--transpose", "-12"});
  ASSERT_EQ(tsv.code, 0) << tsv.err;
  // Cents are the sample's pitch less the wanted one: C3 tuned +30 against sample 3 at C4 +16
  // gives 1200 + 16 - 30 = 1186. Four rows to the beat would need more than the longest row, so
  // the tempo stops at 100.
  EXPECT_EQ(tsv.out,
            "notes_imported\t3\nnotes_dropped\t0\nnotes_left_out\t0\nrows_per_beat\t4\n"
            "tempo\t100\ntempo_changes\t0\ntranspose\t-12\ntuning\t30.0\npatterns\t1\n"
            "note\t60\tC4\t48\tC3\t3\t+1186\tfar\n"
            "note\t68\tG#4\t56\tG#3\t3\t+386\tfar\n"
            "note\t77\tF5\t65\tF4\t2\t+306\tfar\n");
}

TEST(TonvarImportMidi, RefusesDamagedFilesAndBadOptionsWritingNothing) {
  TempDir dir;
  WriteBank();
  std::vector<uint8_t> truncated = Melody();
  // Shortens the last track's data while its header still claims the full length.
  truncated.erase(truncated.end() - 3, truncated.end());
  testing::WriteBytes("cut.mid", truncated);
  testing::WriteBytes("tune.mid", Melody());
  testing::WriteBytes("old.tnv", std::string("what was there"));
  std::filesystem::create_directory("folder.mid");
  std::filesystem::create_symlink("loop.mid", "loop.mid");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"cut.mid"}, 1, "'cut.mid', byte 73: a chunk's length of 12 bytes points past the end"},
      // Each names the user's file on its second line.
      {{"missing.mid"}, 1, "File not found\nLoading the MIDI file \"missing.mid\" in the folder "},
      {{"folder.mid"}, 1, "\nLoading the MIDI file \"folder.mid\" in the folder "},
      {{"loop.mid"}, 1, "\nLoading the MIDI file \"loop.mid\" in the folder "},
      {{"tune.mid", "--tracks", "4"}, 1, "--tracks 4 lies outside 1..3, the tracks of the file"},
      {{"tune.mid", "--tracks", "2,x"}, 2, "--tracks takes a whole number"},
      {{"tune.mid", "--rows-per-beat", "0"}, 1, "--rows-per-beat 0 lies outside 1..64"},
      {{"tune.mid", "--tuning", "abc"}, 2, "--tuning takes a number"},
      {{"tune.mid", "--out", "tune.mid"}, 1, ""},
  };
  // A value that cannot be read is a usage error, code 2; one that can be read but lies out of
  // range fails with 1.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"import-midi", "--samples", "bank"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Cases without an output of their own get old.tnv, whose content must survive the refusal.
    if (std::find(c.args.begin(), c.args.end(), "--out") == c.args.end())
      args.insert(args.end(), {"--out", "old.tnv"});
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, c.code) << c.args[0] << " " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(testing::ReadText("old.tnv"), "what was there") << c.args[0];
    EXPECT_EQ(testing::ReadBytes("tune.mid"), Melody());
  }
  // "fit" takes the offset that puts the bank's loops nearest to keys: +28 cents for these
  // three, at +32, +36 and +16 in standard pitch.
  const Outcome fit = Tonvar(
      {"import-midi", "tune.mid", "--out", "fit.tnv", "--samples", "bank", "--tuning", "fit"});
  ASSERT_EQ(fit.code, 0) << fit.err;
  // 28 is also the mean of the three: (32 + 36 + 16) / 3.
  EXPECT_NE(fit.out.find("tuning: +28 cents (the offset that fits the bank best)\n"),
            std::string::npos)
      << fit.out;
  const Outcome noOut = Tonvar({"import-midi", "tune.mid", "--samples", "bank"});
  EXPECT_EQ(noOut.code, 2);
  EXPECT_NE(noOut.err.find("import-midi needs --out SONG.tnv"), std::string::npos) << noOut.err;
}

// Without --samples the bank is looked for where every command looks: here the user's data
// folder holds the only one.
TEST(TonvarImportMidi, LooksForTheBankWhereEveryCommandDoes) {
  TempDir dir;
  testing::ScopedEnv home("XDG_DATA_HOME", (dir.path() / "home").c_str());
  // This folder is never created, so a bank installed on the system cannot be found in place of
  // the test's own.
  testing::ScopedEnv data("XDG_DATA_DIRS", (dir.path() / "none").c_str());
  std::filesystem::create_directories("home/tonvar");
  // WriteBank writes "bank" into the current folder, hence the move there and the renaming to the
  // name that is looked for. The import then runs from "work", which holds no bank.
  std::filesystem::current_path("home/tonvar");
  WriteBank();
  std::filesystem::rename("bank", "samples");
  std::filesystem::create_directory(dir.path() / "work");
  std::filesystem::current_path(dir.path() / "work");
  testing::WriteBytes("tune.mid", Melody());
  const Outcome run = Tonvar({"import-midi", "tune.mid", "--out", "tune.tnv"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("F5    F5          1    +32\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists("tune.tnv"));
}

}  // namespace
}  // namespace tonvar
