// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's clock within a pattern, advanced bit by bit: the one clock every output is
// timed by.
#pragma once

#include <cstdint>

#include "pulse/pulse_format.h"

namespace tonvar {

// Gives the doubles of adding each bit's duration in 80-bit precision and rounding the sum back
// to a double, in one integer addition per bit. Every double in a binade [2^k, 2^(k+1)) is a
// whole number of the same last place, so within one binade a step always adds the same number
// of them: the clock counts last places. The step sizes are worked out anew, in 80 bits,
// whenever it leaves its binade. Integers, unlike doubles, stay in registers across the calls
// of the renderer's loop.
class BitClock {
 public:
  // The durations of a 0 and a 1 bit, which must outlive the clock.
  using Durations = long double[2];
  static constexpr Durations kBitDurations = {kZeroBitSeconds, kOneBitSeconds};

  explicit BitClock(const Durations& durations = kBitDurations) : durations_(&durations) {}

  // Exact: a count below 2^53 times a power of two.
  double Seconds() const { return static_cast<double>(places_) * lastPlace_; }
  void Advance(bool one) {
    const int64_t next = places_ + (one ? onePlaces_ : zeroPlaces_);
    if (next < top_) [[likely]]
      places_ = next;
    else
      *this = Crossed(*this, one);
  }

 private:
  // By value, so that the caller's clock need not leave its registers.
  [[gnu::cold]] static BitClock Crossed(BitClock clock, bool one) noexcept;

  // The clock is places_ * lastPlace_, 2^52 <= places_ < 2^53 within a binade.
  int64_t places_ = 0;
  double lastPlace_ = 0.0;
  // Where the binade ends, 2^53; 0 sends every step the long way, as from the clock's 0.
  int64_t top_ = 0;
  int64_t zeroPlaces_ = 0;
  int64_t onePlaces_ = 0;
  // Pointed to: with the two 80-bit values inside, the compiler kept the whole clock, and the
  // output beside it, in memory.
  const Durations* durations_;
};

}  // namespace tonvar
