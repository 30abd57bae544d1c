// SPDX-License-Identifier: GPL-3.0-or-later
// The one-bit format's timing: how long the renderer's clock counts each bit, and the pulse
// each bit becomes in the preview. Both programs take them from here, so that what the note
// finder predicts is what the tracker plays.
#pragma once

#include <cstdint>

namespace tonvar {

// The preview's samples a second, and the unit the bit durations are counted in.
constexpr int kSampleRate = 44100;

// The clock advances by 19/44100 s for a 0 bit and 39/44100 s for a 1 bit while the pulses
// are 21 and 41 samples long: previews run slightly slower than the compiled music.
constexpr int kZeroBitTicks = 19;
constexpr int kOneBitTicks = 39;
constexpr long double kZeroBitSeconds = static_cast<long double>(kZeroBitTicks) / kSampleRate;
constexpr long double kOneBitSeconds = static_cast<long double>(kOneBitTicks) / kSampleRate;

constexpr int16_t kPulseLevel = 2000;

// A pulse is a stretch of silence, then a stretch at the pulse level.
struct PulseShape {
  int silentSamples;
  int loudSamples;
  constexpr int Samples() const { return silentSamples + loudSamples; }
  constexpr int Bytes() const { return 2 * Samples(); }
};
constexpr PulseShape kZeroPulse{11, 10};
constexpr PulseShape kOnePulse{21, 20};

}  // namespace tonvar
