/*
 * Creates the packed bit file and, on closing, pads its end with zero bits.
 */
#include "tracker/sinks/tape_binary_sink.h"

namespace tonvar {

namespace {
constexpr int kTailZeroBits = 9;
}

void TapeBinarySink::Open() {
  file_.Create(path_);
  pendingBits_ = 0;
  pendingByte_ = 0;
}

void TapeBinarySink::Close() {
  // EmitZero needs a clock to advance; the tail's time is discarded.
  double scratchClock = 0.0;
  for (int i = 0; i < kTailZeroBits; ++i) EmitZero(scratchClock);
  file_.Close();
}

}  // namespace tonvar
