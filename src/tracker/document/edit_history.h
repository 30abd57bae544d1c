// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of the tracker's document. A step holds the whole of what it changed, as it
// was before and after: undo sets the state before, redo the state after, so a step may be run
// again without harm. A step that changed cells also holds where the musician was at either
// end, so that undo and redo can put the cursor back with the cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "tracker/edit/cell_cursor.h"
#include "tracker/edit/pattern_edits.h"
#include "tracker/song/sample_bank.h"

namespace tonvar {

// Where the musician was: the pattern shown and the cell the keyboard writes.
struct EditPlace {
  int pattern = 0;
  CellCursor cursor{};
  friend bool operator==(const EditPlace&, const EditPlace&) = default;
};

// How one order list became another, for a view that keeps its selection on the entries:
// an entry put in or taken out at from, one moved from one place to another, or anything else.
struct OrderListEdit {
  enum class Kind { kInsert, kRemove, kMove, kReplace };
  Kind kind = Kind::kReplace;
  int from = 0;
  int to = 0;
  // The edit that takes the result back.
  OrderListEdit Inverse() const;
  friend bool operator==(const OrderListEdit&, const OrderListEdit&) = default;
};

// The four blocks of one pattern.
struct PatternState {
  int pattern = 0;
  PatternCells cells{};
};

// The whole order list, and the edit that leads to it from the other end of its step.
struct OrderListState {
  std::vector<int> entries;
  OrderListEdit reached;
};

struct TempoState {
  int tempo = 0;
};

// One sample of the bank.
struct SampleState {
  int index = 0;
  SmpRec sample;
  friend bool operator==(const SampleState&, const SampleState&) = default;
};

using EditState = std::variant<PatternState, OrderListState, TempoState, SampleState>;

struct EditStep {
  EditState before;
  EditState after;
  std::optional<EditPlace> placeBefore = std::nullopt;
  std::optional<EditPlace> placeAfter = std::nullopt;
};

// A sample number typed digit by digit is one step: each further digit joins the step of the
// one before.
enum class Typing { kNone, kFirstDigit, kFurtherDigit };

class EditHistory {
 public:
  // Puts step on top and drops the steps undone before it. A further digit joins the step on
  // top instead when that holds the digits before it: typed in the same cell, with nothing
  // recorded, undone or redone since.
  void Record(EditStep step, Typing typing = Typing::kNone);
  // The step the next undo or redo takes, or nothing.
  const EditStep* NextUndo() const;
  const EditStep* NextRedo() const;
  // Moves past the step NextUndo or NextRedo named and returns it; nothing when there is none.
  const EditStep* Undo();
  const EditStep* Redo();
  void Clear();

  size_t Size() const { return steps_.size(); }
  // How many of the steps are done; the others were undone.
  size_t Done() const { return done_; }
  // Changes whenever the history does: a step recorded or joined, an undo, a redo, a clear.
  uint64_t Revision() const { return revision_; }

 private:
  bool JoinsTop(const EditStep& step) const;

  std::vector<EditStep> steps_;
  size_t done_ = 0;
  bool typingOnTop_ = false;
  uint64_t revision_ = 0;
};

}  // namespace tonvar
