#include "tracker/ui/pattern_view.h"

#include "common/errors.h"

namespace tonvar::tracker {

namespace {

constexpr int kSquare = 9;

void FillSquare(QImage& image, int cell, Rgb colour) {
  const QRgb pixel = qRgb(colour.r, colour.g, colour.b);
  const int left = cell * kCellPitch + 1;
  for (int y = 1; y <= kSquare; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + left, line + left + kSquare, pixel);
  }
}

}  // namespace

Rgb SampleColour(int sample) {
  if (sample < 0 || sample >= kSampleCount) throw RangeError();
  return SampleColours[static_cast<size_t>(sample)];
}

void DrawChannelStrip(QImage& strip, const PatternStore& patterns, int pattern, int block) {
  Q_ASSERT(strip.width() >= kStripWidth && strip.height() >= kStripHeight && strip.depth() == 32);
  strip.fill(Qt::black);
  for (int row = 0; row < kRowsPerPattern; ++row) {
    FillSquare(strip, row, SampleColour(patterns.Cell(pattern, block, row)));
    if (row % 4 == 0) strip.setPixel(row * kCellPitch + 5, 5, qRgb(0, 0, 0));
  }
}

void DrawSamplePalette(QImage& palette) {
  Q_ASSERT(palette.width() >= kPaletteWidth && palette.height() >= kPaletteHeight &&
           palette.depth() == 32);
  palette.fill(Qt::black);
  for (int sample = 0; sample < kSampleCount; ++sample)
    FillSquare(palette, sample, SampleColour(sample));
}

void FrameCell(QImage& image, int cell, QRgb colour) {
  const int left = cell * kCellPitch, right = left + kCellPitch;
  for (int x = left; x <= right; ++x) {
    image.setPixel(x, 0, colour);
    image.setPixel(x, kSquare + 1, colour);
  }
  for (int y = 0; y <= kSquare + 1; ++y) {
    image.setPixel(left, y, colour);
    image.setPixel(right, y, colour);
  }
}

void DimStrip(QImage& strip) {
  for (int y = 0; y < strip.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
    for (int x = 0; x < strip.width(); ++x)
      line[x] = qRgb(qRed(line[x]) / 2, qGreen(line[x]) / 2, qBlue(line[x]) / 2);
  }
}

}  // namespace tonvar::tracker
