// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's edits of the order list and of the tempo. Each is cheap to take back:
// an insert by a delete at the index it returns, a delete by an insert of what it returns,
// a move by the opposite move, a tempo change by setting the tempo it returns.
#pragma once

#include <optional>
#include <vector>

#include "tracker/song/song_data.h"

namespace tonvar {

// Puts pattern in at index (0 .. size) and returns index.
int InsertOrderEntry(std::vector<int>& order, int index, int pattern);
// "add": inserts before entry selected, or appends when selected is -1; returns the new
// entry's index.
int AddOrderEntry(std::vector<int>& order, int selected, int pattern);
// "del": removes entry selected and returns its pattern; with selected -1 nothing happens.
std::optional<int> DeleteOrderEntry(std::vector<int>& order, int selected);
// Takes the entry out at from and puts it in at to; the entries between shift towards from.
void MoveOrderEntry(std::vector<int>& order, int from, int to);

// Sets the tempo (0 .. kMaxTempo) and returns the one before.
int SetTempo(SongData& song, int tempo);

}  // namespace tonvar
