// SPDX-License-Identifier: GPL-3.0-or-later
// The song to share and its stems: stems on the song's rows at every timing, RF64 past what a
// WAV's sizes count (read back by sox), the progress told, and Cancel leaving the old files.
#include "tracker/audio/audio_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pulse/preview_wav.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;

// Two patterns, every channel busy on samples whose loops differ in length and in their 1 bits,
// so that each channel alone plays other bits per row than the mix.
std::unique_ptr<TrackerState> FourChannelSong() {
  auto state = std::make_unique<TrackerState>();
  for (SmpRec& sample : state->bank.samples) sample = {"0", 0};
  state->bank[1] = {"01", 0};
  state->bank[2] = {"0011", 0};
  state->bank[3] = {"000111", 0};
  state->bank[4] = {"0001", 0};
  state->bank[5] = {"1", 0};
  state->song.tempo = 10;
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int channel = 0; channel < kChannelCount; ++channel) {
      state->song.patterns.Cell(0, channel, row) =
          static_cast<uint8_t>(row % 8 < 4 ? channel + 1 : 0);
      state->song.patterns.Cell(1, channel, row) = static_cast<uint8_t>((row + channel) % 6);
    }
  state->song.orderList = {0, 1};
  return state;
}

AudioRequest Request(const TimingProfile& timing, int loops, double fadeSeconds) {
  AudioRequest request;
  request.range = RenderRequest::OrderList(0).Timing(timing);
  request.loops = loops;
  request.fadeSeconds = fadeSeconds;
  return request;
}

std::string Stem(int channel) {
  return "song-channel" + std::to_string(channel) + ".wav";
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

bool HaveSox() {
  return std::system("command -v sox > /dev/null && command -v soxi > /dev/null") == 0;
}

// What a program no one here wrote reads: soxi's count of samples, sox's decoded samples.
std::string Shell(const std::string& command) {
  const std::string full = command + " > shell.txt 2>&1";
  EXPECT_EQ(std::system(full.c_str()), 0) << command << "\n" << ReadText("shell.txt");
  return ReadText("shell.txt");
}

class AudioExport : public ::testing::Test {
 protected:
  TempDir dir_;
  std::unique_ptr<TrackerState> state_ = FourChannelSong();
};

// In an audio editor every stem lines up with the mix: the same length and every row on the
// same sample, at the preview's timing (whose pulses sound longer than the clock counts them,
// the longer the more 0 bits) and at the machine's.
TEST_F(AudioExport, StemsLastAsLongAsTheSongAndStartEveryRowOnItsSample) {
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(timing->name);
    const AudioRequest request = Request(*timing, 2, 0.25);
    const AudioReport mix = ExportAudio(*state_, request, "mix.wav");
    ASSERT_EQ(mix.rowStarts.size(), 2u * kRowsPerPattern);
    const std::vector<AudioReport> stems = ExportStems(*state_, request, ".", "song", false);
    ASSERT_EQ(stems.size(), 4u);
    for (const AudioReport& stem : stems) {
      SCOPED_TRACE(stem.file.string());
      EXPECT_EQ(stem.frames, mix.frames);
      EXPECT_EQ(stem.songFrames, mix.songFrames);
      EXPECT_EQ(fs::file_size(stem.file), fs::file_size("mix.wav"));
      EXPECT_EQ(stem.rowStarts, mix.rowStarts);
    }
    EXPECT_FALSE(ReadBytes(Stem(1)) == ReadBytes(Stem(2)));
  }
}

