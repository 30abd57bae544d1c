// SPDX-License-Identifier: GPL-3.0-or-later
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

// Rows of 3 pixels, top to bottom, the leftmost pixel in the highest of the three bits.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 1, 1},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
}};
constexpr int kDigitWidth = 3;
constexpr int kDigitTop = 3;  // centred in the square's rows 1..9

void DrawDigit(QImage& image, int left, int digit, QRgb ink) {
  const auto& rows = kDigits[static_cast<size_t>(digit)];
  for (int y = 0; y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < kDigitWidth; ++x)
      if (rows[static_cast<size_t>(y)] & (4 >> x)) image.setPixel(left + x, kDigitTop + y, ink);
}

QRgb InkOn(Rgb colour) {
  return 299 * colour.r + 587 * colour.g + 114 * colour.b > 128'000 ? qRgb(0, 0, 0)
                                                                    : qRgb(255, 255, 255);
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

void DrawCellNumbers(QImage& strip, const PatternStore& patterns, int pattern, int block) {
  for (int row = 0; row < kRowsPerPattern; ++row) {
    const int sample = patterns.Cell(pattern, block, row);
    if (sample == 0) continue;
    const Rgb colour = SampleColour(sample);
    FillSquare(strip, row, colour);
    const QRgb ink = InkOn(colour);
    // One digit in the middle of the square, two with a column between them.
    const int left = row * kCellPitch + 1;
    if (sample < 10) {
      DrawDigit(strip, left + 3, sample, ink);
    } else {
      DrawDigit(strip, left + 1, sample / 10, ink);
      DrawDigit(strip, left + 5, sample % 10, ink);
    }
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
