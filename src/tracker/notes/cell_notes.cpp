// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/notes/cell_notes.h"

#include "common/errors.h"
#include "pulse/loop_pitch.h"

namespace tonvar {

// Turns pitched samples into one text per sample number, then looks those texts up for the cells
// of a pattern block. NoteTextsOfSamples is run first, and its table serves any number of
// NoteTextsOfCells calls. Samples without a pitch, or with a key outside 0..127, keep kNoNoteMark;
// entry 0 is never written.
SampleNoteTexts NoteTextsOfSamples(std::span<const PitchedSample> samples, double tuningCents) {
  SampleNoteTexts texts;
  for (size_t sample = 1; sample < texts.size(); ++sample) texts[sample] = kNoNoteMark;
  for (const PitchedSample& pitched : samples) {
    if (pitched.sample < 1 || pitched.sample >= kSampleCount) throw RangeError();
    const TunedNote note = NoteOfHz(pitched.hz, tuningCents);
    if (note.key >= kLowestKey && note.key <= kHighestKey)
      texts[static_cast<size_t>(pitched.sample)] = note.Name();
  }
  return texts;
}

std::array<std::string, kRowsPerPattern> NoteTextsOfCells(const PatternStore& patterns, int pattern,
                                                          int block, const SampleNoteTexts& texts) {
  std::array<std::string, kRowsPerPattern> cells;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    const int sample = patterns.Cell(pattern, block, row);
    // Checked before the number is used as an index into texts.
    if (sample < 0 || sample >= kSampleCount) throw RangeError();
    cells[static_cast<size_t>(row)] = texts[static_cast<size_t>(sample)];
  }
  return cells;
}

}  // namespace tonvar
