// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "cli/commands.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"
#include "tracker/song/module_file.h"
#include "tracker/song/sample_bank.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;
using testing::TonvarWithin;

// Runs the render, audition and bank commands, each test in a temporary folder of its own, and
// checks exit codes, messages and the files left behind. Most tests first write a small bank and
// module whose bits can be counted by hand, so file sizes can be worked out exactly. The refusal
// tests put files in place beforehand and then look for two things: the old content is still
// there, and no new output has appeared. Exit code 1 means a failure or a refused value, 2 a
// command line that cannot be understood.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Writes the bank as "samples" and the module as "song.tnv" into the current folder. Even samples
// are "0" and odd ones "10"; pattern 1 plays sample 3, an odd one, in each row of its first
// channel, and pattern 0 stays empty. Order entries are not checked here, so a test can store a
// bad one.
void WriteBankAndModule(std::vector<int> order) {
  SampleBank bank;
  for (int i = 0; i < kSampleCount; ++i) SetSample(bank, i, i % 2 ? "10" : "0", 0);
  SaveSamples(bank);
  SongData song;
  for (int row = 0; row < kRowsPerPattern; ++row) song.patterns.Cell(1, 0, row) = 3;
  song.orderList = std::move(order);
  SaveModule(song, "song.tnv");
}

TEST(TonvarRender, WritesThePreviewByDefaultAndTheBinaryOnRequest) {
  TempDir dir;
  WriteBankAndModule({0, 1});
  Outcome run = Tonvar({"render", "song.tnv"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const auto previewSize = std::filesystem::file_size("Kobsnd.wav");
  // At tempo 0 a pattern lasts until its bits pass 44100 units, 19 for a 0 and 39 for a 1. Pattern
  // 0 needs 2322 zeros. In pattern 1 a pair takes 58, so 760 pairs reach 44080 and one more 1 ends
  // it: 1521 bits, 761 of them ones. In the file a 0 takes 42 bytes and a 1 takes 82.
  EXPECT_EQ(previewSize, 44u + 2322u * 42u + 1521u / 2 * 42u + (1521u - 1521u / 2) * 82u);

  run = Tonvar({"render", "song.tnv", "--wav", "a.wav", "--bin", "a.bin", "--from", "1"});
  EXPECT_EQ(run.code, 0) << run.err;
  // Entry 1 of the order is pattern 1, so the 2322 zeros of pattern 0 are gone and just the header
  // and the 1521 bits remain.
  EXPECT_EQ(std::filesystem::file_size("a.wav"), 44u + 760u * 42u + 761u * 82u);
  EXPECT_EQ(std::filesystem::file_size("a.bin"), 1521u / 8 + 1);

  run = Tonvar({"render", "song.tnv", "--pattern", "1", "--bin", "p.bin", "-v"});
  EXPECT_EQ(run.code, 0) << run.err;
  // Entry 1 is the last of the order and names pattern 1, so starting from it and rendering that
  // pattern alone must give the same bytes.
  EXPECT_EQ(testing::ReadBytes("p.bin"), testing::ReadBytes("a.bin"));
  EXPECT_NE(run.err.find("p.bin"), std::string::npos);
}

// Nothing to render is no failure, but it is said, with -v or without.
TEST(TonvarRender, AnEmptyOrderListWritesNothingAndSaysSo) {
  TempDir dir;
  WriteBankAndModule({});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "song.tnv"},
        {"render", "song.tnv", "--bin", "s.bin", "--tzx", "s.tzx", "-v"}}) {
    // The whole error stream is compared, so -v may not add a line about files that were never
    // written.
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 0) << args.back();
    EXPECT_EQ(run.err, "The order list is empty: no file was written.\n") << args.back();
  }
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
  EXPECT_FALSE(std::filesystem::exists("s.bin"));
  EXPECT_FALSE(std::filesystem::exists("s.tzx"));
}

