// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keys move the cell cursor, and what the digits and +/- choose.
#include "tracker/edit/cell_cursor.h"

#include <gtest/gtest.h>

namespace tonvar {
namespace {

struct MoveCase {
  CellCursor from;
  CursorMove move;
  CellCursor to;
};

TEST(MoveCellCursor, MovesByRowsPagesAndChannelsAndStopsAtTheEdges) {
  using enum CursorMove;
  const MoveCase cases[] = {
      {{1, 10}, kNextRow, {1, 11}},       {{1, 10}, kPreviousRow, {1, 9}},
      {{1, 63}, kNextRow, {1, 63}},       {{1, 0}, kPreviousRow, {1, 0}},
      {{2, 10}, kPageForward, {2, 26}},   {{2, 20}, kPageBack, {2, 4}},
      {{2, 50}, kPageForward, {2, 63}},   {{2, 15}, kPageBack, {2, 0}},
      {{2, 48}, kPageForward, {2, 63}},   {{3, 37}, kFirstRow, {3, 0}},
      {{0, 37}, kLastRow, {0, 63}},       {{0, 5}, kNextChannel, {1, 5}},
      {{3, 5}, kNextChannel, {3, 5}},     {{2, 5}, kPreviousChannel, {1, 5}},
      {{0, 5}, kPreviousChannel, {0, 5}},
  };
  for (const MoveCase& c : cases) {
    const CellCursor to = MoveCellCursor(c.from, c.move);
    EXPECT_EQ(to, c.to) << "from " << c.from.block << "/" << c.from.row << " by "
                        << static_cast<int>(c.move) << " to " << to.block << "/" << to.row;
  }
}

TEST(TypeSampleDigit, ExtendsTheNumberWhileItNamesASample) {
  const struct {
    std::optional<int> before;
    int digit;
    int after;
  } cases[] = {
      {std::nullopt, 7, 7},
      {1, 2, 12},
      {4, 7, 47},
      {4, 8, 8},
      {12, 3, 3},
      {0, 5, 5},
      {0, 0, 0},
      {3, 0, 30},
      {5, 0, 0},
      {std::nullopt, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeSampleDigit(c.before, c.digit), c.after)
        << c.before.value_or(-1) << " then " << c.digit;
}

TEST(StepSample, StaysAmongTheSamples) {
  EXPECT_EQ(StepSample(5, +1), 6);
  EXPECT_EQ(StepSample(5, -1), 4);
  EXPECT_EQ(StepSample(47, +1), 47);
  EXPECT_EQ(StepSample(0, -1), 0);
}

}  // namespace
}  // namespace tonvar
