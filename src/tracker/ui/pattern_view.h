// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels of the four channel strips and of the sample palette, drawn into retained images.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tracker/song/song_data.h"

namespace tonvar::tracker {

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One colour per sample number. Later samples reuse colours of earlier ones.
inline constexpr std::array<Rgb, kSampleCount> SampleColours = {{
    {80, 80, 80},    {255, 0, 0},     {0, 255, 0},     {255, 255, 0},   {0, 0, 255},
    {255, 0, 255},   {0, 255, 255},   {255, 255, 255}, {128, 0, 0},     {0, 128, 0},
    {128, 128, 0},   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {128, 128, 128},
    {255, 128, 0},   {255, 0, 128},   {128, 255, 0},   {0, 255, 128},   {255, 255, 128},
    {128, 0, 255},   {0, 128, 255},   {255, 128, 255}, {128, 255, 255}, {255, 128, 128},
    {128, 255, 128}, {255, 64, 0},    {0, 255, 64},    {255, 255, 64},  {64, 0, 255},
    {255, 64, 255},  {64, 255, 255},  {255, 128, 255}, {128, 255, 255}, {255, 128, 128},
    {128, 255, 128}, {255, 64, 0},    {0, 255, 64},    {255, 255, 64},  {64, 0, 255},
    {255, 128, 255}, {128, 255, 255}, {255, 128, 128}, {128, 255, 128}, {255, 64, 0},
    {0, 255, 64},    {255, 255, 64},  {64, 0, 255},
}};

// A cell value outside 0..47 has no colour: a range error.
Rgb SampleColour(int sample);

constexpr int kStripWidth = 641;
constexpr int kStripHeight = 11;
constexpr int kPaletteWidth = 480;
constexpr int kPaletteHeight = 11;
constexpr int kCellPitch = 10;
// The strips of the four channels lie this far apart, top to top.
constexpr int kStripPitch = 16;

// The cell under horizontal position x of a strip or of the palette.
constexpr int CellAt(int x) {
  return x / kCellPitch;
}
// Where a strip paints for a pointer at x, wherever the pointer has gone: 0 .. width - 2.
constexpr int ClampStripX(int x) {
  return x < 0 ? 0 : (x > kStripWidth - 2 ? kStripWidth - 2 : x);
}

// Both draw into 32-bit images of their control's size.

// Black, then the 64 cells of the block as 9 x 9 squares one pixel apart, with a black dot in
// the centre of every fourth. A cell without a colour stops the drawing there, with the rest
// of the strip black.
void DrawChannelStrip(QImage& strip, const PatternStore& patterns, int pattern, int block);

// Black, then one square per sample number in its colour.
void DrawSamplePalette(QImage& palette);

// What a cell shows beside its colour: nothing, its sample number, or the note it plays.
enum class CellText { kColours, kNumbers, kNotes };

// Over a freshly drawn strip: every cell that holds a sample (not the empty 0) shows its number
// in digits of 3 x 5 pixels, black or white, whichever stands out from the cell's colour, in
// place of the beat dot.
void DrawCellNumbers(QImage& strip, const PatternStore& patterns, int pattern, int block);

// A note's name needs more room than a cell has: three glyphs of 3 x 5 with a column between
// them are 11 pixels wide, a cell's square 9. So names are drawn at the control's own pixels
// over a strip shown scale times as large, each glyph pixel a square of the largest whole size
// at which a name of three characters ("C#4") fits the cell's square with a pixel to spare on
// either side: 1 at scale 2 (the size of the numbers at 100%), 2 at scale 3. At scale 1 no name
// fits; the notes need the view at 200% or more. A longer name (the octave -1: "C#-1") takes
// the largest size at which it fits, when that is smaller.
constexpr int NoteGlyphSize(int scale, int characters) {
  const int room = 9 * scale - 2;
  const int width = room / (4 * characters - 1);
  const int height = room / 5;
  return width < height ? width : height;
}
inline constexpr int kLeastNotesScale = 2;
// The pattern view is shown 1 to this many times as large.
inline constexpr int kMaxZoom = 3;
static_assert(NoteGlyphSize(kLeastNotesScale, 3) >= 1 &&
              NoteGlyphSize(kLeastNotesScale - 1, 3) == 0);

// Over a freshly drawn strip: every cell whose text (one per row; "" for none) is not empty
// loses its beat dot, and the text is drawn into overlay, the strip's size times the scale it is
// shown at, made transparent first: centred on the cell's square, black or white, whichever
// stands out from the cell's colour, and halved when dim, as DimStrip halves a silent channel.
// Glyphs are the letters A to G, '#', '-' and the digits; at scale 1 nothing is drawn.
void DrawCellNotes(QImage& strip, QImage& overlay, std::span<const std::string> texts, bool dim);

// A one-pixel frame in the black gaps around a cell of a strip or of the palette: it marks the
// current sample and the row playing, and black takes it away again.
void FrameCell(QImage& image, int cell, QRgb colour);
// Halves every colour of a strip: the channel is silent.
void DimStrip(QImage& strip);

}  // namespace tonvar::tracker
