// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/bit_clock.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pulse/timing_profile.h"
#include "support/clock_reference.h"

namespace tonvar {
namespace {

// Steps a BitClock and the 80-bit reference through the same bits from 0 to past `until`
// seconds and fails at the first step where they part.
void ExpectSameClock(std::mt19937& random, int oneInEight, long double zeroSeconds,
                     long double oneSeconds, double until) {
  const BitClock::Durations durations = {zeroSeconds, oneSeconds};
  BitClock clock(durations);
  double reference = 0.0;
  for (int step = 0; reference < until; ++step) {
    const bool one = static_cast<int>(random() % 8) < oneInEight;
    clock.Advance(one);
    testing::AdvanceClock(reference, one ? oneSeconds : zeroSeconds);
    ASSERT_EQ(clock.Seconds(), reference)
        << std::hexfloat << "step " << step << ", a " << (one ? "1" : "0") << " bit";
  }
}

// A pattern lasts at most 5 s; every binade on the way is crossed by both kinds of bits, in
// runs of zeros, runs of ones and mixtures, at the durations of every timing profile.
TEST(BitClock, GivesTheExtendedAdditionAtEveryBitOfAPattern) {
  std::mt19937 random(7);
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(std::string(timing->name));
    for (int oneInEight = 0; oneInEight <= 8; ++oneInEight)
      for (int run = 0; run < 20; ++run)
        ExpectSameClock(random, oneInEight, timing->bitSeconds[0], timing->bitSeconds[1], 5.2);
  }
}

// With these steps every 80-bit sum in [1, 2) falls halfway between two doubles, where the
// rounding to the even one depends on the clock: that binade must take the long way.
TEST(BitClock, FollowsTheRoundingToEvenWhereASumFallsHalfway) {
  const long double zeroSeconds = 0.25L + 0x1p-53L;  // halfway in [1, 2)
  const long double oneSeconds = 0.125L + 0x3p-54L;  // moves the clock to odd multiples there
  std::mt19937 random(11);
  for (int run = 0; run < 500; ++run) ExpectSameClock(random, 4, zeroSeconds, oneSeconds, 4.0);
}

}  // namespace
}  // namespace tonvar
