// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch of a sample's loop: how often its looped part repeats as the preview plays it at
// a timing profile, the nearest note in standard pitch, and its strongest harmonic in the
// analysed band.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pulse/timing_profile.h"

namespace tonvar {

// Read as a cycle: the smallest p dividing the length with bits rotated by p equal to bits.
// 0 for an empty text.
int ShortestCyclicPeriod(std::string_view bits);

struct NearestNote {
  std::string name;  // "A4", "C#4", "B-1": octave 4 starts at middle C
  int cents = 0;     // from the note to the frequency, rounded to the nearest
};

// A key's name, keys counted in semitones as MIDI counts them (A4 = 69, middle C = 60 = "C4").
std::string KeyName(int key);

// The equal-tempered note nearest to hz (> 0) with A4 at 440 Hz.
NearestNote NearestNoteOf(double hz);

// The band searched for the strongest harmonic, the note finder's analysed band.
constexpr int kPitchBandTopHz = 1023;

struct StrongestHarmonic {
  int number = 0;  // h: the harmonic lies at h times the pitch
  double hz = 0;
  double amp = 0;  // in sample units, as the analysis database gives it
};

struct LoopPitch {
  int periodBits = 0;  // the shortest period of the looped part
  // Its length in preview samples: exact at the preview's timing, the nearest whole number at
  // a machine's.
  int periodSamples = 0;
  double hz = 0;  // 44100 / periodSamples, or 3500000 / the period's T-states
  NearestNote note;
  // Among the harmonics whose rounded frequency lies in the database's band 1..1023 Hz, the
  // strongest (the lowest of equals); none when all of them cancel.
  std::optional<StrongestHarmonic> strongest;
};

// The looped part is data from loop to its end, read as the mixer reads it ('1' is a 1 bit,
// any other character a 0 bit). No pitch when it is a single bit value repeated, when data is
// empty, or when loop lies outside 0..length - 1. At a machine's timing the loop is heard as
// each bit's two pulses of its T-states, and the harmonics are those of that square wave.
std::optional<LoopPitch> PitchOfLoop(std::string_view data, int32_t loop,
                                     const TimingProfile& timing = kPreviewTiming);

}  // namespace tonvar
