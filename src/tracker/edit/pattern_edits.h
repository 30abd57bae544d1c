// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's edits of the patterns: paint or erase a run of cells, copy and paste a
// channel or a pattern through the clipboard, clear a pattern. They touch blocks 0..3 only:
// block 4 of a pattern is never read or written here.
//
// Every edit that changes the song returns the four blocks of the pattern as they were
// before it, so that RestorePatternCells can take it back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tracker/song/song_data.h"

namespace tonvar {

// The four channel blocks of one pattern, block-major: PatternCells[b * 64 + r].
using PatternCells = std::array<uint8_t, kChannelCount * kRowsPerPattern>;
// A copied channel fills the first 64 bytes, a copied pattern all four blocks.
using PatternClipboard = PatternCells;

PatternCells PatternCellsOf(const PatternStore& patterns, int pattern);
void RestorePatternCells(PatternStore& patterns, int pattern, const PatternCells& cells);

// Rows first .. last of one channel block (0..3) of one pattern, in either order.
struct CellRun {
  int pattern = 0;
  int block = 0;
  int first = 0;
  int last = 0;
};

// Stores value (0..255) into every cell of the run. Rows outside 0..63 are clamped to the
// nearest row, as a pointer dragged past a strip's end paints its end cell.
PatternCells PaintCells(PatternStore& patterns, const CellRun& run, int value);
// The run a stroke paints as the pointer goes on to row to from row from, where it was seen
// last (nothing at the press): every cell between the two, however fast the pointer moved.
CellRun StrokeRun(int pattern, int block, std::optional<int> from, int to);

// Paints the run with 0, the empty cell.
PatternCells EraseCells(PatternStore& patterns, const CellRun& run);

// A channel goes to and comes from the first 64 bytes of the clipboard; the rest stays.
void CopyChannel(const PatternStore& patterns, PatternClipboard& clipboard, int pattern, int block);
PatternCells PasteChannel(PatternStore& patterns, const PatternClipboard& clipboard, int pattern,
                          int block);
// A pattern fills all four blocks of the clipboard, one per channel.
void CopyPattern(const PatternStore& patterns, PatternClipboard& clipboard, int pattern);
PatternCells PastePattern(PatternStore& patterns, const PatternClipboard& clipboard, int pattern);
PatternCells ClearPattern(PatternStore& patterns, int pattern);

}  // namespace tonvar
