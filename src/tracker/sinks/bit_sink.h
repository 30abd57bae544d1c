// The output that the renderer drives: one call per bit, each advancing the renderer's clock.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "pulse/pulse_format.h"

namespace tonvar {

// Adds in 80-bit precision and rounds back to a double, as the rows are timed.
inline void AdvanceClock(double& clock, long double seconds) {
  clock = static_cast<double>(static_cast<long double>(clock) + seconds);
}

// A bit's duration, also split into the nearest double and the rest, for the fast path below.
struct ClockStep {
  long double seconds;
  double high;
  double low;
};
constexpr ClockStep MakeClockStep(long double seconds) {
  const double high = static_cast<double>(seconds);
  return {seconds, high, static_cast<double>(seconds - high)};
}
constexpr ClockStep kZeroBitStep = MakeClockStep(kZeroBitSeconds);
constexpr ClockStep kOneBitStep = MakeClockStep(kOneBitSeconds);

// The same result as the 80-bit addition, without its slow round trip through memory on every
// bit: the sum of the clock and the step's high part is the answer unless the exact remainder
// lies within a hair of half a unit of the last place, where the 80-bit path decides. A clock
// that lands on a power of two also takes that path, since its lower neighbour is closer.
inline void AdvanceClock(double& clock, const ClockStep& step) {
  const double c = clock;
  const double sum = c + step.high;
  const double fromHigh = sum - c;
  const double error = (c - (sum - fromHigh)) + (step.high - fromHigh);  // exact: c + high - sum
  const double rest = error + step.low;                                  // exact here
  const uint64_t bits = std::bit_cast<uint64_t>(sum);
  const double halfUlp = std::bit_cast<double>(bits & 0x7FF0000000000000ull) * 0x1p-53;
  const bool powerOfTwo = (bits & 0x000FFFFFFFFFFFFFull) == 0;
  if (!powerOfTwo && std::abs(rest) < halfUlp - halfUlp * 0x1p-9) {
    clock = sum;
    return;
  }
  AdvanceClock(clock, step.seconds);
}

class BitSink {
 public:
  virtual ~BitSink() = default;
  virtual void Open() = 0;
  virtual void EmitZero(double& clock) = 0;
  virtual void EmitOne(double& clock) = 0;
  virtual void Close() = 0;
  // Ends an output run that stopped on an error: what was emitted stays on disk.
  virtual void Abandon() noexcept {}
};

}  // namespace tonvar
