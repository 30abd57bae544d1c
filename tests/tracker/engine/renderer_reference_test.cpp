// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer mixes a stretch of bits at a time, times them with BitClock and hands them to
// writers kept in registers; these tests hold it to the plain bit-by-bit rendering, timed by
// the 80-bit addition, on random songs, loops that fail included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pulse/timing_profile.h"
#include "pulse/wav_preview_writer.h"
#include "recording_writer.h"
#include "support/clock_reference.h"
#include "support/pulse_decoding.h"
#include "support/temp_dir.h"
#include "tracker/engine/renderer.h"
#include "tracker/sinks/tape_binary_writer.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::RecordingWriter;
using testing::TempDir;

// Texts of 0 to 90 characters, not only '0' and '1'; a loop now and then outside its text.
SampleBank RandomBank(std::mt19937& random) {
  SampleBank bank;
  for (SmpRec& sample : bank.samples) {
    const int size = random() % 30 == 0 ? 0 : 1 + static_cast<int>(random() % 90);
    for (int i = 0; i < size; ++i) sample.Data += "01x1"[random() % 4];
    const int loops[] = {0, static_cast<int>(random() % std::max(size, 1)), size, -1};
    sample.Loop = loops[random() % 20 == 0 ? 2 + random() % 2 : random() % 2];
  }
  return bank;
}

// Cells on every row, runs of one sample and now and then a number beyond the bank.
SongData RandomSong(std::mt19937& random) {
  SongData song;
  song.tempo = static_cast<int>(random() % 101);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    uint8_t sample = 0;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      if (random() % 4 == 0) sample = static_cast<uint8_t>(random() % 48);
      if (random() % 2000 == 0) sample = 48;
      song.patterns.Cell(0, channel, row) = sample;
    }
  }
  return song;
}

struct Outcome {
  std::string bits;
  ChannelSet channels;
  bool failed = false;
};

// Pattern 0 `patterns` times in one run, one bit at a time: mix it, time it in 80 bits, until
// the clock reaches the row's end. Stops after `stopAfter` bits.
Outcome RenderBitByBit(const SongData& song, const SampleBank& bank, ChannelMask audible,
                       int patterns = 1, size_t stopAfter = std::numeric_limits<size_t>::max(),
                       const TimingProfile& timing = kPreviewTiming) {
  Outcome outcome;
  const long double rowDuration = RowDuration(song.tempo);
  try {
    for (int pattern = 0; pattern < patterns; ++pattern) {
      double clock = 0.0;
      for (int row = 0; row < kRowsPerPattern; ++row) {
        for (int c = 0; c < kChannelCount; ++c)
          SetChannel(outcome.channels, c, song.patterns.Cell(0, c, row));
        while (static_cast<long double>(clock) < (row + 1) * rowDuration) {
          if (outcome.bits.size() == stopAfter) return outcome;
          const bool bit = MixBit(outcome.channels, bank, audible);
          outcome.bits += bit ? '1' : '0';
          testing::AdvanceClock(clock, timing.bitSeconds[bit]);
        }
      }
    }
  } catch (const RangeError&) {
    outcome.failed = true;
  }
  return outcome;
}

void ExpectSameChannels(const ChannelSet& actual, const ChannelSet& expected) {
  for (int c = 0; c < kChannelCount; ++c) {
    EXPECT_EQ(actual[c].sample, expected[c].sample) << "channel " << c;
    EXPECT_EQ(actual[c].position, expected[c].position) << "channel " << c;
  }
}

