// The output that the renderer drives: one call per bit, each advancing the renderer's clock.
#pragma once

namespace tonvar {

// The renderer times a 0 bit as 19/44100 s and a 1 bit as 39/44100 s, whichever sink listens.
constexpr int kSampleRate = 44100;
constexpr long double kZeroBitSeconds = 19.0L / 44100.0L;
constexpr long double kOneBitSeconds = 39.0L / 44100.0L;

// Adds in 80-bit precision and rounds back to a double, as the rows are timed.
inline void AdvanceClock(double& clock, long double seconds) {
  clock = static_cast<double>(static_cast<long double>(clock) + seconds);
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
