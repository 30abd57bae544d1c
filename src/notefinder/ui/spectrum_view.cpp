// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/ui/spectrum_view.h"

#include <QColor>
#include <QImage>
#include <algorithm>

namespace tonvar::notefinder {

namespace {

// Draws one entry from scratch: black fill, a green line per column from the baseline towards its
// row from SpectrumColumnEnds, then the red marker over them. Plot drops pixels outside the image,
// so the marker may lie partly or wholly beyond it.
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
  // A y of 125 paints rows 128 to 126; the clamp to -1 ends the loop at row 0.
  if (y < kBaseline) {
    for (int row = kBaseline; row > std::max(y, -1); --row) Plot(view, x, row, colour);
  } else {
    // A y equal to the baseline gives 127, so nothing is painted.
    const int last = std::min(y - 1, view.height() - 1);
    for (int row = kBaseline; row <= last; ++row) Plot(view, x, row, colour);
  }
}

}  // namespace

void DrawSpectrum(QImage& view, const AnalysisDatabase& db, int entry, int32_t markerX) {
  view.fill(QColor(kBackground));
  const ColumnEnds ends = SpectrumColumnEnds(db, entry);
  for (int x = 0; x < kViewWidth; ++x)
    DrawColumn(view, x, ends[static_cast<size_t>(x)], kSpectrumPen);

  // A three-pixel-wide, two-row outline with nothing inside.
  for (int64_t x = int64_t{markerX} - 1; x <= int64_t{markerX} + 1; ++x) {
    // The 64-bit x keeps markerX plus or minus 1 from overflowing.
    for (int y = kMarkerTop; y <= kMarkerBottom; ++y) Plot(view, x, y, kMarkerPen);
  }
}

}  // namespace tonvar::notefinder
