// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/timing_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "common/errors.h"
#include "pulse/preview_wav.h"
#include "pulse/wav_preview_writer.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::TempDir;

TEST(TimingProfile, NamesPulsesAndBitDurations) {
  struct Case {
    const char* name;
    int zeroPulse, onePulse;
    long double zeroSeconds, oneSeconds;
  };
  // The preview's tape pulses: half of 21 and 41 samples at 3.5 MHz is 833.3 and 1627.0
  // T-states.
  const Case cases[] = {{"preview", 833, 1627, 19.0L / 44100, 39.0L / 44100},
                        {"48k", 855, 1710, 1710.0L / 3500000, 3420.0L / 3500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimingProfile* timing = TimingNamed(c.name);
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->pulseTStates[0], c.zeroPulse);
    EXPECT_EQ(timing->pulseTStates[1], c.onePulse);
    EXPECT_EQ(timing->bitSeconds[0], c.zeroSeconds);
    EXPECT_EQ(timing->bitSeconds[1], c.oneSeconds);
  }
  EXPECT_EQ(TimingProfiles().front()->name, "preview");
  EXPECT_EQ(TimingProfiles().size(), 2u);
  for (const char* unknown : {"48K", "", "128k", "preview "})
    EXPECT_EQ(TimingNamed(unknown), nullptr);
}

// The lengths of the runs of equal samples in a preview's sound, and whether every run is
// silence or the pulse level, alternating from silence.
std::vector<uint64_t> RunsOf(const std::vector<uint8_t>& wav) {
  std::vector<uint64_t> runs;
  int16_t level = -1;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) {
    const auto sample = static_cast<int16_t>(wav[at] | wav[at + 1] << 8);
    EXPECT_TRUE(sample == 0 || sample == 2000) << "sample at byte " << at;
    if (sample != level) {
      EXPECT_EQ(sample, runs.size() % 2 ? 2000 : 0) << "run " << runs.size();
      runs.push_back(0);
      level = sample;
    }
    ++runs.back();
  }
  return runs;
}

// Random bits through a writer of each profile: the preview's fixed pulses, or at the machine's
// timing every edge at the sample nearest its exact time, worked out here from the T-states in
// long double, so that no rounding of a single pulse can add up unseen.
TEST(WavPreviewWriter, EachProfilePlacesEveryEdgeWhereItsTimingSays) {
  TempDir dir;
  std::mt19937 random(5);
  std::string bits;
  for (int i = 0; i < 20000; ++i) bits += random() % 3 ? '0' : '1';
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(std::string(timing->name));
    WavPreviewWriter writer("t.wav", *timing);
    for (char b : bits) writer.Put(b == '1');
    writer.Close();
    const std::vector<uint8_t> wav = ReadBytes("t.wav");
    const std::vector<uint64_t> runs = RunsOf(wav);
    ASSERT_EQ(runs.size(), 2 * bits.size());

    uint64_t edge = 0, ones = 0;
    long double tStates = 0;
    for (size_t i = 0; i < bits.size(); ++i) {
      const bool one = bits[i] == '1';
      uint64_t middle, end;
      if (timing->fixedPreviewPulses) {
        middle = edge + (one ? 21 : 11);
        end = edge + (one ? 41 : 21);
      } else {
        const long double pulse = one ? 1710 : 855;
        middle = static_cast<uint64_t>(std::floor((tStates + pulse) * 44100 / 3500000 + 0.5L));
        tStates += 2 * pulse;
        end = static_cast<uint64_t>(std::floor(tStates * 44100 / 3500000 + 0.5L));
      }
      ASSERT_EQ(runs[2 * i], middle - edge) << "bit " << i;
      ASSERT_EQ(runs[2 * i + 1], end - middle) << "bit " << i;
      ASSERT_EQ(PreviewSampleOfBit(*timing, i, ones), edge) << "bit " << i;
      edge = end;
      ones += one;
    }
    EXPECT_EQ(wav.size(), 44 + 2 * edge);
    EXPECT_EQ(FromLittleEndian<uint32_t>(std::span(wav).subspan(40).first<4>()), 2 * edge);
  }
}

// At the machine's timing too the pulses cross the output buffer whole, and the bit that would
// take the sound past the size limit fails, after every bit before it.
TEST(WavPreviewWriter, AtTheMachinesTimingLongRunsCrossTheBufferAndStopAtTheSizeLimit) {
  TempDir dir;
  std::mt19937 random(9);
  std::string bits;  // about 6.5 MB of sound: the buffer of 2 MiB is flushed three times
  for (int i = 0; i < 100000; ++i) bits += random() % 3 ? '1' : '0';
  auto write = [&](uint64_t limit) {
    std::string error;
    WavPreviewWriter writer("t.wav", k48kTiming, limit);
    try {
      for (char b : bits) writer.Put(b == '1');
      writer.Close();
    } catch (const Error& e) {
      error = e.what();
    }
    return error;
  };
  ASSERT_EQ(write(WavPreviewWriter::kMaxDataBytes), "");
  const std::vector<uint8_t> whole = ReadBytes("t.wav");
  ASSERT_GT(whole.size(), 3u * (1u << 21));
  for (uint64_t limit : {uint64_t{100}, uint64_t{5000001}}) {
    SCOPED_TRACE(limit);
    uint64_t fits = 0, ones = 0;
    while (fits < bits.size() &&
           2 * PreviewSampleOfBit(k48kTiming, fits + 1, ones + (bits[fits] == '1')) <= limit)
      ones += bits[fits++] == '1';
    EXPECT_EQ(write(limit), "The preview is too long for a WAV file (more than 4 GiB of sound)");
    std::vector<uint8_t> expected = PreviewWavHeader(kPlaceholderDataBytes);
    const auto sound = whole.begin() + 44;
    expected.insert(expected.end(), sound,
                    sound + static_cast<long>(2 * PreviewSampleOfBit(k48kTiming, fits, ones)));
    const std::vector<uint8_t> bytes = ReadBytes("t.wav");
    ASSERT_TRUE(bytes == expected) << testing::FirstDifference(bytes, expected);
  }
}

}  // namespace
}  // namespace tonvar
