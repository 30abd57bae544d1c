// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/edit/block_edits.h"

#include <algorithm>

#include "common/errors.h"

namespace tonvar {

namespace {

// Edits a rectangle of cells within one pattern. The functions that write to the pattern return
// its cells as they were before the first write, so a caller can put them back with
// RestorePatternCells. Bounds are checked before any cell is touched, so a refused edit leaves the
// pattern unchanged. ForEachCell hands out offsets from the block's corner, which its callers add
// to firstBlock and firstRow. Transposing sends each cell through a SampleScale built beforehand
// from the samples' pitches.
void CheckBlock(const CellBlock& block) {
  if (block.firstBlock < 0 || block.lastBlock >= kChannelCount ||
      block.firstBlock > block.lastBlock || block.firstRow < 0 ||
      block.lastRow >= kRowsPerPattern || block.firstRow > block.lastRow)
    throw RangeError();
}

// Calls cell(b, r) for every cell of the block, b and r counted from the block's corner.
template <typename Cell>
void ForEachCell(const CellBlock& block, Cell cell) {
  CheckBlock(block);
  // The row must stay the inner loop: CopyBlock appends cells in this order and BlockClip::At
  // reads them at block * rows + row. With 4 rows, cell (1, 2) is appended seventh, at index 6.
  for (int b = 0; b < block.Blocks(); ++b)
    for (int r = 0; r < block.Rows(); ++r) cell(b, r);
}

}  // namespace

CellBlock BlockBetween(CellCursor anchor, CellCursor cursor) {
  return {std::min(anchor.block, cursor.block), std::max(anchor.block, cursor.block),
          std::min(anchor.row, cursor.row), std::max(anchor.row, cursor.row)};
}

BlockClip CopyBlock(const PatternStore& patterns, int pattern, const CellBlock& block) {
  CheckBlock(block);
  BlockClip clip{block.Blocks(), block.Rows(), {}};
  clip.cells.reserve(static_cast<size_t>(clip.blocks * clip.rows));
  ForEachCell(block, [&](int b, int r) {
    clip.cells.push_back(patterns.Cell(pattern, block.firstBlock + b, block.firstRow + r));
  });
  return clip;
}

PatternCells ClearBlock(PatternStore& patterns, int pattern, const CellBlock& block) {
  CheckBlock(block);
  PatternCells before = PatternCellsOf(patterns, pattern);
  ForEachCell(block, [&](int b, int r) {
    patterns.Cell(pattern, block.firstBlock + b, block.firstRow + r) = 0;
  });
  return before;
}

PatternCells CutBlock(PatternStore& patterns, int pattern, const CellBlock& block,
                      BlockClip& clip) {
  // The cells must be read before ClearBlock zeroes them. The local copy also leaves clip as it
  // was when a call here throws.
  BlockClip copied = CopyBlock(patterns, pattern, block);
  PatternCells before = ClearBlock(patterns, pattern, block);
  clip = std::move(copied);
  return before;
}

PatternCells PasteBlock(PatternStore& patterns, int pattern, const BlockClip& clip, CellCursor at) {
  if (at.block < 0 || at.block >= kChannelCount || at.row < 0 || at.row >= kRowsPerPattern)
    throw RangeError();
  PatternCells before = PatternCellsOf(patterns, pattern);
  // Only the part that fits is pasted: a clip 3 channels wide put at block 2 writes min(3, 4 - 2)
  // = 2 channels.
  const int blocks = std::min(clip.blocks, kChannelCount - at.block);
  const int rows = std::min(clip.rows, kRowsPerPattern - at.row);
  for (int b = 0; b < blocks; ++b)
    for (int r = 0; r < rows; ++r) patterns.Cell(pattern, at.block + b, at.row + r) = clip.At(b, r);
  return before;
}

SampleScale::SampleScale(const std::array<std::optional<double>, kSampleCount>& pitchHz)
    : pitchHz_(pitchHz) {
  // Without a pitch, sample 0 comes back unchanged from Step, so transposing keeps empty cells
  // empty.
  pitchHz_[0].reset();
  for (int sample = 1; sample < kSampleCount; ++sample) {
    const std::optional<double>& hz = pitchHz_[static_cast<size_t>(sample)];
    if (!hz) continue;
    // Samples are visited in rising order, so the first one with a pitch has the lowest number;
    // later ones with exactly the same pitch add no degree.
    const bool known = std::ranges::any_of(degrees_, [&](const auto& d) { return d.first == *hz; });
    if (!known) degrees_.emplace_back(*hz, sample);
  }
  std::ranges::sort(degrees_);
}

int SampleScale::Step(int sample, int steps) const {
  if (sample < 0 || sample >= kSampleCount) return sample;
  const std::optional<double>& hz = pitchHz_[static_cast<size_t>(sample)];
  if (!hz) return sample;
  // The search goes by pitch, so a sample that is not in degrees_ itself still finds its place.
  // With samples 3 and 5 at 100 Hz and 7 at 200 Hz, the degrees are (100, 3) and (200, 7), and one
  // step up from 5 gives 7.
  const auto at = std::ranges::find_if(degrees_, [&](const auto& d) { return d.first == *hz; });
  const long to = (at - degrees_.begin()) + steps;
  if (to < 0 || to >= static_cast<long>(degrees_.size())) return sample;
  return degrees_[static_cast<size_t>(to)].second;
}

PatternCells TransposeBlock(PatternStore& patterns, int pattern, const CellBlock& block,
                            const SampleScale& scale, int steps) {
  CheckBlock(block);
  PatternCells before = PatternCellsOf(patterns, pattern);
  ForEachCell(block, [&](int b, int r) {
    uint8_t& cell = patterns.Cell(pattern, block.firstBlock + b, block.firstRow + r);
    // Step returns either the cell's own value or a sample below kSampleCount, so the result fits
    // the byte.
    cell = static_cast<uint8_t>(scale.Step(cell, steps));
  });
  return before;
}

}  // namespace tonvar
