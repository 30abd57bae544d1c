// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/notes/piano_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tonvar {
namespace {

// Checks the way from a typed character to a sample: the character gives a semitone, the semitone
// and an octave give a key, and the key and a tuning give a sample or a text saying why there is
// none. A key may come out above the MIDI range on the way and is refused at the last step.
// Stepping the octave stops at -1 and 8. The test banks get their pitches from this helper, which
// counts from A4, key 69, at 440 Hz.
double Hz(int key, double cents = 0) {
  return 440 * std::exp2((key - 69 + cents / 100) / 12);
}

// A key is its semitone plus 12 * (octave + 1): at octave 3, z is 0 + 48 and q is 12 + 48 = 60.
// The character 4 gives nothing because no black key lies between E and F.
TEST(PianoKeys, RowsAreTwoOctavesFromTheLowerRowsC) {
  struct Case {
    char key;
    int octave;
    std::optional<int> played;
  } cases[] = {
      {'z', kDefaultPianoOctave, 48},
      {'s', 3, 49},
      {'m', 3, 59},
      {'q', 3, 60},
      {'2', 3, 61},
      {'u', 3, 71},
      {'7', 3, 70},
      {'z', -1, 0},
      {'u', 8, 131},
      {'a', 3, {}},
      {'1', 3, {}},
      {'Z', 3, {}},
      {'x', 4, 62},
      {'i', 3, {}},
      {'4', 3, {}},
      {'e', 0, 28},
  };
  for (const Case& c : cases) {
    const std::optional<int> semitone = PianoSemitone(c.key);
    ASSERT_EQ(semitone.has_value(), c.played.has_value()) << c.key;
    if (semitone) EXPECT_EQ(PianoKey(*semitone, c.octave), *c.played) << c.key << c.octave;
  }
  EXPECT_EQ(StepPianoOctave(3, 1), 4);
  EXPECT_EQ(StepPianoOctave(8, 1), 8);
  EXPECT_EQ(StepPianoOctave(-1, -1), -1);
}

// For D#4 sample 7 lies 140 cents above and sample 5 149 below, so the refusal names 7. A tuning
// of -20 lowers F4 by 20 cents, which brings sample 7 from 60 cents away to 40, within reach.
TEST(PianoKeys, ChooseTheSampleWithinHalfASemitoneOrNameTheRefusedNote) {
  const std::vector<PitchedSample> bank = {
      {3, Hz(60, 10)}, {5, Hz(62, -49)}, {7, Hz(64, 40)}, {9, Hz(60, -10)}};
  // The shipped bank's base: 148 Hz lies 13.7 cents above D3.
  const std::vector<PitchedSample> ownBase = {{2, 148}, {4, Hz(57, 55)}};
  struct Case {
    const char* what;
    std::vector<PitchedSample> samples;
    int key;
    double tuning;
    std::optional<int> sample;
    std::string refusal;
  } cases[] = {
      {"in tune", bank, 62, 0, 5, ""},
      {"equally near: the lower number", bank, 60, 0, 3, ""},
      {"nearest beyond 50 cents",
       bank,
       65,
       0,
       {},
       "No sample plays F4: the nearest, sample 7, lies -60 cents from it."},
      {"too far either way",
       bank,
       63,
       0,
       {},
       "No sample plays D#4: the nearest, sample 7, lies +140 cents from it."},
      {"a tuning brings it within reach", bank, 65, -20, 7, ""},
      {"off by the bank's own base",
       ownBase,
       57,
       0,
       {},
       "No sample plays A3: the nearest, sample 4, lies +55 cents from it."},
      {"the fitted tuning plays it", ownBase, 57, 14, 4, ""},
      {"unpitched bank", {}, 60, 0, {}, "No sample of the bank has a pitch to play C4."},
      {"above the highest key", bank, 128, 0, {}, "That key lies above G9, the highest note."},
  };
  for (const Case& c : cases) {
    const PianoChoice choice = ChooseForKey(c.samples, c.key, c.tuning);
    EXPECT_EQ(choice.sample, c.sample) << c.what;
    EXPECT_EQ(choice.refusal, c.refusal) << c.what;
  }
}

}  // namespace
}  // namespace tonvar
