// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/edit/cell_cursor.h"

#include <algorithm>

namespace tonvar {

// Turns keyboard input into cursor positions and sample numbers. The functions keep no state: the
// caller passes in the current cursor, number or digits and stores what comes back.
CellCursor MoveCellCursor(CellCursor cursor, CursorMove move) {
  int block = cursor.block, row = cursor.row;
  switch (move) {
    case CursorMove::kPreviousRow:
      --row;
      break;
    case CursorMove::kNextRow:
      ++row;
      break;
    case CursorMove::kPageBack:
      row -= kPageRows;
      break;
    case CursorMove::kPageForward:
      row += kPageRows;
      break;
    case CursorMove::kFirstRow:
      row = 0;
      break;
    case CursorMove::kLastRow:
      row = kRowsPerPattern - 1;
      break;
    case CursorMove::kPreviousChannel:
      --block;
      break;
    case CursorMove::kNextChannel:
      ++block;
      break;
  }
  // The moves above may overshoot; this one clamp covers them all. Page back from row 5 gives -11,
  // which becomes row 0.
  return {std::clamp(block, 0, kChannelCount - 1), std::clamp(row, 0, kRowsPerPattern - 1)};
}

int TypeSampleDigit(std::optional<int> typedSoFar, int digit) {
  if (typedSoFar) {
    const int longer = *typedSoFar * 10 + digit;
    // After 4, typing 7 gives 47; typing 5 next would give 475, so the number restarts at 5.
    if (longer < kSampleCount) return longer;
  }
  return digit;
}

int StepSample(int current, int step) {
  return std::clamp(current + step, 0, kSampleCount - 1);
}

}  // namespace tonvar
