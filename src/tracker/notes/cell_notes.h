// SPDX-License-Identifier: GPL-3.0-or-later
// What the pattern view's cells say in notes: the note each sample plays in the bank's tuning,
// so that a pattern reads as a melody rather than as sample numbers.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "tracker/notes/bank_notes.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// A sample that sounds but plays no note: its loop has no pitch, or one outside C-1..G9.
inline constexpr std::string_view kNoNoteMark = "--";

// One text per sample number: "" for sample 0, the empty cell; the name of the key nearest to
// the sample's loop in the tuning ("C#4", "B-1"); kNoNoteMark for a sample without a note.
using SampleNoteTexts = std::array<std::string, kSampleCount>;
SampleNoteTexts NoteTextsOfSamples(std::span<const PitchedSample> samples, double tuningCents);

// The texts of the 64 cells of a block of a pattern. A cell outside the bank is a range error.
std::array<std::string, kRowsPerPattern> NoteTextsOfCells(const PatternStore& patterns, int pattern,
                                                          int block, const SampleNoteTexts& texts);

}  // namespace tonvar
