// The main window's edits of the song: channel and pattern clipboard, and the order list.
// Block 4 of a pattern is never read or written here.
#pragma once

#include <vector>

#include "tracker/song/song_data.h"

namespace tonvar::tracker {

// A channel goes to and comes from the first 64 bytes of the clipboard; the rest stays.
void CopyChannel(const PatternStore& patterns, EditingState& editing, int pattern, int block);
void PasteChannel(PatternStore& patterns, const EditingState& editing, int pattern, int block);
// A pattern fills all four blocks of the clipboard, one per channel.
void CopyPattern(const PatternStore& patterns, EditingState& editing, int pattern);
void PastePattern(PatternStore& patterns, const EditingState& editing, int pattern);
void ClearPattern(PatternStore& patterns, int pattern);

// Inserts before entry selected, or appends when it is -1.
void AddOrderEntry(std::vector<int>& order, int selected, int pattern);
// Takes the entry out at from and puts it in at to; the entries between shift towards from.
void MoveOrderEntry(std::vector<int>& order, int from, int to);

}  // namespace tonvar::tracker
