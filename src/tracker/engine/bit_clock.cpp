#include "tracker/engine/bit_clock.h"

#include <cmath>
#include <optional>

namespace tonvar {

namespace {

// What an 80-bit step adds to any double of the binade of `clock` (a positive double), or
// nothing when that depends on the clock: when the 80-bit sum falls exactly halfway between
// two doubles, the rounding goes to the even one.
std::optional<double> BinadeStep(double clock, long double seconds) {
  int exponent = 0;
  std::frexp(clock, &exponent);
  const long double lastPlace = std::ldexp(1.0L, exponent - 53);
  const long double sum = static_cast<long double>(clock) + seconds;
  // Exact: the sum lies within a factor of two of the clock.
  const long double places = (sum - static_cast<long double>(clock)) / lastPlace;
  if (places - std::floor(places) == 0.5L) return std::nullopt;
  return static_cast<double>(sum) - clock;
}

}  // namespace

// Out of line: taken about 15 times per pattern, and on every step in a binade whose steps
// depend on the clock.
BitClock BitClock::Crossed(BitClock clock, bool one) {
  AdvanceClock(clock.value_, one ? clock.oneSeconds_ : clock.zeroSeconds_);
  int exponent = 0;
  std::frexp(clock.value_, &exponent);
  clock.top_ = std::ldexp(1.0, exponent);
  const std::optional<double> zeroStep = BinadeStep(clock.value_, clock.zeroSeconds_);
  const std::optional<double> oneStep = BinadeStep(clock.value_, clock.oneSeconds_);
  if (zeroStep && oneStep) {
    clock.zeroStep_ = *zeroStep;
    clock.oneStep_ = *oneStep;
  } else {
    clock.top_ = 0.0;
  }
  return clock;
}

}  // namespace tonvar
