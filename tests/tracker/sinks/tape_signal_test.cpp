// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tape_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/byte_order.h"
#include "common/errors.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"
#include "tracker/sinks/tap_image.h"

namespace tonvar {
namespace {

// A header-flagged block holding A5, and a data block holding nothing.
std::vector<uint8_t> SmallTap() {
  std::vector<uint8_t> tap = TapBlock(kHeaderFlag, std::vector<uint8_t>{0xA5});
  const std::vector<uint8_t> data = TapBlock(kDataFlag, {});
  tap.insert(tap.end(), data.begin(), data.end());
  return tap;
}

// The pulses of bytes as the ROM saves them: the top bit first, two pulses a bit.
void AddBytes(std::vector<uint32_t>& pulses, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes)
    for (int bit = 7; bit >= 0; --bit)
      pulses.insert(pulses.end(), 2, (byte >> bit) & 1 ? 1710 : 855);
}

std::vector<uint32_t> ExpectedPulses() {
  std::vector<uint32_t> pulses(8063, 2168);
  pulses.insert(pulses.end(), {667, 735});
  AddBytes(pulses, {0x00, 0xA5, 0xA5});  // flag, data, checksum
  pulses.push_back(3500000);
  pulses.insert(pulses.end(), 3223, 2168);
  pulses.insert(pulses.end(), {667, 735});
  AddBytes(pulses, {0xFF, 0xFF});
  pulses.push_back(3500000);
  return pulses;
}

TEST(TapeSignal, PilotSyncBitsAndPauseOfEveryBlockAsTheRomSavesThem) {
  std::vector<uint32_t> pulses;
  ForEachTapePulse(SmallTap(), [&](uint32_t pulse) { pulses.push_back(pulse); });
  EXPECT_EQ(pulses, ExpectedPulses());

  std::vector<uint8_t> cut = SmallTap();
  cut.pop_back();
  EXPECT_TRUE(testing::RaisesMessage<InOutError>([&] { ForEachTapePulse(cut, [](uint32_t) {}); },
                                                 "Read beyond end of file"));
}

// Every level change at the sample nearest its exact time, worked out here in long double from
// the T-states; the level starts high and changes at every pulse.
TEST(TapeSignal, TheWavPlacesEveryEdgeAtTheSampleNearestItsExactTime) {
  testing::TempDir dir;
  WriteTapeWav("tape.wav", SmallTap());
  const std::vector<uint8_t> wav = testing::ReadBytes("tape.wav");
  std::vector<uint64_t> runs;
  int16_t level = 0;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) {
    const auto sample = static_cast<int16_t>(wav[at] | wav[at + 1] << 8);
    if (sample != level) {
      ASSERT_EQ(sample, runs.size() % 2 ? -24000 : 24000) << "run " << runs.size();
      runs.push_back(0);
      level = sample;
    }
    ++runs.back();
  }
  const std::vector<uint32_t> pulses = ExpectedPulses();
  ASSERT_EQ(runs.size(), pulses.size());
  long double tStates = 0;
  uint64_t edge = 0;
  for (size_t i = 0; i < pulses.size(); ++i) {
    tStates += pulses[i];
    const auto next = static_cast<uint64_t>(std::floor(tStates * 44100 / 3500000 + 0.5L));
    ASSERT_EQ(runs[i], next - edge) << "pulse " << i;
    edge = next;
  }
  EXPECT_EQ(FromLittleEndian<uint32_t>(std::span(wav).subspan(40).first<4>()), 2 * edge);
}

}  // namespace
}  // namespace tonvar
