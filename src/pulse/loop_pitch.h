// The pitch of a sample's loop: how often its looped part repeats as the preview plays it,
// the nearest note in standard pitch, and its strongest harmonic in the analysed band.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvar {

// Read as a cycle: the smallest p dividing the length with bits rotated by p equal to bits.
// 0 for an empty text.
int ShortestCyclicPeriod(std::string_view bits);

struct NearestNote {
  std::string name;  // "A4", "C#4", "B-1": octave 4 starts at middle C
  int cents = 0;     // from the note to the frequency, rounded to the nearest
};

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
  int periodBits = 0;     // the shortest period of the looped part
  int periodSamples = 0;  // its length in preview samples
  double hz = 0;          // 44100 / periodSamples
  NearestNote note;
  // Among the harmonics whose rounded frequency lies in the database's band 1..1023 Hz, the
  // strongest (the lowest of equals); none when all of them cancel.
  std::optional<StrongestHarmonic> strongest;
};

// The looped part is data from loop to its end, read as the mixer reads it ('1' is a 1 bit,
// any other character a 0 bit). No pitch when it is a single bit value repeated, when data is
// empty, or when loop lies outside 0..length - 1.
std::optional<LoopPitch> PitchOfLoop(std::string_view data, int32_t loop);

}  // namespace tonvar
