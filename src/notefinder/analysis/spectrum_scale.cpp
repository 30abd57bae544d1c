// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/spectrum_scale.h"

#include <cmath>

#include "common/errors.h"

namespace tonvar::notefinder {

// Maps frequencies to columns and amplitudes to rows of the spectrum view. Both go through
// RoundToInt32, which throws for a value that is not finite or does not fit. Rows are scaled to
// the entry's first peak, so an entry whose first peak is zero throws.
int32_t RoundToInt32(long double value) {
  // The default rounding mode is to nearest with halves to even.
  if (!std::isfinite(value)) throw InvalidFloatOperation();
  const long double rounded = std::nearbyint(value);
  // Two errors by size: 1e19 is an invalid operation, while 3e9 fits 64 bits but not 32 and is a
  // range error.
  if (std::fabs(rounded) >= 0x1p63L) throw InvalidFloatOperation();
  if (rounded < INT32_MIN || rounded > INT32_MAX) throw RangeError();
  return static_cast<int32_t>(rounded);
}

int32_t MarkerColumn(long double frequency) {
  return RoundToInt32(frequency / kValuesPerColumn);
}

ColumnEnds SpectrumColumnEnds(const AnalysisDatabase& db, int entry) {
  const long double fullScale = db.Analysis(entry).Peaks[0].Amp;
  const Spectrum& values = db.SpectrumOf(entry);
  if (fullScale == 0) throw FloatDivisionByZero();
  // Divided first, then multiplied, as the rows were always computed.
  const long double perUnit = kBaseline / fullScale;
  ColumnEnds ends{};
  for (int x = 0; x < kViewWidth; ++x) {
    const double a = values[static_cast<size_t>(kValuesPerColumn * x)];
    const double b = values[static_cast<size_t>(kValuesPerColumn * x + 1)];
    const double v = a > b ? a : b;
    // Louder means a smaller row: silence stays at kBaseline, and a value equal to the first peak
    // reaches row 0.
    ends[static_cast<size_t>(x)] = RoundToInt32(kBaseline - perUnit * v);
  }
  return ends;
}

std::vector<ScaleTick> FrequencyTicks() {
  std::vector<ScaleTick> ticks;
  for (int hz = 0; hz < kSpectrumSize; hz += 100)
    ticks.push_back({hz, MarkerColumn(hz), hz % 200 == 0});
  return ticks;
}

}  // namespace tonvar::notefinder