TEST(TonvarRender, FailuresPrintTheMessageFirstAndExitOne) {
  TempDir dir;
  // Entry 0 is good and entry 1 is not, so the failure comes after rendering has begun. That is
  // what puts the earlier preview at risk.
  WriteBankAndModule({0, 120});
  testing::WriteBytes("Kobsnd.wav", std::string("earlier preview"));
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  for (const Case& c : {Case{{"render", "song.tnv"}, "Range check error"},
                        {{"render", "absent.tnv"}, "File not found"},
                        {{"render", "song.tnv", "--samples", "nobank"}, "File not found"},
                        {{"audition", "48"}, "Range check error"},
                        {{"audition", "3", "--tempo", "101"}, "Range check error"}}) {
    Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine) << c.args[1];
  }
  // The bad entry is counted as --from counts entries, from 0.
  const Outcome bad = Tonvar({"render", "song.tnv", "--from", "1"});
  EXPECT_NE(bad.err.find(" Order list entry 1 names pattern 120; the patterns are 0..100.\n"),
            std::string::npos)
      << bad.err;
  // The pattern before the bad entry was written under a temporary name, which went: the
  // previous preview stays whole, and nothing is left beside it.
  EXPECT_EQ(testing::ReadText("Kobsnd.wav"), "earlier preview");
  // The three are the bank, the module and the earlier preview; a temporary file left behind would
  // make it four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 3);
}

TEST(TonvarRender, UsageErrorsExitTwo) {
  TempDir dir;
  // Neither "a" nor "b" exists. A command that opened its input before checking the arguments
  // would fail with 1 instead of 2.
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"render"},
                                               {"render", "a", "b"},
                                               {"render", "a", "--from"},
                                               {"render", "a", "--from", "x"},
                                               {"render", "a", "--bogus"},
                                               {"fly"},
                                               {"render", "a", "--from", "1", "--pattern", "2"},
                                               {"render", "a", "--tzx"}}) {
    Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

// The timing is named as the tracker names it; any other name is refused before a file is
// read.
TEST(TonvarRender, TimingTakesPreviewOr48k) {
  TempDir dir;
  // The inputs named here are missing as well, so code 2 proves that the timing is checked first.
  // "48K" shows that capitals matter. The refused value stands last in each list, where the
  // expected message takes it from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "absent.tnv", "--timing", "48K"},
        {"audition", "1", "--timing", "fast"},
        {"bank", "--samples", "absent", "--timing", "128k"}}) {
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 2) << args[0];
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "tonvar: --timing takes preview or 48k, not '" + args.back() + "'");
  }
}