// At every timing profile: the clock counts each bit as long as the profile says.
TEST(RendererReference, MixesTimesAndFailsAsTheBitByBitRendering) {
  std::mt19937 random(2024);
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const SampleBank bank = RandomBank(random);
    const SongData song = RandomSong(random);
    const ChannelMask audible = run % 3 == 0 ? static_cast<ChannelMask>(random() % 16) : 0xF;
    for (const TimingProfile* timing : TimingProfiles()) {
      SCOPED_TRACE(std::string(timing->name));
      const Outcome expected =
          RenderBitByBit(song, bank, audible, 1, std::numeric_limits<size_t>::max(), *timing);
      ChannelSet channels;
      RecordingWriter writer;
      RenderTally tally;
      bool failed = false;
      try {
        RenderPattern(song, bank, channels, writer, 0, &tally, audible, *timing);
      } catch (const RangeError&) {
        failed = true;
      }
      ASSERT_EQ(failed, expected.failed);
      ASSERT_EQ(writer.bits, expected.bits);
      ExpectSameChannels(channels, expected.channels);
      EXPECT_EQ(tally.bits, expected.bits.size());
      EXPECT_EQ(tally.oneBits,
                static_cast<uint64_t>(std::count(writer.bits.begin(), writer.bits.end(), '1')));
    }
  }
}

struct Written {
  std::vector<uint8_t> bytes;
  ChannelSet channels;
  RenderTally tally;
  std::string error;
};

// Renders pattern 0 twice into one writer, as a song would, and keeps what the file holds.
template <class Writer, class... Limit>
Written RenderTo(const char* file, const SongData& song, const SampleBank& bank, Limit... limit) {
  Written written;
  {
    Writer writer(file, limit...);
    try {
      for (int i = 0; i < 2; ++i)
        RenderPattern(song, bank, written.channels, writer, 0, &written.tally);
      writer.Close();
    } catch (const Error& error) {
      written.error = error.what();
    }
  }  // an unclosed writer keeps what it wrote
  written.bytes = ReadBytes(file);
  return written;
}

// Both files hold the reference's bits, also when a loop fails or the preview's size limit
// stops the run: the bit that passes the limit fails, after it was mixed.
TEST(RendererReference, TheWritersHoldTheBitByBitRenderingAndStopWhereItDoes) {
  TempDir dir;
  std::mt19937 random(77);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const SampleBank bank = RandomBank(random);
    const SongData song = RandomSong(random);
    const uint64_t limit = run % 2 ? WavPreviewWriter::kMaxDataBytes : random() % 400000;
    const Outcome whole = RenderBitByBit(song, bank, kAllChannels, 2);
    const std::string failure = whole.failed ? "Range check error" : "";

    size_t fits = 0;
    for (uint64_t bytes = 0; fits < whole.bits.size(); ++fits) {
      bytes += whole.bits[fits] == '1' ? 82 : 42;
      if (bytes > limit) break;
    }
    const bool cut = fits < whole.bits.size();
    const Written wav = RenderTo<WavPreviewWriter>("out.wav", song, bank, limit);
    EXPECT_EQ(wav.error,
              cut ? "The preview is too long for a WAV file (more than 4 GiB of sound)" : failure);
    const std::vector<uint8_t> sound = testing::PreviewSoundOf(whole.bits.substr(0, fits));
    std::vector<uint8_t> expected = PreviewWavHeader(
        cut || whole.failed ? kPlaceholderDataBytes : static_cast<uint32_t>(sound.size()));
    expected.insert(expected.end(), sound.begin(), sound.end());
    ASSERT_TRUE(wav.bytes == expected) << testing::FirstDifference(wav.bytes, expected);
    const Outcome stopped = cut ? RenderBitByBit(song, bank, kAllChannels, 2, fits + 1) : whole;
    ExpectSameChannels(wav.channels, stopped.channels);
    EXPECT_EQ(wav.tally.bits, stopped.bits.size());

    const Written bin = RenderTo<TapeBinaryWriter>("out.bin", song, bank);
    EXPECT_EQ(bin.error, failure);
    std::vector<uint8_t> packed = testing::PackWithTail(whole.bits);
    if (whole.failed) packed.resize(whole.bits.size() / 8);  // no tail: only whole bytes stay
    ASSERT_EQ(bin.bytes, packed) << testing::FirstDifference(bin.bytes, packed);
    ExpectSameChannels(bin.channels, whole.channels);
    EXPECT_EQ(bin.tally.bits, whole.bits.size());
  }
}

}  // namespace
}  // namespace tonvar
