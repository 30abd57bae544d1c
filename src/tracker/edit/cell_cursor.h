// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's place in the pattern view, and the choices the keys make there: where the
// cursor goes, which sample number the digits typed so far spell, which sample comes next.
#pragma once

#include <optional>

#include "tracker/song/song_data.h"

namespace tonvar {

// A channel block (0..3) and a row (0..63) of the pattern shown.
struct CellCursor {
  int block = 0;
  int row = 0;
  friend bool operator==(const CellCursor&, const CellCursor&) = default;
};

inline constexpr int kPageRows = 16;

enum class CursorMove {
  kPreviousRow,
  kNextRow,
  kPageBack,     // 16 rows back
  kPageForward,  // 16 rows on
  kFirstRow,
  kLastRow,
  kPreviousChannel,
  kNextChannel,
};

// Where move takes the cursor; it stops at the first and last row and channel.
CellCursor MoveCellCursor(CellCursor cursor, CursorMove move);

// The sample number that digit (0..9) makes when typed after typedSoFar into the same cell:
// it extends the number while that stays a sample number (0..47), else it starts a new one.
int TypeSampleDigit(std::optional<int> typedSoFar, int digit);

// The sample step (+1 or -1) away from current, staying within 0..47.
int StepSample(int current, int step);

}  // namespace tonvar