// The longest run of loud samples: a pulse's second half.
size_t LongestLoudRun(const std::vector<int16_t>& samples) {
  size_t longest = 0;
  for (size_t i = 0, run = 0; i < samples.size(); ++i) {
    run = samples[i] > 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// A channel playing alone in the song: its stem is the song sample for sample, and a silent
// channel's stem is 0 bits on the song's rows: no loud half as long as a 1 bit's.
TEST_F(AudioExport, TheStemOfTheOnlyChannelPlayingIsTheSong) {
  for (int pattern : {0, 1})
    for (int row = 0; row < kRowsPerPattern; ++row)
      for (int channel : {0, 2, 3}) state_->song.patterns.Cell(pattern, channel, row) = 0;
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(timing->name);
    const AudioRequest request = Request(*timing, 1, 0.1);
    ExportAudio(*state_, request, "mix.wav");
    ExportStems(*state_, request, ".", "song", false);
    EXPECT_TRUE(ReadBytes(Stem(2)) == ReadBytes("mix.wav"))
        << testing::FirstDifference(ReadBytes(Stem(2)), ReadBytes("mix.wav"));
    const std::vector<int16_t> silent = PreviewSamples(ReadBytes(Stem(1)));
    EXPECT_EQ(silent.size(), PreviewSamples(ReadBytes("mix.wav")).size());
    EXPECT_LE(LongestLoudRun(silent), 11u);
    EXPECT_GE(LongestLoudRun(PreviewSamples(ReadBytes("mix.wav"))), 20u);
  }
}

// Past the sizes a WAV's 32-bit fields count, the file is RF64; the limit is lowered here so
// that a small song crosses it. At the limit the file is still the plain WAV.
TEST_F(AudioExport, ASoundPastTheWavLimitIsWrittenAsRf64) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
  AudioRequest request = Request(kPreviewTiming, 2, 0.2);
  const AudioReport plain = ExportAudio(*state_, request, "plain.wav");
  const uint64_t dataBytes = 2 * plain.frames;
  EXPECT_EQ(ReadText("plain.wav").substr(0, 4), "RIFF");

  request.plainWavBytes = dataBytes;
  ExportAudio(*state_, request, "at-limit.wav");
  EXPECT_TRUE(ReadBytes("at-limit.wav") == ReadBytes("plain.wav"));

  request.plainWavBytes = dataBytes - 2;
  ExportAudio(*state_, request, "big.wav");
  ExportStems(*state_, request, ".", "song", false);
  for (const std::string& file : {std::string("big.wav"), Stem(3)}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadText(file).substr(0, 4), "RF64");
    EXPECT_EQ(fs::file_size(file), 80 + dataBytes);
    EXPECT_EQ(std::stoull(Shell("soxi -s " + file)), plain.frames);
  }
  Shell("sox plain.wav -t s16 plain.raw");
  Shell("sox big.wav -t s16 big.raw");
  EXPECT_TRUE(ReadBytes("big.raw") == ReadBytes("plain.raw"))
      << testing::FirstDifference(ReadBytes("big.raw"), ReadBytes("plain.raw"));
}

struct Told {
  uint64_t done;
  uint64_t total;
};

// Every call counts frames of all the export writes; a bar moves at least every 1.5 s of
// sound, and ends full.
void ExpectSmoothProgress(const std::vector<Told>& told, uint64_t total) {
  ASSERT_FALSE(told.empty());
  uint64_t before = 0;
  for (const Told& call : told) {
    EXPECT_EQ(call.total, total);
    EXPECT_GE(call.done, before);
    EXPECT_LE(call.done - before, uint64_t{1} << 16);
    before = call.done;
  }
  EXPECT_EQ(told.back().done, total);
}

TEST_F(AudioExport, TellsTheFramesWrittenOfTheWholeExport) {
  std::vector<Told> told;
  AudioRequest request = Request(kPreviewTiming, 3, 0.5);
  request.progress = [&](uint64_t done, uint64_t total) {
    told.push_back({done, total});
    return true;
  };
  const AudioReport mix = ExportAudio(*state_, request, "mix.flac");
  ExpectSmoothProgress(told, mix.frames);
  told.clear();
  ExportStems(*state_, request, ".", "song", false);
  ExpectSmoothProgress(told, 4 * mix.frames);
}

// Cancel at the first call, or half way (in the third stem), leaves every old file as it was
// and nothing beside it.
TEST_F(AudioExport, CancelLeavesEveryOldFileAsItWas) {
  for (int channel = 1; channel <= 4; ++channel)
    testing::WriteBytes(Stem(channel), "old stem " + std::to_string(channel));
  testing::WriteBytes("mix.wav", std::string("old mix"));
  const std::set<std::string> names = Names(".");
  for (const bool halfWay : {false, true}) {
    SCOPED_TRACE(halfWay ? "half way" : "at once");
    AudioRequest request = Request(k48kTiming, 2, 0);
    request.progress = [&](uint64_t done, uint64_t total) { return halfWay && done < total / 2; };
    EXPECT_THROW(ExportAudio(*state_, request, "mix.wav"), Cancelled);
    EXPECT_THROW(ExportStems(*state_, request, ".", "song", false), Cancelled);
    EXPECT_EQ(ReadText("mix.wav"), "old mix");
    for (int channel = 1; channel <= 4; ++channel)
      EXPECT_EQ(ReadText(Stem(channel)), "old stem " + std::to_string(channel));
    EXPECT_EQ(Names("."), names);
  }
}

}  // namespace
}  // namespace tonvar
