// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks of cells: copy, cut, paste clipped at the pattern's end, clear and transpose, each
// over a table of blocks, and the scale that transposing follows.
#include "tracker/edit/block_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/errors.h"

namespace tonvar {
namespace {

// Pattern 1, block b, row r holds 35 + 7b + r; block 4 too. Pattern 2 is empty.
PatternStore Numbered() {
  PatternStore patterns;
  for (int b = 0; b < kBlocksPerPattern; ++b)
    for (int r = 0; r < kRowsPerPattern; ++r)
      patterns.Cell(1, b, r) = static_cast<uint8_t>(35 + 7 * b + r);
  return patterns;
}

// "block:row=value" for every cell of blocks 0..4 of pattern whose value passes keep.
std::string CellsWhere(const PatternStore& patterns, int pattern,
                       const std::function<bool(int)>& keep) {
  std::string text;
  for (int b = 0; b < kBlocksPerPattern; ++b)
    for (int r = 0; r < kRowsPerPattern; ++r) {
      const int value = patterns.Cell(pattern, b, r);
      if (!keep(value)) continue;
      if (!text.empty()) text += ',';
      text += std::to_string(b) + ':' + std::to_string(r) + '=' + std::to_string(value);
    }
  return text;
}

std::string Filled(const PatternStore& patterns, int pattern) {
  return CellsWhere(patterns, pattern, [](int value) { return value != 0; });
}

std::string Emptied(const PatternStore& patterns, int pattern) {
  return CellsWhere(patterns, pattern, [](int value) { return value == 0; });
}

TEST(BlockEdits, BlockBetweenTakesTheCornersInEitherOrder) {
  const CellBlock expected{1, 3, 5, 20};
  EXPECT_EQ(BlockBetween({1, 5}, {3, 20}), expected);
  EXPECT_EQ(BlockBetween({3, 20}, {1, 5}), expected);
  EXPECT_EQ(BlockBetween({3, 5}, {1, 20}), expected);
  EXPECT_EQ(BlockBetween({2, 7}, {2, 7}), (CellBlock{2, 2, 7, 7}));
}

struct PasteCase {
  const char* name;
  CellBlock copied;  // from pattern 1
  CellCursor at;     // into the empty pattern 2
  const char* expect;
};

class PasteTable : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteTable, PutsTheCopiedCellsAtTheCursorClippedAtTheEnd) {
  const PasteCase& c = GetParam();
  PatternStore patterns = Numbered();
  const PatternStore original = patterns;
  const BlockClip clip = CopyBlock(patterns, 1, c.copied);
  EXPECT_EQ(clip.blocks * clip.rows, c.copied.Blocks() * c.copied.Rows());
  const PatternCells before = PasteBlock(patterns, 2, clip, c.at);
  EXPECT_EQ(Filled(patterns, 2), c.expect);
  EXPECT_EQ(PatternCellsOf(patterns, 1), PatternCellsOf(original, 1)) << "copying changes nothing";
  RestorePatternCells(patterns, 2, before);
  EXPECT_EQ(patterns.Bytes(), original.Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PasteTable,
    testing::Values(PasteCase{"OneCell", {2, 2, 9, 9}, {0, 0}, "0:0=58"},
                    PasteCase{
                        "TwoByTwoInside", {0, 1, 3, 4}, {2, 20}, "2:20=38,2:21=39,3:20=45,3:21=46"},
                    PasteCase{"ClippedAtTheLastRow", {0, 0, 10, 12}, {1, 62}, "1:62=45,1:63=46"},
                    PasteCase{"ClippedAtTheLastChannel", {0, 3, 5, 5}, {2, 0}, "2:0=40,3:0=47"},
                    PasteCase{"ClippedInBothAtTheCorner", {1, 2, 10, 11}, {3, 63}, "3:63=52"},
                    PasteCase{"AWholeChannelFromRowZero", {3, 3, 0, 63}, {0, 63}, "0:63=56"}),
    [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

struct ClearCase {
  const char* name;
  CellBlock block;
  const char* emptied;  // the cells of pattern 1 that are 0 afterwards
};

class ClearAndCutTable : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearAndCutTable, EmptyExactlyTheBlock) {
  const ClearCase& c = GetParam();
  PatternStore cleared = Numbered();
  const PatternStore original = cleared;
  const PatternCells before = ClearBlock(cleared, 1, c.block);
  EXPECT_EQ(Emptied(cleared, 1), c.emptied);
  EXPECT_EQ(before, PatternCellsOf(original, 1));

  // A cut is a copy and a clear: the clip holds what the block held.
  PatternStore cut = original;
  BlockClip clip;
  const PatternCells cutBefore = CutBlock(cut, 1, c.block, clip);
  EXPECT_EQ(cut.Bytes(), cleared.Bytes());
  EXPECT_EQ(clip, CopyBlock(original, 1, c.block));
  RestorePatternCells(cut, 1, cutBefore);
  EXPECT_EQ(cut.Bytes(), original.Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ClearAndCutTable,
    testing::Values(ClearCase{"OneCell", {3, 3, 63, 63}, "3:63=0"},
                    ClearCase{"TwoByTwo", {1, 2, 5, 6}, "1:5=0,1:6=0,2:5=0,2:6=0"},
                    ClearCase{"AcrossAllChannels", {0, 3, 0, 0}, "0:0=0,1:0=0,2:0=0,3:0=0"}),
    [](const testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

TEST(BlockEdits, RefuseBlocksOutsideThePatternAndChangeNothing) {
  const std::function<void(PatternStore&)> edits[] = {
      [](PatternStore& p) {
        ClearBlock(p, 1, {0, 4, 0, 0});
      },  // block 4 is not edited
      [](PatternStore& p) {
        ClearBlock(p, 1, {-1, 0, 0, 0});
      },
      [](PatternStore& p) {
        ClearBlock(p, 1, {0, 0, 0, 64});
      },
      [](PatternStore& p) {
        ClearBlock(p, 1, {2, 1, 0, 0});
      },  // corners not in order
      [](PatternStore& p) {
        CopyBlock(p, 1, {0, 0, -1, 3});
      },
      [](PatternStore& p) {
        ClearBlock(p, 101, {0, 0, 0, 0});
      },
      [](PatternStore& p) {
        PasteBlock(p, 1, BlockClip{1, 1, {9}}, {4, 0});
      },
      [](PatternStore& p) {
        PasteBlock(p, 1, BlockClip{1, 1, {9}}, {0, 64});
      },
  };
  for (const auto& edit : edits) {
    PatternStore patterns = Numbered();
    const PatternStore original = patterns;
    EXPECT_THROW(edit(patterns), RangeError);
    EXPECT_EQ(patterns.Bytes(), original.Bytes());
  }
}

TEST(BlockEdits, PastingNothingCopiedChangesNothing) {
  PatternStore patterns = Numbered();
  const PatternStore original = patterns;
  PasteBlock(patterns, 1, BlockClip{}, {0, 0});
  EXPECT_EQ(patterns.Bytes(), original.Bytes());
}

// Pitches by sample: 2 and 5 share the lowest, 3 and 7 have none, sample 0 is the empty cell
// whatever its loop sounds like.
SampleScale TestScale() {
  std::array<std::optional<double>, kSampleCount> hz{};
  hz[0] = 150.0;
  hz[1] = 200.0;
  hz[2] = 100.0;
  hz[4] = 300.0;
  hz[5] = 100.0;
  hz[6] = 400.0;
  return SampleScale(hz);
}

struct StepCase {
  int sample;
  int steps;
  int expect;
};

TEST(SampleScale, StepsByPitchNotByNumber) {
  const SampleScale scale = TestScale();
  const StepCase cases[] = {
      {2, +1, 1}, {1, +1, 4}, {4, +1, 6},
      {1, -1, 2}, {1, +2, 6}, {5, +1, 1},  // the same pitch as 2
      {4, -2, 2},                          // a tie stands for its pitch by its lowest number
      {6, +1, 6}, {2, -1, 2},              // past either end: stays
      {3, +1, 3}, {7, -1, 7},              // without a pitch: stays
      {0, +1, 0}, {0, -1, 0},              // the empty cell stays empty
  };
  for (const StepCase& c : cases)
    EXPECT_EQ(scale.Step(c.sample, c.steps), c.expect)
        << "sample " << c.sample << " by " << c.steps;
}

TEST(BlockEdits, TransposeMovesTheBlockOnlyAndCanBeTakenBack) {
  PatternStore patterns;
  const uint8_t row[] = {2, 1, 3, 0, 6, 5};
  for (int b = 0; b < kChannelCount; ++b)
    for (int r = 0; r < 6; ++r) patterns.Cell(4, b, r) = row[r];
  const PatternStore original = patterns;
  const PatternCells before = TransposeBlock(patterns, 4, {1, 2, 0, 4}, TestScale(), +1);
  for (int b = 0; b < kChannelCount; ++b) {
    std::string cells;
    for (int r = 0; r < 6; ++r) cells += std::to_string(patterns.Cell(4, b, r)) + ' ';
    EXPECT_EQ(cells, b == 1 || b == 2 ? "1 4 3 0 6 5 " : "2 1 3 0 6 5 ") << "block " << b;
  }
  RestorePatternCells(patterns, 4, before);
  EXPECT_EQ(patterns.Bytes(), original.Bytes());
}

}  // namespace
}  // namespace tonvar
