// SPDX-License-Identifier: GPL-3.0-or-later
// The notes a bank plays: each pitched sample's note in a tuning (an offset in cents from
// standard pitch, A4 = 440 Hz), the sample nearest to a key, and the tuning that fits a bank
// best. The piano keys and the MIDI import choose their samples here.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/song/sample_bank.h"

namespace tonvar {

// Keys are counted as MIDI counts them: 60 is middle C ("C4"), 69 is A4.
constexpr int kLowestKey = 0;
constexpr int kHighestKey = 127;
// A sample within this many cents of a key plays that key.
constexpr double kInTuneCents = 50;

// The key a frequency is in a tuning, as a fraction: 69 is 440 Hz raised by tuningCents.
double KeyOfHz(double hz, double tuningCents);

struct TunedNote {
  int key = 0;
  double cents = 0;  // from the key to the frequency
  std::string Name() const;
};
// The key nearest to hz (> 0) in the tuning, and how far hz lies from it.
TunedNote NoteOfHz(double hz, double tuningCents);

// A sample whose loop has a pitch at a timing.
struct PitchedSample {
  int sample = 0;  // 1..47: sample 0 is the empty cell and plays no note
  double hz = 0;
};
std::vector<PitchedSample> PitchedSamples(const SampleBank& bank, const TimingProfile& timing);

// A sample that plays a key.
struct BankNote {
  int key = 0;
  int sample = 0;
  double cents = 0;  // from the key to the sample's loop
};
// The pitched samples within 50 cents of a key 0..127, in sample order: an effect loop of a
// fraction of a hertz is no note and does not stretch the bank's range.
std::vector<BankNote> BankNotes(std::span<const PitchedSample> samples, double tuningCents);

struct KeyRange {
  int lowest = 0;
  int highest = 0;
  bool Holds(int key) const { return key >= lowest && key <= highest; }
};
// From the lowest to the highest of the notes; none without notes.
std::optional<KeyRange> RangeOf(std::span<const BankNote> notes);

// The sample that plays a key.
struct SampleChoice {
  int sample = 0;
  double cents = 0;  // from the key to the sample's loop
  bool InTune() const { return std::abs(cents) <= kInTuneCents; }
};
// The pitched sample whose loop lies nearest in cents to the key in the tuning, a tie going to
// the lower number, however far it lies; none when no sample has a pitch.
std::optional<SampleChoice> NearestSample(std::span<const PitchedSample> samples, int key,
                                          double tuningCents);

// The tuning, in whole cents -50..49, that puts the samples nearest to keys: the smallest sum
// of squared distances to the nearest key, a tie going to the offset nearest zero (then the
// lower). Samples outside the keys' range do not count; 0 when none is left.
int FitTuning(std::span<const PitchedSample> samples);

// A tuning the musician types: a whole semitone either way at most, beyond which a tuning
// would only rename the notes.
constexpr int kLowestTuningCents = -100;
constexpr int kHighestTuningCents = 100;
// The offset a text gives ("30", "+30", "-12"); any other text, or one outside -100..+100, is
// refused with a message that names the field and quotes the text.
int ParseTuningCents(std::string_view text);

}  // namespace tonvar
