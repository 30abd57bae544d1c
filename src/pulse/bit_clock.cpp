// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/bit_clock.h"

#include <cmath>
#include <optional>

namespace tonvar {

namespace {

constexpr int64_t kBinadePlaces = int64_t{1} << 53;

// How many last places of the binade of `clock` (a positive double) an 80-bit step adds to any
// double of that binade, or nothing when that depends on the clock: when the 80-bit sum falls
// exactly halfway between two doubles, the rounding goes to the even one.
std::optional<int64_t> BinadeStep(double clock, double lastPlace, long double seconds) {
  const long double sum = static_cast<long double>(clock) + seconds;
  const double rounded = static_cast<double>(sum);
  // Exact: the two lie within a last place of each other.
  const long double rest = sum - static_cast<long double>(rounded);
  if (std::abs(rest) == 0.5L * lastPlace) return std::nullopt;
  return static_cast<int64_t>((rounded - clock) / lastPlace);
}

}  // namespace

// Out of line: taken about 15 times per pattern, and on every step in a binade whose steps
// depend on the clock.
BitClock BitClock::Crossed(BitClock clock, bool one) noexcept {
  const double seconds =
      static_cast<double>(static_cast<long double>(clock.Seconds()) + (*clock.durations_)[one]);
  int exponent = 0;
  std::frexp(seconds, &exponent);
  clock.lastPlace_ = std::ldexp(1.0, exponent - 53);
  clock.places_ = static_cast<int64_t>(seconds / clock.lastPlace_);
  const auto zeroStep = BinadeStep(seconds, clock.lastPlace_, (*clock.durations_)[0]);
  const auto oneStep = BinadeStep(seconds, clock.lastPlace_, (*clock.durations_)[1]);
  clock.top_ = zeroStep && oneStep ? kBinadePlaces : 0;
  clock.zeroPlaces_ = zeroStep.value_or(0);
  clock.onePlaces_ = oneStep.value_or(0);
  return clock;
}

}  // namespace tonvar