// The tape images are written as named, the song's title taken from the module's name; with
// only tape images named no preview is written.
TEST(TonvarRender, WritesTheTapeImagesAtTheTimingAndReportsThem) {
  TempDir dir;
  WriteBankAndModule({0, 1});
  Outcome run = Tonvar({"render", "song.tnv", "--timing", "48k", "--tzx", "s.tzx", "--tap", "s.tap",
                        "--tape-wav", "s.wav", "-v"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The preview is the default just when no output is named, and a tape image counts as one.
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
  const std::string tzx = testing::ReadText("s.tzx");
  // The signature that opens a TZX file: seven characters and the byte 0x1A.
  EXPECT_EQ(tzx.substr(0, 8), "ZXTape!\x1A");
  EXPECT_NE(tzx.find("song"), std::string::npos);
  // A TAP file starts with two bytes of block length, then the flag and the type of the header;
  // the name follows at offset 4.
  EXPECT_EQ(testing::ReadText("s.tap").substr(4, 4), "song");
  for (const char* file : {"s.tzx", "s.tap", "s.wav"})
    EXPECT_NE(run.err.find(std::string(file) + ": " +
                           std::to_string(std::filesystem::file_size(file)) + " bytes, "),
              std::string::npos)
        << run.err;
  // Two patterns of one second at tempo 0, the last bit of each running over a little.
  EXPECT_NE(run.err.find(" bytes, 2.00"), std::string::npos) << run.err;
}

// Beyond the memory above 32768 of the TAP and of its tape signal: no file is written, and
// the message names the file with the limit, says how much fits and from which entry (counted
// as --from counts) the rest fits. A TZX image takes the whole song.
TEST(TonvarRender, ASongTooLongForTheTapIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  // Called for the bank alone, as this test renders its own module, long.tnv.
  WriteBankAndModule({});
  SongData song;
  // At tempo 100 a pattern lasts 5 s, so 40 entries make the 200 s that the message must name.
  // Repeating the empty pattern 0 is enough, since it is the length that matters.
  song.tempo = 100;
  song.orderList.assign(40, 0);
  SaveModule(song, "long.tnv");
  const std::string folder = " in the folder " + dir.path().string() + ". ";
  struct Case {
    std::vector<std::string> outputs;
    std::string making;
  };
  // The first case asks for three outputs without the limit next to the TAP; they too must not be
  // written, so the length has to be checked before the first file is opened.
  for (const Case& c :
       {Case{{"--wav", "l.wav", "--bin", "l.bin", "--tzx", "l.tzx", "--tap", "l.tap"},
             "Making the TAP image \"l.tap\"" + folder},
        Case{{"--tape-wav", "t.wav"}, "Making the tape WAV \"t.wav\"" + folder}}) {
    std::vector<std::string> args = {"render", "long.tnv", "--timing", "48k"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 1) << c.making;
    // 47 is the length of this opening; the number of seconds that follows is left out of the
    // comparison.
    EXPECT_EQ(FirstLine(run.err).substr(0, 47), "The song is too long for the machine's memory: ");
    EXPECT_NE(FirstLine(run.err).find(" s of it fit above 32768, and it plays 200."),
              std::string::npos)
        << run.err;
    const std::string detail = run.err.substr(run.err.find('\n') + 1);
    EXPECT_EQ(detail.substr(0, c.making.size()), c.making) << detail;
    EXPECT_NE(detail.find("a TZX image, which takes a song of any length."), std::string::npos)
        << detail;
    // The tape WAV has the same limit as the TAP, so the hint may not offer it as a way out.
    EXPECT_EQ(detail.find("tape WAV takes"), std::string::npos) << detail;
    for (const char* file : {"l.wav", "l.bin", "l.tzx", "l.tap", "t.wav"})
      EXPECT_FALSE(std::filesystem::exists(file)) << file;
  }
  // The entry the hint names is the first from which --from fits.
  const Outcome run = Tonvar({"render", "long.tnv", "--timing", "48k", "--tap", "l.tap"});
  const std::string fits = "From order list entry ";
  const size_t at = run.err.find(fits);
  ASSERT_NE(at, std::string::npos) << run.err;
  // stoi stops at the first character that is no digit, so the rest of the sentence does no harm.
  const int entry = std::stoi(run.err.substr(at + fits.size()));
  EXPECT_NE(run.err.find(fits + std::to_string(entry) + " on, it fits.\n"), std::string::npos)
      << run.err;
  // Both sides of the limit are tried: one entry earlier must still be refused, and the named one
  // must pass. The entry cannot be 0, as the song from its start has just been refused.
  EXPECT_EQ(Tonvar({"render", "long.tnv", "--timing", "48k", "--tap", "l.tap", "--from",
                    std::to_string(entry - 1)})
                .code,
            1);
  // Checked before the next run, which does create l.tap.
  EXPECT_FALSE(std::filesystem::exists("l.tap"));
  const Outcome later = Tonvar(
      {"render", "long.tnv", "--timing", "48k", "--tap", "l.tap", "--from", std::to_string(entry)});
  EXPECT_EQ(later.code, 0) << later.err;
  const Outcome tzx = Tonvar({"render", "long.tnv", "--timing", "48k", "--tzx", "l.tzx"});
  EXPECT_EQ(tzx.code, 0) << tzx.err;
}

TEST(TonvarAudition, RendersTheSampleAloneAtTheGivenTempo) {
  TempDir dir;
  WriteBankAndModule({});
  Outcome run = Tonvar({"audition", "0", "--wav", "zero.wav", "--tempo", "100"});
  EXPECT_EQ(run.code, 0) << run.err;
  // Sample 0 is "0" and tempo 100 makes 5 s: 220500 units of 1/44100 s, at 19 for each bit, need
  // 11606 bits.
  EXPECT_EQ(std::filesystem::file_size("zero.wav"), 44u + 11606u * 42u);
  run = Tonvar({"audition", "1"});
  EXPECT_EQ(run.code, 0) << run.err;
  // Sample 1 is "10" and the tempo is 0 by default, so the size is that of pattern 1 alone: 761
  // ones and 760 zeros.
  EXPECT_EQ(std::filesystem::file_size("Kobsnd.wav"), 44u + 760u * 42u + 761u * 82u);
  // At the machine's timing a 0 bit lasts 1710 T-states: 5 s take 10234 of them, whose sound
  // ends at T-state 10234 * 1710, sample 220502.
  run = Tonvar({"audition", "0", "--wav", "m.wav", "--tempo", "100", "--timing", "48k"});
  EXPECT_EQ(run.code, 0) << run.err;
  // 10234 * 1710 is 17500140 T-states; at 3.5 MHz and 44100 Hz they last 220501.8 samples, so
  // 220502 are written, two bytes each.
  EXPECT_EQ(std::filesystem::file_size("m.wav"), 44u + 2u * 220502u);
}

TEST(TonvarRender, RefusesAnOutputThatIsAnInputBeforeOpeningAnything) {
  TempDir dir;
  WriteBankAndModule({0});
  // A hard link shares no path with the module, so comparing names, even with links resolved,
  // would miss it; the files themselves have to be compared.
  std::filesystem::create_hard_link("song.tnv", "second.tnv");
  std::filesystem::create_symlink("samples", "bank-link");
  // These copies serve as the bank through --samples while they carry the name of a stem, which
  // makes an output that --stems implies fall on an input.
  std::filesystem::copy_file("samples", "song-channel2.wav");
  std::filesystem::copy_file("samples", "song-channel3.flac");
  // A stem written through this link would replace the module. It is the fourth stem, so the check
  // has to go through the whole set and not stop at the first.
  std::filesystem::create_symlink("song.tnv", "song-channel4.wav");
  const std::string module = testing::ReadText("song.tnv");
  const std::string bank = testing::ReadText("samples");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {
           Case{{"render", "song.tnv", "--wav", "song.tnv"},
                "Output 'song.tnv' is the same file as the input 'song.tnv'"},
           Case{{"render", "song.tnv", "--bin", "samples"},
                "Output 'samples' is the same file as the input 'samples'"},
           Case{{"render", "song.tnv", "--wav", "ok.wav", "--bin", "second.tnv"},
                "Output 'second.tnv' is the same file as the input 'song.tnv'"},
           Case{{"render", "second.tnv", "--pattern", "1", "--wav", "bank-link"},
                "Output 'bank-link' is the same file as the input 'samples'"},
           Case{{"audition", "3", "--wav", "bank-link"},
                "Output 'bank-link' is the same file as the input 'samples'"},
           Case{{"render", "song.tnv", "--tzx", "ok.tzx", "--tap", "second.tnv"},
                "Output 'second.tnv' is the same file as the input 'song.tnv'"},
           Case{{"render", "song.tnv", "--tape-wav", "samples"},
                "Output 'samples' is the same file as the input 'samples'"},
           // Each stem is an output: "<module>-channel1.wav" to 4, ".flac" with a FLAC --audio.
           Case{{"render", "song.tnv", "--stems", ".", "--samples", "song-channel2.wav"},
                "Output './song-channel2.wav' is the same file as the input 'song-channel2.wav'"},
           Case{{"render", "song.tnv", "--audio", "ok.flac", "--stems", ".", "--samples",
                 "song-channel3.flac"},
                "Output './song-channel3.flac' is the same file as the input "
                "'song-channel3.flac'"},
           Case{{"render", "song.tnv", "--stems", "."},
                "Output './song-channel4.wav' is the same file as the input 'song.tnv'"},
           Case{{"render", "song.tnv", "--audio", "samples"},
                "Output 'samples' is the same file as the input 'samples'"},
       }) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args.back();
    // The message quotes the output as the user wrote it, and the input by the name under which it
    // was opened, so one file can appear under two names.
    EXPECT_EQ(FirstLine(run.err), c.message);
  }
  // Compared as flags: a destroyed module or bank would flood the report.
  EXPECT_TRUE(testing::ReadText("song.tnv") == module) << "the module was overwritten";
  for (const char* copy : {"samples", "song-channel2.wav", "song-channel3.flac"})
    EXPECT_TRUE(testing::ReadText(copy) == bank) << copy << " was overwritten";
  // These outputs are harmless in themselves and stand beside a refused one, so their absence
  // shows that the check covers the whole command before a file is created.
  for (const char* output : {"ok.wav", "ok.tzx", "ok.flac", "song-channel1.wav"})
    EXPECT_FALSE(std::filesystem::exists(output)) << output;
}

