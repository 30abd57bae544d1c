// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/notes/piano_keys.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "pulse/loop_pitch.h"

namespace tonvar {

namespace {

// A character's index in its row is its semitone: 's' at 1 is C sharp, 'm' at 11 is B. Reordering
// either string changes the notes.
constexpr std::string_view kLowerRow = "zsxdcvgbhnjm";
constexpr std::string_view kUpperRow = "q2w3er5t6y7u";

// std::to_string writes the minus sign itself, so only the plus is added. The sign is chosen after
// rounding: -0.4 becomes "+0", never "-0".
std::string SignedCents(double cents) {
  const long rounded = std::lround(cents);
  return (rounded < 0 ? "" : "+") + std::to_string(rounded);
}

}  // namespace

std::optional<int> PianoSemitone(char key) {
  if (const size_t at = kLowerRow.find(key); at != std::string_view::npos)
    return static_cast<int>(at);
  if (const size_t at = kUpperRow.find(key); at != std::string_view::npos)
    return 12 + static_cast<int>(at);
  return std::nullopt;
}

int StepPianoOctave(int octave, int steps) {
  return std::clamp(octave + steps, kLowestPianoOctave, kHighestPianoOctave);
}

// Exactly one of sample and refusal is filled in on return. The range check comes first because
// the layout reaches past the top: 'u' at octave 8 is 12 * 9 + 23 = 131, while G9 is 127.
PianoChoice ChooseForKey(std::span<const PitchedSample> samples, int key, double tuningCents) {
  if (key < kLowestKey || key > kHighestKey)
    return {std::nullopt, "That key lies above G9, the highest note."};
  const std::string note = KeyName(key);
  const std::optional<SampleChoice> choice = NearestSample(samples, key, tuningCents);
  if (!choice) return {std::nullopt, "No sample of the bank has a pitch to play " + note + "."};
  if (!choice->InTune())
    return {std::nullopt, "No sample plays " + note + ": the nearest, sample " +
                              std::to_string(choice->sample) + ", lies " +
                              SignedCents(choice->cents) + " cents from it."};
  return {choice->sample, {}};
}

}  // namespace tonvar
