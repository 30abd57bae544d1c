// SPDX-License-Identifier: GPL-3.0-or-later
// What the musician is editing in the tracker's window, and the gestures under way: a stroke,
// a sample number being typed, a drag of the order list or of the tempo bar. It is the
// window's, not the document's: nothing here is saved or undone.
#pragma once

#include <cstdint>
#include <optional>

#include "tracker/document/edit_history.h"
#include "tracker/edit/block_edits.h"
#include "tracker/edit/cell_cursor.h"
#include "tracker/edit/pattern_edits.h"

namespace tonvar::tracker {

struct EditingState {
  int currentPattern = 0;
  int currentSample = 0;
  PatternClipboard clipboard{};
  // "Paste chan" and "Paste pattern" wait for a first copy: pasting the clipboard's zeros
  // would wipe cells.
  bool clipboardFilled = false;
  CellCursor cursor{};

  // A block is selected from the anchor to the cursor, both included.
  std::optional<CellCursor> selectionAnchor;
  std::optional<CellBlock> Selection() const {
    if (!selectionAnchor) return std::nullopt;
    return BlockBetween(*selectionAnchor, cursor);
  }
  // What the block keys work on: the selection, else the cell under the cursor.
  CellBlock BlockOrCursor() const { return Selection().value_or(BlockBetween(cursor, cursor)); }
  // Copied with Ctrl+C or cut with Ctrl+X; apart from the buttons' clipboard.
  BlockClip blockClip;
  // From a Shift+press on a strip to the release, moves carry the cursor and so the block.
  bool selectingByMouse = false;

  // A paint or erase stroke from the press on a strip to the release: the value it paints,
  // and its pattern's cells and the musician's place at the press, and the row the pointer
  // was last seen at, from which the next move paints on.
  struct Stroke {
    int value;
    PatternCells before;
    EditPlace place;
    std::optional<int> lastRow;
  };
  std::optional<Stroke> stroke;

  // The sample number being typed into a cell, digit by digit: the cell, the number so far,
  // the history's revision after its last digit, and whether a step holds it for further
  // digits to join.
  struct TypedNumber {
    EditPlace place;
    int value;
    uint64_t revision;
    bool hasStep;
  };
  std::optional<TypedNumber> typed;

  // An order list drag: the row the entry was pressed at, and the row it is carried to.
  struct OrderDrag {
    int from;
    int at;
  };
  std::optional<OrderDrag> orderDrag;

  // A drag of the tempo bar: the tempo at the press.
  std::optional<int> tempoDrag;
};

}  // namespace tonvar::tracker
