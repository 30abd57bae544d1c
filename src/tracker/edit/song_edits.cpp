// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/edit/song_edits.h"

#include "common/errors.h"

namespace tonvar {

namespace {
// Changes the order list and the tempo in place. Indexes and the tempo are checked before anything
// is written, so a refused call leaves the song as it was. A selection of -1 means no entry:
// adding then appends, deleting does nothing.
size_t CheckedIndex(int index, size_t count) {
  if (index < 0 || static_cast<size_t>(index) >= count) throw RangeError();
  return static_cast<size_t>(index);
}
}  // namespace

int InsertOrderEntry(std::vector<int>& order, int index, int pattern) {
  // One more than the size is allowed because inserting may append: with 3 entries, index 3 is the
  // end.
  const size_t at = CheckedIndex(index, order.size() + 1);
  order.insert(order.begin() + static_cast<ptrdiff_t>(at), pattern);
  return index;
}

int AddOrderEntry(std::vector<int>& order, int selected, int pattern) {
  if (selected == -1) return InsertOrderEntry(order, static_cast<int>(order.size()), pattern);
  CheckedIndex(selected, order.size());
  return InsertOrderEntry(order, selected, pattern);
}

std::optional<int> DeleteOrderEntry(std::vector<int>& order, int selected) {
  if (selected == -1) return std::nullopt;
  const size_t at = CheckedIndex(selected, order.size());
  const int pattern = order[at];
  order.erase(order.begin() + static_cast<ptrdiff_t>(at));
  return pattern;
}

void MoveOrderEntry(std::vector<int>& order, int from, int to) {
  const size_t source = CheckedIndex(from, order.size());
  const size_t target = CheckedIndex(to, order.size());
  const int entry = order[source];
  order.erase(order.begin() + static_cast<ptrdiff_t>(source));
  // The target counts in the list after the removal, so the entry ends up at index to. Moving 0 to
  // 2 in 10, 20, 30, 40 gives 20, 30, 10, 40, and moving 2 to 0 takes it back.
  order.insert(order.begin() + static_cast<ptrdiff_t>(target), entry);
}

int SetTempo(SongData& song, int tempo) {
  if (tempo < 0 || tempo > kMaxTempo) throw RangeError();
  const int before = song.tempo;
  song.tempo = tempo;
  return before;
}

}  // namespace tonvar
