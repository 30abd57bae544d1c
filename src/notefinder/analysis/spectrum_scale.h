// SPDX-License-Identifier: GPL-3.0-or-later
// Where the spectrum picture of an analysis entry reaches: the view's geometry, the row each
// column's line ends at, scaled to the entry's strongest peak, and the note marker's column.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "notefinder/analysis/analysis_database.h"

namespace tonvar::notefinder {

constexpr int kViewWidth = 512;
constexpr int kViewHeight = 136;
constexpr int kBaseline = 128;
// Column x shows spectrum values 2x and 2x + 1, so a frequency f stands at column f / 2.
constexpr int kValuesPerColumn = kSpectrumSize / kViewWidth;

// Nearest whole number, halves to the even neighbour. Not a finite number, or beyond 64 bits:
// "Invalid floating point operation"; beyond 32 bits: "Range check error".
int32_t RoundToInt32(long double value);

// The column of the note marker for a note frequency.
int32_t MarkerColumn(long double frequency);

// Per column, the row its line from the baseline reaches (that row itself left out): the
// larger of the column's two values, where the amplitude of the entry's first peak reaches
// row 0. Rows outside the view are not cut here. A full scale of 0 fails with "Floating
// point division by zero".
using ColumnEnds = std::array<int32_t, kViewWidth>;
ColumnEnds SpectrumColumnEnds(const AnalysisDatabase& db, int entry);

// A mark of the frequency scale drawn along the spectrum: every 100 Hz, numbered every 200.
struct ScaleTick {
  int hz;
  int32_t column;
  bool numbered;
};
std::vector<ScaleTick> FrequencyTicks();

}  // namespace tonvar::notefinder
