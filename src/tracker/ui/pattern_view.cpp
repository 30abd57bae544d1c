// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/pattern_view.h"

#include <algorithm>
#include <optional>

#include "common/errors.h"

namespace tonvar::tracker {

namespace {

constexpr int kSquare = 9;

void FillSquare(QImage& image, int cell, Rgb colour) {
  const QRgb pixel = qRgb(colour.r, colour.g, colour.b);
  const int left = cell * kCellPitch + 1;
  for (int y = 1; y <= kSquare; ++y) {
    // Writing through QRgb pointers needs an image of 32 bits per pixel, which is why the drawing
    // functions assert the depth.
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
// Five glyph lines from 3 to 7 leave two free above, 1 and 2, and two below, 8 and 9.
constexpr int kDigitTop = 3;  // centred in the square's rows 1..9

// Each pixel of the glyph a square of size x size, from (left, top).
void DrawGlyph(QImage& image, int left, int top, const std::array<uint8_t, 5>& rows, int size,
               QRgb ink) {
  for (int y = 0; y < 5 * size; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(top + y));
    // Dividing by size repeats each glyph bit: at size 2, x of 0 and 1 test bit 4, 2 and 3 test
    // bit 2, 4 and 5 test bit 1. Clear bits write nothing, so the background shows through.
    for (int x = 0; x < kDigitWidth * size; ++x)
      if (rows[static_cast<size_t>(y / size)] & (4 >> (x / size))) line[left + x] = ink;
  }
}

void DrawDigit(QImage& image, int left, int digit, QRgb ink) {
  DrawGlyph(image, left, kDigitTop, kDigits[static_cast<size_t>(digit)], 1, ink);
}

// The letters and signs of note names, drawn as the digits are.
constexpr std::array<std::array<uint8_t, 5>, 7> kLetters = {{
    {2, 5, 7, 5, 5},  // A
    {6, 5, 6, 5, 6},  // B
    {3, 4, 4, 4, 3},  // C
    {6, 5, 5, 5, 6},  // D
    {7, 4, 6, 4, 7},  // E
    {7, 4, 6, 4, 4},  // F
    {3, 4, 5, 5, 3},  // G
}};
constexpr std::array<uint8_t, 5> kSharp = {5, 7, 5, 7, 5};
constexpr std::array<uint8_t, 5> kDash = {0, 0, 7, 0, 0};

// Takes only the characters that note names use; for others the caller draws nothing.
std::optional<std::array<uint8_t, 5>> NoteGlyph(char c) {
  if (c >= '0' && c <= '9') return kDigits[static_cast<size_t>(c - '0')];
  if (c >= 'A' && c <= 'G') return kLetters[static_cast<size_t>(c - 'A')];
  if (c == '#') return kSharp;
  if (c == '-') return kDash;
  return std::nullopt;
}

QRgb InkOn(Rgb colour) {
  // The weights add up to 1000, so the limit is a brightness of 128. Pure green gives 149,685 and
  // black ink, pure red 76,245 and white; a grey of exactly 128 is not above the limit and gets
  // white.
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
    // Empty cells are left as DrawChannelStrip drew them, beat dot included.
    if (sample == 0) continue;
    const Rgb colour = SampleColour(sample);
    // Painting the square again wipes the beat dot, which would otherwise show in the gap between
    // two digits.
    FillSquare(strip, row, colour);
    const QRgb ink = InkOn(colour);
    // One digit in the middle of the square, two with a column between them.
    const int left = row * kCellPitch + 1;
    // From the square's left edge, one digit takes columns 3 to 5 of 0 to 8. Two take 1 to 3 and 5
    // to 7, leaving column 4 between them and one at either side.
    if (sample < 10) {
      DrawDigit(strip, left + 3, sample, ink);
    } else {
      DrawDigit(strip, left + 1, sample / 10, ink);
      DrawDigit(strip, left + 5, sample % 10, ink);
    }
  }
}

void DrawCellNotes(QImage& strip, QImage& overlay, std::span<const std::string> texts, bool dim) {
  Q_ASSERT(strip.width() > 0 && overlay.width() % strip.width() == 0 &&
           overlay.height() == strip.height() * (overlay.width() / strip.width()) &&
           static_cast<int>(texts.size()) <= kRowsPerPattern);
  const int scale = overlay.width() / strip.width();
  // The size for three characters is the upper limit, so shorter texts are not drawn larger than
  // their neighbours.
  const int usual = NoteGlyphSize(scale, 3);
  overlay.fill(Qt::transparent);
  for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
    const std::string& text = texts[static_cast<size_t>(row)];
    if (text.empty()) continue;
    // The colour is read back from the square's corner, which the beat dot in the middle never
    // touches, so no pattern data is needed here.
    const QRgb fill = strip.pixel(row * kCellPitch + 1, 1);
    const Rgb colour{static_cast<uint8_t>(qRed(fill)), static_cast<uint8_t>(qGreen(fill)),
                     static_cast<uint8_t>(qBlue(fill))};
    FillSquare(strip, row, colour);
    const int characters = static_cast<int>(text.size());
    // At scale 3 the room is 25 pixels: three characters get size 2 (25 / 11), four get size 1 (25
    // / 15).
    const int size = std::min(usual, NoteGlyphSize(scale, characters));
    if (size < 1) continue;
    QRgb ink = InkOn(colour);
    if (dim) ink = qRgb(qRed(ink) / 2, qGreen(ink) / 2, qBlue(ink) / 2);
    const int square = kSquare * scale;
    // Each character takes three columns and a gap, the last one no gap. "C#4" at size 2 is 22
    // pixels wide; in the 27 pixels of a square at scale 3 it starts 2 in.
    const int width = (4 * characters - 1) * size;
    int left = (row * kCellPitch + 1) * scale + (square - width) / 2;
    const int top = scale + (square - 5 * size) / 2;
    for (char c : text) {
      // A character without a glyph still takes its width, so the rest of the text keeps its
      // place.
      if (const auto glyph = NoteGlyph(c)) DrawGlyph(overlay, left, top, *glyph, size, ink);
      left += 4 * size;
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

// Neighbouring cells share a frame column: the right side of cell 3 and the left side of cell 4
// are both column 40. Taking one frame away in black therefore also cuts a side off a frame next
// to it, which has to be drawn again.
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

// Halving works on the pixels as they are, so a second call darkens again: 255 becomes 127, then
// 63. Each call needs a newly drawn strip.
void DimStrip(QImage& strip) {
  for (int y = 0; y < strip.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
    for (int x = 0; x < strip.width(); ++x)
      line[x] = qRgb(qRed(line[x]) / 2, qGreen(line[x]) / 2, qBlue(line[x]) / 2);
  }
}

}  // namespace tonvar::tracker