TEST(TonvarRender, ARefusedArgumentLeavesEarlierOutputsAsTheyWere) {
  TempDir dir;
  WriteBankAndModule({0, 1});
  testing::WriteBytes("Kobsnd.wav", std::string("earlier preview"));
  testing::WriteBytes("Kobtap.bin", std::string("earlier binary"));
  // A "-1" after an option must be taken as its value, not as an option of its own: the code is 1
  // with a range error, not 2. The first case names no output, so the default preview is the file
  // at risk.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "song.tnv", "--pattern", "101"},
        {"render", "song.tnv", "--pattern", "-1", "--bin", "Kobtap.bin"},
        {"render", "song.tnv", "--from", "-1", "--wav", "Kobsnd.wav", "--bin", "Kobtap.bin"}}) {
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 1) << args[3];
    EXPECT_EQ(FirstLine(run.err), "Range check error");
  }
  EXPECT_TRUE(testing::ReadText("Kobsnd.wav") == "earlier preview") << "preview overwritten";
  EXPECT_TRUE(testing::ReadText("Kobtap.bin") == "earlier binary") << "binary overwritten";
}

// Each refusal comes before any output is opened, with the value and its range in the detail.
TEST(TonvarRender, RefusesAStartPastTheEndAndOneOutputNamedTwice) {
  // The module has two entries, so --from 2 is the first start past the end, and 99 lies far
  // beyond it.
  TempDir dir;
  WriteBankAndModule({0, 1});
  testing::WriteBytes("keep.bin", std::string("earlier binary"));
  // Writing through the link would land in keep.bin, so an output named by the link and one named
  // directly are the same file.
  std::filesystem::create_symlink("keep.bin", "keep-link");
  std::filesystem::create_directory("st");
  struct Case {
    std::vector<std::string> args;
    const char* message;
    std::string detail;
  };
  // "new.wav" and "./new.wav" are compared while neither exists, so the check cannot rest on the
  // files alone. The same holds for the stems in "new", a folder not yet made, while "st" is there
  // already.
  const Case cases[] = {
      {{"render", "song.tnv", "--from", "99", "--bin", "keep.bin"},
       "Range check error",
       "--from 99 lies outside 0..1, the entries of the order list."},
      {{"render", "song.tnv", "--from", "2", "--wav", "new.wav"},
       "Range check error",
       "--from 2 lies outside 0..1, the entries of the order list."},
      {{"render", "song.tnv", "--from", "-1", "--bin", "keep.bin"},
       "Range check error",
       "--from -1 lies outside 0..1, the entries of the order list."},
      {{"render", "song.tnv", "--pattern", "101", "--bin", "keep.bin"},
       "Range check error",
       "--pattern 101 lies outside 0..100, the patterns of a module."},
      {{"audition", "48", "--wav", "new.wav"},
       "Range check error",
       "The sample 48 lies outside 0..47, the samples of the bank."},
      {{"audition", "3", "--tempo", "101", "--wav", "new.wav"},
       "Range check error",
       "--tempo 101 lies outside 0..100."},
      {{"render", "song.tnv", "--wav", "keep.bin", "--bin", "keep.bin"},
       "Output 'keep.bin' is the same file as the output 'keep.bin'",
       ""},
      {{"render", "song.tnv", "--wav", "keep-link", "--bin", "keep.bin"},
       "Output 'keep.bin' is the same file as the output 'keep-link'",
       ""},
      {{"render", "song.tnv", "--wav", "new.wav", "--bin", "./new.wav"},
       "Output './new.wav' is the same file as the output 'new.wav'",
       ""},
      // The song to share and a stem, in a folder that is there or not yet.
      {{"render", "song.tnv", "--audio", "st/song-channel1.wav", "--stems", "st"},
       "Output 'st/song-channel1.wav' is the same file as the stem 'st/song-channel1.wav'",
       ""},
      {{"render", "song.tnv", "--audio", "new/song-channel2.wav", "--stems", "new"},
       "Output 'new/song-channel2.wav' is the same file as the stem 'new/song-channel2.wav'",
       ""},
  };
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args[2];
    // The whole error stream is compared: the message, then the detail line where the case gives
    // one, and nothing more.
    EXPECT_EQ(run.err, std::string(c.message) + "\n" + (c.detail.empty() ? "" : c.detail + "\n"))
        << c.args[2];
  }
  EXPECT_TRUE(testing::ReadText("keep.bin") == "earlier binary") << "the binary was overwritten";
  EXPECT_FALSE(std::filesystem::exists("new.wav"));
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
  // Creating the folder for the stems counts as a change too, so it has to wait until the checks
  // have passed.
  EXPECT_FALSE(std::filesystem::exists("new"));
  EXPECT_TRUE(std::filesystem::is_empty("st"));
}

