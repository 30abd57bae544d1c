#include "notefinder/ui/spectrum_view.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "common/errors.h"

namespace tonvar::notefinder {

namespace {

const QRgb kBackground = qRgb(0, 0, 0);
const QRgb kSpectrumPen = qRgb(0, 255, 0);
const QRgb kMarkerPen = qRgb(255, 0, 0);
constexpr int kMarkerTop = 130;
constexpr int kMarkerBottom = 131;

void Plot(QImage& view, int64_t x, int64_t y, QRgb colour) {
  if (x >= 0 && y >= 0 && x < view.width() && y < view.height())
    view.setPixel(static_cast<int>(x), static_cast<int>(y), colour);
}

// A line from the baseline towards row y, y itself left out.
void DrawColumn(QImage& view, int x, int32_t y, QRgb colour) {
  if (y < kBaseline) {
    for (int row = kBaseline; row > std::max(y, -1); --row) Plot(view, x, row, colour);
  } else {
    const int last = std::min(y - 1, view.height() - 1);
    for (int row = kBaseline; row <= last; ++row) Plot(view, x, row, colour);
  }
}

}  // namespace

int32_t RoundToInt32(long double value) {
  // The default rounding mode is to nearest with halves to even.
  if (!std::isfinite(value)) throw InvalidFloatOperation();
  const long double rounded = std::nearbyint(value);
  if (std::fabs(rounded) >= 0x1p63L) throw InvalidFloatOperation();
  if (rounded < INT32_MIN || rounded > INT32_MAX) throw RangeError();
  return static_cast<int32_t>(rounded);
}

int32_t MarkerColumn(long double frequency) {
  return RoundToInt32(frequency / kValuesPerColumn);
}

void DrawSpectrum(QImage& view, const AnalysisDatabase& db, int entry, int32_t markerX) {
  const AnalysisRec& rec = db.Analysis(entry);
  const Spectrum& values = db.SpectrumOf(entry);
  view.fill(QColor(kBackground));

  const long double fullScale = rec.Peaks[0].Amp;
  if (fullScale == 0) throw FloatDivisionByZero();
  // Divided first, then multiplied, as the rows were always computed.
  const long double perUnit = kBaseline / fullScale;
  for (int x = 0; x < kViewWidth; ++x) {
    const double a = values[static_cast<size_t>(kValuesPerColumn * x)];
    const double b = values[static_cast<size_t>(kValuesPerColumn * x + 1)];
    const double v = a > b ? a : b;
    DrawColumn(view, x, RoundToInt32(kBaseline - perUnit * v), kSpectrumPen);
  }

  // A three-pixel-wide, two-row outline with nothing inside.
  for (int64_t x = int64_t{markerX} - 1; x <= int64_t{markerX} + 1; ++x) {
    for (int y = kMarkerTop; y <= kMarkerBottom; ++y) Plot(view, x, y, kMarkerPen);
  }
}

}  // namespace tonvar::notefinder
