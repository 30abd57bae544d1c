// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks of cells: a rectangle of rows and channels that the musician selects, copies, cuts,
// pastes, clears and transposes. Like the other pattern edits, each edit that changes the
// song returns the pattern's four blocks as they were before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tracker/edit/cell_cursor.h"
#include "tracker/edit/pattern_edits.h"

namespace tonvar {

// Channel blocks firstBlock..lastBlock (0..3) and rows firstRow..lastRow (0..63), inclusive.
struct CellBlock {
  int firstBlock = 0;
  int lastBlock = 0;
  int firstRow = 0;
  int lastRow = 0;
  int Blocks() const { return lastBlock - firstBlock + 1; }
  int Rows() const { return lastRow - firstRow + 1; }
  bool Contains(int block, int row) const {
    return block >= firstBlock && block <= lastBlock && row >= firstRow && row <= lastRow;
  }
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

// The block spanned by two corners, in either order.
CellBlock BlockBetween(CellCursor anchor, CellCursor cursor);

// Copied cells, channel-major: cells[b * rows + r]. Empty until something is copied.
struct BlockClip {
  int blocks = 0;
  int rows = 0;
  std::vector<uint8_t> cells;
  bool Empty() const { return cells.empty(); }
  uint8_t At(int block, int row) const { return cells[static_cast<size_t>(block * rows + row)]; }
  friend bool operator==(const BlockClip&, const BlockClip&) = default;
};

BlockClip CopyBlock(const PatternStore& patterns, int pattern, const CellBlock& block);
// Sets the block's cells to 0, the empty cell.
PatternCells ClearBlock(PatternStore& patterns, int pattern, const CellBlock& block);
// Copies the block into clip, then clears it.
PatternCells CutBlock(PatternStore& patterns, int pattern, const CellBlock& block, BlockClip& clip);
// Puts clip with its first cell at at; what would lie past the last row or channel is left out.
// An empty clip changes nothing.
PatternCells PasteBlock(PatternStore& patterns, int pattern, const BlockClip& clip, CellCursor at);

// The bank's samples ordered by the pitch of their loops. Samples without a pitch, and the
// empty cell 0, are not on it.
class SampleScale {
 public:
  // pitchHz[s] is the pitch of sample s, or nothing.
  explicit SampleScale(const std::array<std::optional<double>, kSampleCount>& pitchHz);
  // The sample steps (+1 up, -1 down) pitches away from sample. Of samples with the same pitch
  // the lowest number stands for it. A sample off the scale, or one that would go past either
  // end of it, stays as it is.
  int Step(int sample, int steps) const;

 private:
  // Distinct pitches from low to high, each with the lowest sample that has it.
  std::vector<std::pair<double, int>> degrees_;
  std::array<std::optional<double>, kSampleCount> pitchHz_;
};

// Moves every cell of the block by steps of scale.
PatternCells TransposeBlock(PatternStore& patterns, int pattern, const CellBlock& block,
                            const SampleScale& scale, int steps);

}  // namespace tonvar
