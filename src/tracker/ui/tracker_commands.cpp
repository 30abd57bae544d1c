/*
 * Replays and reverses edits to the song, the order list and the sample bank for the undo stack.
 * Qt calls redo and undo on the base class, which passes them through Run to the concrete
 * command's own step. The commands share one UndoTarget: they change the data it refers to and
 * leave the changed pattern or a caught exception there. Order commands hold plain positions,
 * which fit only when steps run in stack order.
 */
#include "tracker/ui/tracker_commands.h"

#include <utility>

#include "tracker/edit/sample_edits.h"
#include "tracker/edit/song_edits.h"
#include "tracker/ui/window_controls.h"

namespace tonvar::tracker {

void WriteBank(UndoTarget& target) {
  // Set before the write, so that an exception of any type leaves the bank marked unsaved; only a
  // completed write clears it.
  target.bankUnsaved = true;
  try {
    SaveSamples(target.bank, target.bankFile);
  } catch (Error& error) {
    error.AddHint(
        "The bank was not written: the edit is kept in memory, and closing asks to save it.");
    throw;
  }
  target.bankUnsaved = false;
}

AppliedCommand::AppliedCommand(UndoTarget& target, const QString& text) : target_(target) {
  setText(text);
}

void AppliedCommand::redo() {
  if (std::exchange(applied_, false)) return;
  Run(&AppliedCommand::Redo);
}

void AppliedCommand::undo() {
  Run(&AppliedCommand::Undo);
}

void AppliedCommand::Run(void (AppliedCommand::*step)()) {
  // Cleared first, so that a step that touches no pattern, or fails, does not leave the previous
  // step's pattern behind.
  target_.changedPattern.reset();
  try {
    (this->*step)();
  } catch (...) {
    target_.error = std::current_exception();
  }
}

// after_ is read from the song here, so the edit must already be made; before must have been
// copied ahead of it.
PatternCommand::PatternCommand(UndoTarget& target, const QString& text, int pattern,
                               const PatternCells& before, Typing typing)
    : AppliedCommand(target, text),
      pattern_(pattern),
      before_(before),
      after_(PatternCellsOf(target.song.patterns, pattern)),
      typing_(typing) {}

int PatternCommand::id() const {
  constexpr int kTypedNumber = 1;
  // Qt tries a merge only between equal ids other than -1, so first and further digits share one
  // id.
  return typing_ == Typing::kNone ? -1 : kTypedNumber;
}

bool PatternCommand::mergeWith(const QUndoCommand* other) {
  const auto* digit = dynamic_cast<const PatternCommand*>(other);
  if (!digit || digit->typing_ != Typing::kFurtherDigit || digit->pattern_ != pattern_)
    return false;
  // before_ stays as it was: typing 1 and then 2 leaves one step from the old cell straight to 12.
  after_ = digit->after_;
  return true;
}

void PatternCommand::Redo() {
  Show(after_);
}

void PatternCommand::Undo() {
  Show(before_);
}

void PatternCommand::Show(const PatternCells& cells) {
  RestorePatternCells(target_.song.patterns, pattern_, cells);
  target_.changedPattern = pattern_;
}

OrderInsertCommand::OrderInsertCommand(UndoTarget& target, int index, int pattern)
    : AppliedCommand(target, QStringLiteral("add")), index_(index), pattern_(pattern) {}

void OrderInsertCommand::Redo() {
  target_.orderList.Insert(index_, pattern_);
}

void OrderInsertCommand::Undo() {
  target_.orderList.Delete(index_);
}

OrderDeleteCommand::OrderDeleteCommand(UndoTarget& target, int index, int pattern)
    : AppliedCommand(target, QStringLiteral("del")), index_(index), pattern_(pattern) {}

void OrderDeleteCommand::Redo() {
  target_.orderList.Delete(index_);
}

void OrderDeleteCommand::Undo() {
  target_.orderList.Insert(index_, pattern_);
}

OrderMoveCommand::OrderMoveCommand(UndoTarget& target, int from, int to)
    : AppliedCommand(target, QStringLiteral("move")), from_(from), to_(to) {}

void OrderMoveCommand::Redo() {
  target_.orderList.Move(from_, to_);
}

// The entry now stands at to_, so the swapped arguments take it back.
void OrderMoveCommand::Undo() {
  target_.orderList.Move(to_, from_);
}

TempoCommand::TempoCommand(UndoTarget& target, int before, int after)
    : AppliedCommand(target, QStringLiteral("tempo")), before_(before), after_(after) {}

void TempoCommand::Redo() {
  SetTempo(target_.song, after_);
}

void TempoCommand::Undo() {
  SetTempo(target_.song, before_);
}

SampleCommand::SampleCommand(UndoTarget& target, int index, SmpRec before, SmpRec after)
    : AppliedCommand(target, QStringLiteral("sample %1").arg(index)),
      index_(index),
      before_(std::move(before)),
      after_(std::move(after)) {}

void SampleCommand::Redo() {
  // The bank changes in memory first; if the write then throws, the edit stays and Run keeps the
  // error.
  StoreSample(target_.bank, index_, after_);
  WriteBank(target_);
}

void SampleCommand::Undo() {
  StoreSample(target_.bank, index_, before_);
  WriteBank(target_);
}

}  // namespace tonvar::tracker
