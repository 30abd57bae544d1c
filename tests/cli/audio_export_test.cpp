// SPDX-License-Identifier: GPL-3.0-or-later
// The song to share, read back by sox: its level, its length and its formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tonvar_run.h"
#include "tracker/song/module_file.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

// Two patterns of four channels on samples of different loops.
void WriteSong() {
  std::string bank = "0\r\n01,0\r\n0011,0\r\n000111,0\r\n0001,0\r\n";
  for (int i = 5; i < 48; ++i) bank += "0\r\n";
  testing::WriteBytes("bank", bank);
  SongData song;
  song.tempo = 10;
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int block = 0; block < kChannelCount; ++block) {
      song.patterns.Cell(0, block, row) = static_cast<uint8_t>(row % 8 < 4 ? block + 1 : 0);
      song.patterns.Cell(1, block, row) = static_cast<uint8_t>((row + block) % 5);
    }
  song.orderList = {0, 1};
  SaveModule(song, "song.tnv");
}

std::string Sox(const std::string& arguments) {
  const std::string command = "sox " + arguments + " > sox.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << testing::ReadText("sox.txt");
  return testing::ReadText("sox.txt");
}

// A value of sox's stats, such as "Pk lev dB" or "Length s".
double Stat(const std::string& stats, const std::string& name) {
  const size_t at = stats.find(name);
  if (at == std::string::npos) {
    ADD_FAILURE() << name << " not in:\n" << stats;
    return 0;
  }
  return std::stod(stats.substr(at + name.size()));
}

uint64_t Frames(const std::string& file) {
  Sox(file + " -n stat");
  return static_cast<uint64_t>(Stat(testing::ReadText("sox.txt"), "Samples read:"));
}

class AudioExport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v sox > /dev/null") != 0) GTEST_SKIP() << "sox is not installed";
    WriteSong();
  }
  TempDir dir_;
};

TEST_F(AudioExport, PeaksAtMinusOneDecibelAndLastsTheLoopsAndTheFade) {
  for (const char* timing : {"preview", "48k"}) {
    SCOPED_TRACE(timing);
    const std::vector<std::string> common = {"render", "song.tnv", "--samples",
                                             "bank",   "--timing", timing};
    auto render = [&](std::vector<std::string> more) {
      std::vector<std::string> args = common;
      args.insert(args.end(), more.begin(), more.end());
      const Outcome run = Tonvar(args);
      ASSERT_EQ(run.code, 0) << run.err;
    };
    render({"--wav", "preview.wav"});
    render({"--audio", "once.wav"});
    render({"--audio", "song.wav", "--loops", "3", "--fade", "0.5"});
    render({"--audio", "song.flac", "--loops", "3", "--fade", "0.5"});

    // One playing is the preview, sample for sample in time.
    const uint64_t once = Frames("once.wav");
    EXPECT_EQ(once, Frames("preview.wav"));
    EXPECT_EQ(Frames("song.wav"), 3 * once + 22050);
    const std::string stats = Sox("song.wav -n stats");
    EXPECT_NEAR(Stat(stats, "Pk lev dB"), -1.0, 0.1);
    // The last twentieth of a second lies deep in the fade.
    EXPECT_LT(Stat(Sox("song.wav -n trim -0.05 stats"), "Pk lev dB"), -20);
    EXPECT_NEAR(Stat(Sox("song.wav -n trim 0 1 stats"), "Pk lev dB"), -1.0, 0.1);

    EXPECT_NE(Sox("--i song.flac").find("FLAC"), std::string::npos);
    Sox("song.wav -t s16 wav.raw");
    Sox("song.flac -t s16 flac.raw");
    EXPECT_TRUE(testing::ReadBytes("wav.raw") == testing::ReadBytes("flac.raw"))
        << "the FLAC decodes to other samples than the WAV holds";
  }
}

TEST_F(AudioExport, StemsAreOneFilePerChannelAtTheSameLevel) {
  const Outcome run = Tonvar({"render", "song.tnv", "--samples", "bank", "--stems", "parts",
                              "--timing", "48k", "--loops", "2"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Outcome whole =
      Tonvar({"render", "song.tnv", "--samples", "bank", "--audio", "all.wav", "--timing", "48k"});
  ASSERT_EQ(whole.code, 0) << whole.err;
  std::vector<std::vector<uint8_t>> stems;
  for (int channel = 1; channel <= 4; ++channel) {
    const std::string file = "parts/song-channel" + std::to_string(channel) + ".wav";
    // At the machine's timing the clock is the sound: every stem keeps the song's length.
    EXPECT_EQ(Frames(file), 2 * Frames("all.wav")) << file;
    EXPECT_NEAR(Stat(Sox(file + " -n stats"), "Pk lev dB"), -1.0, 0.1) << file;
    stems.push_back(testing::ReadBytes(file));
  }
  EXPECT_FALSE(stems[0] == stems[1]);
  EXPECT_FALSE(stems[2] == stems[3]);
}

TEST_F(AudioExport, RefusesBadSettingsAndEmptySongsWritingNothing) {
  SongData empty;
  SaveModule(empty, "empty.tnv");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"song.tnv", "--loops", "2"}, 2, "--loops and --fade go with --audio or --stems"},
      {{"song.tnv", "--audio", "out.wav", "--loops", "0"}, 1, "--loops 0 lies outside 1..100"},
      {{"song.tnv", "--audio", "out.wav", "--fade", "61"}, 1, "--fade 61 lies outside 0..60"},
      {{"song.tnv", "--audio", "out.wav", "--fade", "x"}, 2, "--fade takes a number"},
      {{"empty.tnv", "--audio", "out.wav"}, 1, "The order list is empty"},
      {{"song.tnv", "--audio", "song.tnv"}, 1, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "--samples", "bank"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("out.wav")) << c.says;
  }
  SongData song;
  LoadModule(song, "song.tnv");
  EXPECT_EQ(song.orderList, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace tonvar
