// SPDX-License-Identifier: GPL-3.0-or-later
// Notes from the letter keys: the lower row Z S X D C V G B H N J M is one octave from C, the
// upper row Q 2 W 3 E R 5 T 6 Y 7 U the next; each key plays the bank's sample nearest to its
// note, or is refused when none lies within half a semitone.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tracker/notes/bank_notes.h"

namespace tonvar {

// The octave of the lower row: Z plays C3 (key 48), Q plays C4 (key 60).
constexpr int kDefaultPianoOctave = 3;
// From C-1 (key 0) to C8, so that the lower row's C stays a key.
constexpr int kLowestPianoOctave = -1;
constexpr int kHighestPianoOctave = 8;

// Semitones from the lower row's C for a key's character (lower case letters, digits);
// none for a character outside the layout.
std::optional<int> PianoSemitone(char key);

// The key (MIDI count) that semitone plays with the lower row at octave.
constexpr int PianoKey(int semitone, int octave) {
  return 12 * (octave + 1) + semitone;
}

// The octave moved by steps and kept within the lowest and highest.
int StepPianoOctave(int octave, int steps);

// What a key of the layout enters: a sample, or the refusal that names the note.
struct PianoChoice {
  std::optional<int> sample;
  std::string refusal;
};
// The sample that plays key in the tuning, when one lies within 50 cents of it.
PianoChoice ChooseForKey(std::span<const PitchedSample> samples, int key, double tuningCents);

}  // namespace tonvar
