// SPDX-License-Identifier: GPL-3.0-or-later
// What the tape tests share: bits packed from a text, and the check that a player's port writes
// are the pulse edges of its timing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/sinks/packed_bits.h"

namespace tonvar::testing {

// A text of '0' and '1' as a render's collected bits.
inline PackedBits PackedOf(const std::string& bits) {
  BitCollector collector;
  for (char b : bits) collector.Put(b == '1');
  return collector.Take();
}

// The writes of one bit text: the speaker off at each bit's start and on at its middle, a last
// write ending the last bit, each pulse of the timing's length from the first write on, within
// tolerance T-states; the border bits stay as they were.
template <class Writes>
::testing::AssertionResult PlaysEdgesOf(const Writes& writes, const PackedBits& bits,
                                        const TimingProfile& timing, uint8_t border,
                                        int64_t tolerance) {
  if (writes.size() != 2 * bits.count + 1)
    return ::testing::AssertionFailure()
           << writes.size() << " writes to the port, expected " << 2 * bits.count + 1;
  uint64_t expected = writes[0].tState;
  for (size_t i = 0; i < writes.size(); ++i) {
    const uint8_t value = static_cast<uint8_t>(border | (i % 2 ? 0x10 : 0x00));
    const auto off = static_cast<int64_t>(writes[i].tState) - static_cast<int64_t>(expected);
    if (writes[i].value != value || off < -tolerance || off > tolerance)
      return ::testing::AssertionFailure()
             << "write " << i << " (bit " << i / 2 << "): value " << int{writes[i].value}
             << " at T " << writes[i].tState << ", expected " << int{value} << " at T " << expected;
    if (i / 2 < bits.count) expected += static_cast<uint64_t>(timing.pulseTStates[bits.At(i / 2)]);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tonvar::testing
