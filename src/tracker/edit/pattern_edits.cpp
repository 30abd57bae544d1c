// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/edit/pattern_edits.h"

#include <algorithm>

#include "common/errors.h"

namespace tonvar {

namespace {

// Reads and writes the cells of one pattern, as single cells, a channel or all four blocks.
// Snapshots and the clipboard share one layout, addressed through At, so a clipboard can be
// restored like a snapshot. Each edit takes its snapshot before the first write and returns it;
// erasing and clearing are a paint and a paste of zeros.
size_t At(int block, int row) {
  return static_cast<size_t>(block * kRowsPerPattern + row);
}

void CheckBlock(int block) {
  if (block < 0 || block >= kChannelCount) throw RangeError();
}

}  // namespace

PatternCells PatternCellsOf(const PatternStore& patterns, int pattern) {
  PatternCells cells{};
  for (int block = 0; block < kChannelCount; ++block)
    for (int row = 0; row < kRowsPerPattern; ++row)
      cells[At(block, row)] = patterns.Cell(pattern, block, row);
  return cells;
}

void RestorePatternCells(PatternStore& patterns, int pattern, const PatternCells& cells) {
  for (int block = 0; block < kChannelCount; ++block)
    for (int row = 0; row < kRowsPerPattern; ++row)
      patterns.Cell(pattern, block, row) = cells[At(block, row)];
}

PatternCells PaintCells(PatternStore& patterns, const CellRun& run, int value) {
  CheckBlock(run.block);
  // Checked ahead of the cast below, which would otherwise wrap 256 to 0 and paint empty cells.
  if (value < 0 || value > 255) throw RangeError();
  PatternCells before = PatternCellsOf(patterns, run.pattern);
  // The ends are ordered first, then clamped: a run from 70 to 60 paints rows 60 to 63. A run
  // wholly outside the pattern still paints the nearest end row.
  const int first = std::clamp(std::min(run.first, run.last), 0, kRowsPerPattern - 1);
  const int last = std::clamp(std::max(run.first, run.last), 0, kRowsPerPattern - 1);
  for (int row = first; row <= last; ++row)
    patterns.Cell(run.pattern, run.block, row) = static_cast<uint8_t>(value);
  return before;
}

CellRun StrokeRun(int pattern, int block, std::optional<int> from, int to) {
  // Without an earlier row both ends are to, so a press paints one cell.
  return {pattern, block, from.value_or(to), to};
}

PatternCells EraseCells(PatternStore& patterns, const CellRun& run) {
  return PaintCells(patterns, run, 0);
}

void CopyChannel(const PatternStore& patterns, PatternClipboard& clipboard, int pattern,
                 int block) {
  CheckBlock(block);
  // The channel is stored at block 0 of the clipboard whatever block it came from, which lets
  // PasteChannel put it into any other block.
  for (int row = 0; row < kRowsPerPattern; ++row)
    clipboard[At(0, row)] = patterns.Cell(pattern, block, row);
}

PatternCells PasteChannel(PatternStore& patterns, const PatternClipboard& clipboard, int pattern,
                          int block) {
  CheckBlock(block);
  PatternCells before = PatternCellsOf(patterns, pattern);
  for (int row = 0; row < kRowsPerPattern; ++row)
    patterns.Cell(pattern, block, row) = clipboard[At(0, row)];
  return before;
}

void CopyPattern(const PatternStore& patterns, PatternClipboard& clipboard, int pattern) {
  // This replaces the whole clipboard, including a channel copied earlier.
  clipboard = PatternCellsOf(patterns, pattern);
}

PatternCells PastePattern(PatternStore& patterns, const PatternClipboard& clipboard, int pattern) {
  PatternCells before = PatternCellsOf(patterns, pattern);
  RestorePatternCells(patterns, pattern, clipboard);
  return before;
}

PatternCells ClearPattern(PatternStore& patterns, int pattern) {
  // PatternCells{} is all zeros, so this pastes 256 empty cells and returns the old ones.
  return PastePattern(patterns, PatternCells{}, pattern);
}

}  // namespace tonvar
