/*
 * Moves cell values between a song's patterns and the clipboard that the caller keeps in
 * EditingState, and edits the order list as a plain vector. Nothing is remembered here between
 * calls, so a paste writes whatever the clipboard last received. Order positions are checked
 * before the vector is touched: a bad one throws and leaves the list as it was.
 */
#include "tracker/ui/pattern_editing.h"

#include <algorithm>

#include "common/errors.h"

namespace tonvar::tracker {

namespace {
// An index equal to count is refused too, so in an empty list no index passes.
size_t CheckedIndex(int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count) throw RangeError();
  return static_cast<size_t>(index);
}
}  // namespace

void CopyChannel(const PatternStore& patterns, EditingState& editing, int pattern, int block) {
  for (int row = 0; row < kRowsPerPattern; ++row)
    editing.clipboard[static_cast<size_t>(row)] = patterns.Cell(pattern, block, row);
}

void PasteChannel(PatternStore& patterns, const EditingState& editing, int pattern, int block) {
  for (int row = 0; row < kRowsPerPattern; ++row)
    patterns.Cell(pattern, block, row) = editing.clipboard[static_cast<size_t>(row)];
}

void CopyPattern(const PatternStore& patterns, EditingState& editing, int pattern) {
  // Channel b starts at b * 64, so row 5 of channel 2 lands at 133. Channel 0 shares its 64 bytes
  // with CopyChannel.
  for (int block = 0; block < kChannelCount; ++block)
    for (int row = 0; row < kRowsPerPattern; ++row)
      editing.clipboard[static_cast<size_t>(block * kRowsPerPattern + row)] =
          patterns.Cell(pattern, block, row);
}

void PastePattern(PatternStore& patterns, const EditingState& editing, int pattern) {
  for (int block = 0; block < kChannelCount; ++block)
    for (int row = 0; row < kRowsPerPattern; ++row)
      patterns.Cell(pattern, block, row) =
          editing.clipboard[static_cast<size_t>(block * kRowsPerPattern + row)];
}

void ClearPattern(PatternStore& patterns, int pattern) {
  for (int block = 0; block < kChannelCount; ++block)
    for (int row = 0; row < kRowsPerPattern; ++row) patterns.Cell(pattern, block, row) = 0;
}

void AddOrderEntry(std::vector<int>& order, int selected, int pattern) {
  // Only -1 appends; a selected equal to the list's size throws.
  if (selected == -1) {
    order.push_back(pattern);
    return;
  }
  const size_t at = CheckedIndex(selected, order.size());
  order.insert(order.begin() + static_cast<ptrdiff_t>(at), pattern);
}

void MoveOrderEntry(std::vector<int>& order, int from, int to) {
  const size_t source = CheckedIndex(from, order.size());
  const size_t target = CheckedIndex(to, order.size());
  const int entry = order[source];
  order.erase(order.begin() + static_cast<ptrdiff_t>(source));
  // target was checked against the longer list but still fits, at worst as the end. Moving 1 to 3
  // in A B C D leaves A C D, then gives A C D B.
  order.insert(order.begin() + static_cast<ptrdiff_t>(target), entry);
}

}  // namespace tonvar::tracker
