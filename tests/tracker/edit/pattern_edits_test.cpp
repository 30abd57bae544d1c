// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern edits as calls on the song: what each changes, what it leaves, and that the
// cells it returns take it back.
#include "tracker/edit/pattern_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"

namespace tonvar {
namespace {

// Every cell of patterns 0..2 holds a value that tells where it is; block 4 included.
PatternStore Numbered() {
  PatternStore patterns;
  for (int p = 0; p < 3; ++p)
    for (int b = 0; b < kBlocksPerPattern; ++b)
      for (int r = 0; r < kRowsPerPattern; ++r)
        patterns.Cell(p, b, r) = static_cast<uint8_t>((p * 5 + b) * 7 + r);
  return patterns;
}

// The cells of pattern 1, block b, as a text of values joined by ',' for rows first..last.
std::string Rows(const PatternStore& patterns, int block, int first, int last) {
  std::string text;
  for (int r = first; r <= last; ++r) {
    if (r > first) text += ',';
    text += std::to_string(patterns.Cell(1, block, r));
  }
  return text;
}

struct PaintCase {
  const char* name;
  CellRun run;
  int value;
  int block;
  int first, last;     // the rows of pattern 1 to look at
  const char* expect;  // their values after the edit
};

class PaintCellsTable : public testing::TestWithParam<PaintCase> {};

TEST_P(PaintCellsTable, StoresTheValueIntoTheClampedRunOnly) {
  const PaintCase& c = GetParam();
  PatternStore patterns = Numbered();
  const PatternStore original = patterns;
  const PatternCells before = PaintCells(patterns, c.run, c.value);
  EXPECT_EQ(Rows(patterns, c.block, c.first, c.last), c.expect);
  EXPECT_EQ(before, PatternCellsOf(original, c.run.pattern));
  // Other blocks and patterns keep their cells; the returned cells take the edit back.
  for (int b = 0; b < kBlocksPerPattern; ++b) {
    if (b == c.run.block) continue;
    for (int r = 0; r < kRowsPerPattern; ++r)
      EXPECT_EQ(patterns.Cell(1, b, r), original.Cell(1, b, r));
  }
  EXPECT_EQ(PatternCellsOf(patterns, 0), PatternCellsOf(original, 0));
  RestorePatternCells(patterns, c.run.pattern, before);
  EXPECT_EQ(patterns.Bytes(), original.Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PaintCellsTable,
    testing::Values(PaintCase{"OneCell", {1, 2, 12, 12}, 7, 2, 11, 13, "60,7,62"},
                    PaintCase{"ARun", {1, 0, 3, 5}, 9, 0, 2, 6, "37,9,9,9,41"},
                    PaintCase{"BackwardsRun", {1, 0, 5, 3}, 9, 0, 2, 6, "37,9,9,9,41"},
                    PaintCase{"PastTheEndPaintsTheLastRow", {1, 3, 90, 90}, 4, 3, 62, 63, "118,4"},
                    PaintCase{"BeforeTheStartPaintsRowZero", {1, 1, -40, -1}, 4, 1, 0, 1, "4,43"},
                    PaintCase{"AcrossBothEnds", {1, 1, -5, 70}, 47, 1, 0, 2, "47,47,47"},
                    PaintCase{"EraseIsZero", {1, 3, 0, 0}, 0, 3, 0, 1, "0,57"}),
    [](const testing::TestParamInfo<PaintCase>& info) { return info.param.name; });

TEST(PatternEdits, EraseCellsPaintsZero) {
  PatternStore patterns = Numbered();
  EraseCells(patterns, {1, 2, 4, 6});
  EXPECT_EQ(Rows(patterns, 2, 3, 7), "52,0,0,0,56");
}

struct RefusedCase {
  const char* name;
  std::function<void(PatternStore&, PatternClipboard&)> edit;
};

class RefusedEdits : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedEdits, RaiseARangeErrorAndChangeNothing) {
  PatternStore patterns = Numbered();
  PatternClipboard clipboard{};
  clipboard.fill(3);
  const PatternStore original = patterns;
  const PatternClipboard originalClipboard = clipboard;
  EXPECT_THROW(GetParam().edit(patterns, clipboard), RangeError);
  EXPECT_EQ(patterns.Bytes(), original.Bytes());
  EXPECT_EQ(clipboard, originalClipboard);
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, RefusedEdits,
    testing::Values(
        RefusedCase{"PaintBlockFour",
                    [](auto& p, auto&) {
                      PaintCells(p, {1, 4, 0, 0}, 1);
                    }},
        RefusedCase{"PaintNegativeBlock",
                    [](auto& p, auto&) {
                      PaintCells(p, {1, -1, 0, 0}, 1);
                    }},
        RefusedCase{"PaintValueAboveAByte",
                    [](auto& p, auto&) {
                      PaintCells(p, {1, 0, 0, 0}, 256);
                    }},
        RefusedCase{"PaintNegativeValue",
                    [](auto& p, auto&) {
                      PaintCells(p, {1, 0, 0, 0}, -1);
                    }},
        RefusedCase{"PaintPattern101",
                    [](auto& p, auto&) {
                      PaintCells(p, {101, 0, 0, 0}, 1);
                    }},
        RefusedCase{"CopyChannelFour", [](auto& p, auto& c) { CopyChannel(p, c, 1, 4); }},
        RefusedCase{"PasteChannelFour", [](auto& p, auto& c) { PasteChannel(p, c, 1, 4); }},
        RefusedCase{"CopyPatternMinusOne", [](auto& p, auto& c) { CopyPattern(p, c, -1); }},
        RefusedCase{"PastePattern101", [](auto& p, auto& c) { PastePattern(p, c, 101); }},
        RefusedCase{"ClearPattern101", [](auto& p, auto&) { ClearPattern(p, 101); }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A sequence of clipboard steps on pattern 1 (source) and pattern 2 (target), and what
// pattern 2's four blocks hold after it: the first row of each block, and block 4.
struct ClipboardCase {
  const char* name;
  std::function<void(PatternStore&, PatternClipboard&)> steps;
  std::vector<int> firstRows;  // Cell(2, b, 0) for b = 0..3
};

class ClipboardSteps : public testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardSteps, LeaveTheTargetAsCopiedPasted) {
  PatternStore patterns = Numbered();
  const PatternStore original = patterns;
  PatternClipboard clipboard{};
  GetParam().steps(patterns, clipboard);
  std::vector<int> firstRows;
  for (int b = 0; b < kChannelCount; ++b) firstRows.push_back(patterns.Cell(2, b, 0));
  EXPECT_EQ(firstRows, GetParam().firstRows);
  for (int r = 0; r < kRowsPerPattern; ++r) {
    EXPECT_EQ(patterns.Cell(2, 4, r), original.Cell(2, 4, r)) << "block 4 stays";
    EXPECT_EQ(patterns.Cell(2, 3, r) - patterns.Cell(2, 3, 0), firstRows[3] == 0 ? 0 : r)
        << "whole blocks move";
  }
  EXPECT_EQ(PatternCellsOf(patterns, 1), PatternCellsOf(original, 1)) << "the source stays";
}

// Pattern 1 block b row 0 holds (5 + b) * 7; pattern 2 block b row 0 holds (10 + b) * 7.
INSTANTIATE_TEST_SUITE_P(
    Steps, ClipboardSteps,
    testing::Values(ClipboardCase{"CopyAndPasteAChannel",
                                  [](auto& p, auto& c) {
                                    CopyChannel(p, c, 1, 1);
                                    PasteChannel(p, c, 2, 3);
                                  },
                                  {70, 77, 84, 42}},
                    ClipboardCase{"CopyChannelTwoThenPastePattern",
                                  [](auto& p, auto& c) {
                                    CopyChannel(p, c, 1, 1);
                                    PastePattern(p, c, 2);
                                  },
                                  {42, 0, 0, 0}},
                    ClipboardCase{"CopyPatternThenPasteChannelThree",
                                  [](auto& p, auto& c) {
                                    CopyPattern(p, c, 1);
                                    PasteChannel(p, c, 2, 2);
                                  },
                                  {70, 77, 35, 91}},
                    ClipboardCase{"CopyAndPasteAPattern",
                                  [](auto& p, auto& c) {
                                    CopyPattern(p, c, 1);
                                    PastePattern(p, c, 2);
                                  },
                                  {35, 42, 49, 56}},
                    ClipboardCase{"CopyChannelKeepsTheRestOfAPattern",
                                  [](auto& p, auto& c) {
                                    CopyPattern(p, c, 0);
                                    CopyChannel(p, c, 1, 3);
                                    PastePattern(p, c, 2);
                                  },
                                  {56, 7, 14, 21}},
                    ClipboardCase{
                        "Clear", [](auto& p, auto&) { ClearPattern(p, 2); }, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<ClipboardCase>& info) { return info.param.name; });

TEST(PatternEdits, EachChangingEditReturnsThePatternAsItWas) {
  PatternClipboard clipboard{};
  clipboard.fill(9);
  const std::function<PatternCells(PatternStore&)> edits[] = {
      [&](PatternStore& p) { return PasteChannel(p, clipboard, 2, 1); },
      [&](PatternStore& p) { return PastePattern(p, clipboard, 2); },
      [&](PatternStore& p) { return ClearPattern(p, 2); },
  };
  for (const auto& edit : edits) {
    PatternStore patterns = Numbered();
    const PatternStore original = patterns;
    const PatternCells before = edit(patterns);
    EXPECT_NE(patterns.Bytes(), original.Bytes());
    RestorePatternCells(patterns, 2, before);
    EXPECT_EQ(patterns.Bytes(), original.Bytes());
  }
}

// A drag from row 0 to row 30 whose pointer was seen only at the two ends paints all 31 cells,
// and so does one back the other way.
TEST(PatternEdits, AStrokePaintsEveryCellBetweenThePointersPositions) {
  struct Drag {
    std::vector<int> rowsSeen;
    const char* painted;  // rows of pattern 1, block 0, that hold 47
  };
  const Drag drags[] = {
      {{0, 30}, "0-30"},
      {{30, 5}, "5-30"},
      {{10, 12, 11}, "10-12"},
      {{63}, "63-63"},
  };
  for (const Drag& drag : drags) {
    PatternStore patterns;
    std::optional<int> last;
    for (int row : drag.rowsSeen) {
      PaintCells(patterns, StrokeRun(1, 0, last, row), 47);
      last = row;
    }
    std::string painted;
    for (int r = 0; r < kRowsPerPattern; ++r) {
      const bool here = patterns.Cell(1, 0, r) == 47;
      if (here && (r == 0 || patterns.Cell(1, 0, r - 1) != 47))
        painted.append(painted.empty() ? "" : ",").append(std::to_string(r)).append("-");
      if (here && (r == kRowsPerPattern - 1 || patterns.Cell(1, 0, r + 1) != 47))
        painted += std::to_string(r);
    }
    EXPECT_EQ(painted, drag.painted);
  }
}

}  // namespace
}  // namespace tonvar
