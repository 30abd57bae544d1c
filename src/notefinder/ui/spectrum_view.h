// The picture of one analysis entry: its spectrum as lime columns over a baseline, scaled to
// the entry's strongest peak, and a small red mark under the baseline at a note's frequency.
#pragma once

#include <cstdint>

#include "notefinder/analysis/analysis_database.h"

class QImage;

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

// Blackens the view, then draws entry (1..kEntryCount) with the marker at markerX. The full
// scale is the amplitude of the entry's first peak: a value equal to it reaches row 0. A full
// scale of 0 fails with "Floating point division by zero" once the view is black.
void DrawSpectrum(QImage& view, const AnalysisDatabase& db, int entry, int32_t markerX);

}  // namespace tonvar::notefinder
