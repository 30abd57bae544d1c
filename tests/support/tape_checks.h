// SPDX-License-Identifier: GPL-3.0-or-later
// What the tape tests share: bits packed from a text, and the checks that a player's port writes
// are the pulse edges of its timing, exactly or as the real machine's video circuit lets them be.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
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
// write ending the last bit; the border bits stay as they were.
template <class Writes>
::testing::AssertionResult WritesBitsOf(const Writes& writes, const PackedBits& bits,
                                        uint8_t border) {
  if (writes.size() != 2 * bits.count + 1)
    return ::testing::AssertionFailure()
           << writes.size() << " writes to the port, expected " << 2 * bits.count + 1;
  for (size_t i = 0; i < writes.size(); ++i) {
    const uint8_t value = static_cast<uint8_t>(border | (i % 2 ? 0x10 : 0x00));
    if (writes[i].value != value)
      return ::testing::AssertionFailure() << "write " << i << " (bit " << i / 2 << "): value "
                                           << int{writes[i].value} << ", expected " << int{value};
  }
  return ::testing::AssertionSuccess();
}

// Those writes, each pulse of the timing's length from the first write on, within tolerance
// T-states.
template <class Writes>
::testing::AssertionResult PlaysEdgesOf(const Writes& writes, const PackedBits& bits,
                                        const TimingProfile& timing, uint8_t border,
                                        int64_t tolerance) {
  if (auto written = WritesBitsOf(writes, bits, border); !written) return written;
  uint64_t expected = writes[0].tState;
  for (size_t i = 0; i < writes.size(); ++i) {
    const auto off = static_cast<int64_t>(writes[i].tState) - static_cast<int64_t>(expected);
    if (off < -tolerance || off > tolerance)
      return ::testing::AssertionFailure() << "write " << i << " (bit " << i / 2 << ") at T "
                                           << writes[i].tState << ", expected at T " << expected;
    if (i / 2 < bits.count) expected += static_cast<uint64_t>(timing.pulseTStates[bits.At(i / 2)]);
  }
  return ::testing::AssertionSuccess();
}

// How far the pulses between a player's writes are from the timing's lengths.
struct PulseTiming {
  int64_t worstError = 0;  // T-states, positive when longer
  size_t worstPulse = 0;
  size_t exactPulses = 0;
  size_t pulses = 0;
  double cents = 0;  // the song's length from the first write to the last; negative when flat
};

template <class Writes>
PulseTiming TimingOf(const Writes& writes, const PackedBits& bits, const TimingProfile& timing) {
  PulseTiming result;
  int64_t exactTotal = 0;
  for (size_t i = 1; i < writes.size() && (i - 1) / 2 < bits.count; ++i) {
    const int64_t exact = timing.pulseTStates[bits.At((i - 1) / 2)];
    const int64_t error = static_cast<int64_t>(writes[i].tState - writes[i - 1].tState) - exact;
    if (std::abs(error) > std::abs(result.worstError)) {
      result.worstError = error;
      result.worstPulse = i - 1;
    }
    result.exactPulses += error == 0;
    ++result.pulses;
    exactTotal += exact;
  }
  if (result.pulses > 0)
    result.cents = 1200 * std::log2(static_cast<double>(exactTotal) /
                                    static_cast<double>(writes.back().tState - writes[0].tState));
  return result;
}

// The writes of one bit text, each pulse within pulseTolerance T-states of the timing's length
// and the whole song within centsTolerance cents of the timing's.
template <class Writes>
::testing::AssertionResult PlaysPulsesOf(const Writes& writes, const PackedBits& bits,
                                         const TimingProfile& timing, uint8_t border,
                                         int64_t pulseTolerance, double centsTolerance) {
  if (auto written = WritesBitsOf(writes, bits, border); !written) return written;
  const PulseTiming played = TimingOf(writes, bits, timing);
  if (std::abs(played.worstError) > pulseTolerance)
    return ::testing::AssertionFailure()
           << "pulse " << played.worstPulse << " (bit " << played.worstPulse / 2 << ") at T "
           << writes[played.worstPulse].tState << " is " << played.worstError
           << " T-states off its length " << timing.pulseTStates[bits.At(played.worstPulse / 2)];
  if (std::abs(played.cents) > centsTolerance)
    return ::testing::AssertionFailure() << "the song plays " << played.cents << " cents off";
  return ::testing::AssertionSuccess();
}

}  // namespace tonvar::testing
