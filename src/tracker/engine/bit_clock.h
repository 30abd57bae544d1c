// The renderer's clock within a pattern, advanced by whole bits exactly as the sinks advance it.
#pragma once

#include "tracker/sinks/bit_sink.h"

namespace tonvar {

// Gives the same doubles as AdvanceClock (the 80-bit addition rounded back) in one double
// addition per bit. Every double in a binade [2^k, 2^(k+1)) is a multiple of the same last
// place, so within one binade a step always adds the same multiple of it, and that addition is
// exact. The step sizes are worked out anew, in 80 bits, whenever the clock leaves its binade.
class BitClock {
 public:
  BitClock(long double zeroSeconds = kZeroBitSeconds, long double oneSeconds = kOneBitSeconds)
      : zeroSeconds_(zeroSeconds), oneSeconds_(oneSeconds) {}

  double Seconds() const { return value_; }
  void Advance(bool one) {
    const double next = value_ + (one ? oneStep_ : zeroStep_);
    if (next < top_)
      value_ = next;
    else
      *this = Crossed(*this, one);
  }

 private:
  // By value, so that a clock in registers stays there: a clock whose address reached a call
  // would be reloaded after every store of the renderer's output.
  static BitClock Crossed(BitClock clock, bool one);

  double value_ = 0.0;
  // Where the clock's binade ends; 0 sends every step the long way, as from the clock's 0.
  double top_ = 0.0;
  double zeroStep_ = 0.0;
  double oneStep_ = 0.0;
  long double zeroSeconds_;
  long double oneSeconds_;
};

}  // namespace tonvar