// What a FIFO's reader got: its read end was opened (without blocking) before the writer ran.
std::string Drain(int fd) {
  // Reads until nothing is left. read gives 0 once the writer has closed the pipe, or -1 when a
  // non-blocking pipe is empty but still open; both end the loop. The text is complete just
  // because the command has finished before this is called.
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  return got;
}

// A FIFO output never blocks and never loses data silently: without a reader it fails at once;
// with one, the binary arrives whole. A WAV, which must seek back to its header, is refused
// before anything is written. A device is written straight and stays a device.
TEST(TonvarRender, WritesPipesAndDevicesStraightOrRefusesThem) {
  TempDir dir;
  WriteBankAndModule({0, 1});
  // Rendered to a regular file first, as the reference for what the pipe must deliver.
  ASSERT_EQ(Tonvar({"render", "song.tnv", "--bin", "file.bin"}).code, 0);
  const std::string binary = testing::ReadText("file.bin");
  ASSERT_TRUE(testing::MakeFifo("pipe"));

  Outcome run = TonvarWithin({"render", "song.tnv", "--bin", "pipe"});
  EXPECT_EQ(run.code, 1) << run.err;
  // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader; a blocking
  // open would wait for one instead.
  EXPECT_EQ(FirstLine(run.err), "I/O error " + std::to_string(ENXIO));
  EXPECT_NE(run.err.find("No process reads from this pipe"), std::string::npos) << run.err;

  // Opened without blocking, as this open would otherwise wait for a writer that starts only
  // afterwards. The descriptor stays open over both runs below, so each of them finds a reader.
  const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Nothing reads while the command runs, so the pipe's buffer must hold the whole binary. The two
  // patterns make 3843 bits, some 480 bytes, which is far less than a pipe takes.
  run = TonvarWithin({"render", "song.tnv", "--bin", "pipe"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Drain(reader) == binary) << "the reader did not get the binary";
  run = TonvarWithin({"render", "song.tnv", "--wav", "pipe"});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(FirstLine(run.err), "'pipe' is not a regular file");
  // The reader is still there, so a header sent before the refusal would be found here.
  EXPECT_TRUE(Drain(reader).empty()) << "a WAV reached the pipe";
  ::close(reader);
  EXPECT_EQ(std::filesystem::status("pipe").type(), std::filesystem::file_type::fifo);

  if (testing::MakeNullDevice("null")) {
    // The device accepts a WAV as well, unlike the pipe. The check after the loop would notice if
    // a save had put a regular file in its place.
    for (const char* option : {"--wav", "--bin"}) {
      run = TonvarWithin({"render", "song.tnv", option, "null"});
      EXPECT_EQ(run.code, 0) << option << ": " << run.err;
    }
    EXPECT_EQ(std::filesystem::status("null").type(), std::filesystem::file_type::character);
  }
}

TEST(TonvarRender, RefusesInputsWithoutEndAndOverlongModules) {
  TempDir dir;
  WriteBankAndModule({0});
  // No process opens the other end, so a command that simply opened this pipe for reading would
  // hang; it has to look at the kind of file first.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  // A saved module loads, and a single byte more takes it over the limit, so this is the shortest
  // file that must be refused.
  testing::WriteBytes("long.tnv", testing::ReadText("song.tnv") + "x");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // /dev/zero never reports an end, so reading it whole would never finish. Module and bank are
  // each tried with an endless input and with a pipe.
  for (const Case& c : {
           Case{{"render", "/dev/zero"}, "'/dev/zero' is not a regular file"},
           Case{{"render", "song.tnv", "--samples", "/dev/zero"},
                "'/dev/zero' is not a regular file"},
           Case{{"render", "pipe"}, "'pipe' is not a regular file"},
           Case{{"audition", "1", "--samples", "pipe"}, "'pipe' is not a regular file"},
           Case{{"render", "long.tnv"}, "'long.tnv' is longer than 32825 bytes"},
       }) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(FirstLine(run.err), c.message);
  }
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
}

