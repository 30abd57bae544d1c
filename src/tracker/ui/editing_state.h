// What the musician is editing in the tracker's window, and the gestures under way: a stroke,
// a sample number being typed, a drag of the order list or of the tempo bar. It is the
// window's, not the document's: nothing here is saved or undone.
#pragma once

#include <cstdint>
#include <optional>

#include "tracker/document/edit_history.h"
#include "tracker/edit/cell_cursor.h"
#include "tracker/edit/pattern_edits.h"

namespace tonvar::tracker {

struct EditingState {
  int currentPattern = 0;
  int currentSample = 0;
  PatternClipboard clipboard{};
  CellCursor cursor{};

  // A paint or erase stroke from the press on a strip to the release: the value it paints,
  // and its pattern's cells and the musician's place at the press.
  struct Stroke {
    int value;
    PatternCells before;
    EditPlace place;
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
