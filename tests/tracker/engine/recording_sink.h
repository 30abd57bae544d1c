// A sink that keeps the bits in memory and times them as the real sinks do.
#pragma once

#include <string>

#include "tracker/engine/channel_mixer.h"
#include "tracker/sinks/bit_sink.h"

namespace tonvar::testing {

class RecordingSink : public BitSink {
 public:
  void Open() override {
    bits.clear();
    marks.clear();
    opened = true;
  }
  void EmitZero(double& clock) override {
    Mark();
    bits += '0';
    AdvanceClock(clock, kZeroBitSeconds);
  }
  void EmitOne(double& clock) override {
    Mark();
    bits += '1';
    AdvanceClock(clock, kOneBitSeconds);
  }
  void Close() override { closed = true; }
  void Mark() {
    if (watched) marks += static_cast<char>(watched->sample);
  }

  std::string bits;
  // When set, the watched channel's sample number is noted with every bit.
  const ChannelState* watched = nullptr;
  std::string marks;
  bool opened = false;
  bool closed = false;
};

}  // namespace tonvar::testing
