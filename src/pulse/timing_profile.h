// SPDX-License-Identifier: GPL-3.0-or-later
// The timing profiles: how long the renderer's clock counts each bit, and how long its pulses
// sound, as the preview has always played them or as the 3.5 MHz machine's tape signal does.
// Every output of a render follows the one profile its request names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pulse/pulse_format.h"

namespace tonvar {

// The machine's clock: tape pulses are counted in its T-states.
constexpr int64_t kTStatesPerSecond = 3500000;

// The T-states nearest to half of a preview pulse of `samples`: on tape a bit is two equal
// pulses, and these come closest to the preview's sound.
constexpr int HalfPulseTStates(int samples) {
  return static_cast<int>((samples * kTStatesPerSecond + kSampleRate) / (2 * kSampleRate));
}

struct TimingProfile {
  std::string_view name;  // as the user names it: "preview", "48k"
  // What the renderer's clock adds for a 0 and a 1 bit, in seconds.
  long double bitSeconds[2];
  // On tape a bit is two equal pulses; their length for a 0 and a 1 bit, in T-states.
  int pulseTStates[2];
  // The preview's pulses: the fixed shapes of pulse_format.h, or edges at the sample nearest
  // their exact time, each bit a silent pulse and a loud one of pulseTStates.
  bool fixedPreviewPulses;

  friend bool operator==(const TimingProfile& a, const TimingProfile& b) {
    return a.name == b.name;
  }
};

// The timing the preview has always had: every byte it writes stays as it was.
inline constexpr TimingProfile kPreviewTiming{
    "preview",
    {kZeroBitSeconds, kOneBitSeconds},
    {HalfPulseTStates(kZeroPulse.Samples()), HalfPulseTStates(kOnePulse.Samples())},
    true};

// The 48K machine's tape timing: a 0 bit is two pulses of 855 T-states, a 1 bit two of 1710,
// and the clock advances by exactly that.
inline constexpr TimingProfile k48kTiming{
    "48k", {2 * 855.0L / kTStatesPerSecond, 2 * 1710.0L / kTStatesPerSecond}, {855, 1710}, false};

// Every profile, the default first.
std::span<const TimingProfile* const> TimingProfiles();
// The profile of that name, or nothing.
const TimingProfile* TimingNamed(std::string_view name);

// The sample nearest to a time in T-states, halves rounded up: where an edge goes in a WAV.
constexpr uint64_t SampleAtTState(uint64_t tStates) {
  return (tStates * kSampleRate + kTStatesPerSecond / 2) / kTStatesPerSecond;
}

// A bit's T-states on tape: two pulses.
constexpr uint64_t BitTStates(const TimingProfile& timing, bool one) {
  return 2 * static_cast<uint64_t>(timing.pulseTStates[one]);
}

// The tape's length of `bits` bits of which `oneBits` are 1, in T-states.
constexpr uint64_t TapeTStates(const TimingProfile& timing, uint64_t bits, uint64_t oneBits) {
  return (bits - oneBits) * BitTStates(timing, false) + oneBits * BitTStates(timing, true);
}

// Where the preview's sound of a bit starts when `bits` bits came before it, `oneBits` of them
// 1: its first sample, counted from the start of the sound.
constexpr uint64_t PreviewSampleOfBit(const TimingProfile& timing, uint64_t bits,
                                      uint64_t oneBits) {
  if (timing.fixedPreviewPulses)
    return (bits - oneBits) * kZeroPulse.Samples() + oneBits * kOnePulse.Samples();
  return SampleAtTState(TapeTStates(timing, bits, oneBits));
}

// The preview's samples of each bit, bit after bit: a silent stretch, then a loud one.
class PreviewPulses {
 public:
  // The first bit starts startTStates into the sound, where a machine's timing places edges
  // from; the fixed pulses do not depend on it.
  explicit PreviewPulses(const TimingProfile& timing, uint64_t startTStates = 0)
      : fixed_(timing.fixedPreviewPulses),
        pulse_{static_cast<uint64_t>(timing.pulseTStates[0]),
               static_cast<uint64_t>(timing.pulseTStates[1])},
        tStates_(startTStates),
        sample_(SampleAtTState(startTStates)) {}

  PulseShape Next(bool one) {
    if (fixed_) return one ? kOnePulse : kZeroPulse;
    // Edges are placed from the exact time, never from the last edge's sample: rounding never
    // adds up.
    const uint64_t middle = SampleAtTState(tStates_ + pulse_[one]);
    tStates_ += 2 * pulse_[one];
    const uint64_t end = SampleAtTState(tStates_);
    const PulseShape shape{static_cast<int>(middle - sample_), static_cast<int>(end - middle)};
    sample_ = end;
    return shape;
  }

 private:
  bool fixed_;
  uint64_t pulse_[2];
  uint64_t tStates_;  // where the next bit starts
  uint64_t sample_;   // its first sample
};

}  // namespace tonvar
