// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/document/edit_history.h"

#include <utility>

namespace tonvar {

// Keeps the edits as one list that done_ splits: the steps before it are done, those from it on
// wait for a redo. Undo and Redo just move done_ and hand back the step, whose state the caller
// must set itself. Record cuts off the undone steps, and typingOnTop_ says whether a further digit
// may still join the top one.
OrderListEdit OrderListEdit::Inverse() const {
  switch (kind) {
    case Kind::kInsert:
      return {Kind::kRemove, from, to};
    case Kind::kRemove:
      return {Kind::kInsert, from, to};
    case Kind::kMove:
      return {Kind::kMove, to, from};
    case Kind::kReplace:
      break;
  }
  return {};
}

void EditHistory::Record(EditStep step, Typing typing) {
  ++revision_;
  if (typing == Typing::kFurtherDigit && JoinsTop(step)) {
    EditStep& top = steps_[done_ - 1];
    // The top step keeps its own before state, so one undo takes back all the digits joined to it.
    top.after = std::move(step.after);
    top.placeAfter = step.placeAfter;
    return;
  }
  steps_.resize(done_);
  steps_.push_back(std::move(step));
  done_ = steps_.size();
  typingOnTop_ = typing != Typing::kNone;
}

bool EditHistory::JoinsTop(const EditStep& step) const {
  // With undone steps waiting nothing may join, as they follow from the top step's present after
  // state.
  if (!typingOnTop_ || done_ == 0 || done_ != steps_.size()) return false;
  const EditStep& top = steps_[done_ - 1];
  const auto* topCells = std::get_if<PatternState>(&top.after);
  const auto* cells = std::get_if<PatternState>(&step.after);
  return topCells && cells && topCells->pattern == cells->pattern &&
         top.placeAfter == step.placeBefore;
}

const EditStep* EditHistory::NextUndo() const {
  return done_ > 0 ? &steps_[done_ - 1] : nullptr;
}

const EditStep* EditHistory::NextRedo() const {
  return done_ < steps_.size() ? &steps_[done_] : nullptr;
}

const EditStep* EditHistory::Undo() {
  const EditStep* step = NextUndo();
  if (!step) return nullptr;
  --done_;
  typingOnTop_ = false;
  ++revision_;
  return step;
}

const EditStep* EditHistory::Redo() {
  const EditStep* step = NextRedo();
  if (!step) return nullptr;
  ++done_;
  typingOnTop_ = false;
  ++revision_;
  return step;
}

void EditHistory::Clear() {
  steps_.clear();
  done_ = 0;
  typingOnTop_ = false;
  ++revision_;
}

}  // namespace tonvar
