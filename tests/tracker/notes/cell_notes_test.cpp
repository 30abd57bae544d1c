// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/notes/cell_notes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/errors.h"

namespace tonvar {
namespace {

// The frequency of a key moved by cents in standard pitch.
double Hz(int key, double cents = 0) {
  return 440 * std::exp2((key - 69 + cents / 100) / 12);
}

TEST(NoteTextsOfSamples, NameTheNoteEachSamplePlaysInTheTuning) {
  // Sample 6 has no pitch; 3 is an effect loop below C-1 and 5 lies above G9.
  const std::vector<PitchedSample> bank = {{1, Hz(61, 10)}, {2, Hz(69, 60)}, {3, 0.3},
                                           {4, Hz(11)},     {5, 13000},      {47, Hz(48, -49)}};
  struct Case {
    int sample;
    double tuning;
    const char* text;
  } cases[] = {
      {0, 0, ""},   {1, 0, "C#4"}, {2, 0, "A#4"}, {2, 20, "A4"},  {3, 0, "--"},   {4, 0, "B-1"},
      {5, 0, "--"}, {6, 0, "--"},  {47, 0, "C3"}, {47, 10, "B2"}, {1, 100, "C4"}, {1, -100, "D4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NoteTextsOfSamples(bank, c.tuning)[static_cast<size_t>(c.sample)], c.text)
        << "sample " << c.sample << " at " << c.tuning << " cents";
}

// The whole way from the bank's bits: "01" looped lasts 21 + 41 preview samples, 711.3 Hz, F5
// 32 cents sharp; a loop of one bit value has no pitch.
TEST(NoteTextsOfSamples, FollowTheLoopsOfABank) {
  SampleBank bank;
  bank[1] = {"0", 0};
  bank[2] = {"1101", 2};
  const std::vector<PitchedSample> pitched = PitchedSamples(bank, kPreviewTiming);
  for (auto [tuning, text] : {std::pair{0.0, "F5"}, {40.0, "F5"}, {-20.0, "F#5"}}) {
    const SampleNoteTexts texts = NoteTextsOfSamples(pitched, tuning);
    EXPECT_EQ(texts[2], text) << tuning;
    EXPECT_EQ(texts[1], kNoNoteMark);
  }
}

TEST(NoteTextsOfCells, GiveEachCellItsSamplesText) {
  SampleNoteTexts texts;
  texts[7] = "G2";
  texts[9] = "--";
  PatternStore patterns;
  patterns.Cell(3, 2, 0) = 7;
  patterns.Cell(3, 2, 5) = 9;
  patterns.Cell(3, 2, 63) = 7;
  patterns.Cell(3, 1, 1) = 7;  // another block
  patterns.Cell(2, 2, 2) = 7;  // another pattern
  const auto cells = NoteTextsOfCells(patterns, 3, 2, texts);
  for (int row = 0; row < kRowsPerPattern; ++row) {
    const char* expected = row == 0 || row == 63 ? "G2" : row == 5 ? "--" : "";
    EXPECT_EQ(cells[static_cast<size_t>(row)], expected) << row;
  }
  patterns.Cell(3, 2, 9) = 48;
  EXPECT_THROW(NoteTextsOfCells(patterns, 3, 2, texts), RangeError);
}

}  // namespace
}  // namespace tonvar