TEST(TonvarRender, MessagesEscapeAndCutWhatTheyQuote) {
  TempDir dir;
  WriteBankAndModule({0});
  // The length is given because the text holds a zero byte, at which a plain C string would end: 3
  // bytes for the first line and 7 for the second.
  testing::WriteBytes("samples", std::string("0\r\n10,1\0\r\n", 10));
  Outcome run = Tonvar({"render", "song.tnv"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(FirstLine(run.err), "'1\\x00' is not a valid integer value");
  // The second line says where: the bank's line, whatever it holds.
  EXPECT_TRUE(run.err.ends_with(" Line 2 (sample 1).\n")) << run.err;

  const std::string huge(100000, '7');
  // The closing "x" makes the value no number, and it lies beyond the cut, so the message cannot
  // show it.
  run = Tonvar({"render", "song.tnv", "--pattern", huge + "x"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(FirstLine(run.err),
            "tonvar: --pattern takes a whole number, not '" + huge.substr(0, 64) + "...'");
  run = Tonvar({"render", "song.tnv", "-\t" + huge});
  // The cut counts the characters before they are escaped: the dash, the tab and 62 digits make
  // 64, although the tab is printed as two characters.
  EXPECT_EQ(FirstLine(run.err), "tonvar: unknown option '-\\t" + huge.substr(0, 62) + "...'");
}

// Paths the user gave reach the terminal escaped and bounded in both lines, whatever the
// failure: no control character, and a few hundred bytes for a path of 128 KiB.
TEST(TonvarRender, PathsInMessagesAreEscapedAndBounded) {
  TempDir dir;
  WriteBankAndModule({0});
  std::string deep;
  // Makes a path of 80000 bytes from parts of one letter, so the path as a whole is too long for
  // the system; the 131071 letters below are one name that is too long by itself.
  for (int i = 0; i < 40000; ++i) deep += "d/";
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    std::string inDetail;
  };
  // The escape and bell characters stand once in a file name and once in a folder name, as the
  // message quotes the two in different places. A path cut in its folder part keeps its end, a
  // long file name its beginning.
  const Case cases[] = {
      {{"render", "\x1b[31mred\a.tnv"}, "File not found", "\"\\x1b[31mred\\x07.tnv\""},
      {{"render", "song.tnv", "--wav", "no\x1b]0;title\a/out.wav"},
       "File not found",
       "Writing the preview \"out.wav\" in the folder " + dir.path().string() +
           "/no\\x1b]0;title\\x07."},
      {{"bank", "--samples", std::string(131071, 's')},
       "I/O error " + std::to_string(ENAMETOOLONG),
       "\"" + std::string(64, 's') + "...\" in the folder"},
      {{"bank", "--samples", deep + "samples"},
       "I/O error " + std::to_string(ENAMETOOLONG),
       "d/d/d/d. File name too long."},
      {{"render", "song.tnv", "--bin", deep + "out.bin"},
       "I/O error " + std::to_string(ENAMETOOLONG),
       "File name too long."},
  };
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(FirstLine(run.err), c.firstLine);
    EXPECT_NE(run.err.find(c.inDetail), std::string::npos) << run.err;
    // The longest argument has 131071 bytes, so 600 leaves no room for an uncut path in either
    // line.
    EXPECT_LT(run.err.size(), 600u);
    // Two line ends, one for the message and one for the detail: the quoted path may not add a
    // line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    // The newline is allowed as the end of each line. The cast keeps bytes from 0x80 up, as in
    // UTF-8 names, from turning negative and counting as control characters; 0x7f, delete, lies
    // outside the low range and is tested by itself.
    for (char ch : run.err)
      ASSERT_FALSE((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7f)
          << "a control character reaches the terminal: " << run.err;
  }
}

}  // namespace
}  // namespace tonvar
