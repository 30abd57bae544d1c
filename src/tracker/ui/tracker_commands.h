// One undo step per user action on the song or the sample bank. Each command wraps a core
// edit and its inverse; it is pushed after its action has already changed the song, so the
// first redo, which QUndoStack runs on push, does nothing.
#pragma once

#include <QUndoCommand>
#include <exception>
#include <filesystem>
#include <optional>

#include "tracker/edit/pattern_edits.h"
#include "tracker/song/sample_bank.h"

namespace tonvar::tracker {

class OrderListModel;

// What the commands change, and what the last undo or redo did, for the window to show.
struct UndoTarget {
  UndoTarget(SongData& song, SampleBank& bank, OrderListModel& orderList)
      : song(song), bank(bank), orderList(orderList) {}

  SongData& song;
  SampleBank& bank;
  OrderListModel& orderList;
  std::filesystem::path bankFile = kSamplesFileName;
  // True while the bank in memory holds an edit that its file does not.
  bool bankUnsaved = false;

  // Set by each undo or redo. QUndoStack runs them inside Qt's frames, so an error waits
  // here for the window to report it.
  std::optional<int> changedPattern;
  std::exception_ptr error;
};

// Writes the bank to its file; a failure leaves the bank marked unsaved and is raised.
void WriteBank(UndoTarget& target);

class AppliedCommand : public QUndoCommand {
 public:
  AppliedCommand(UndoTarget& target, const QString& text);
  void redo() final;
  void undo() final;

 protected:
  virtual void Redo() = 0;
  virtual void Undo() = 0;
  UndoTarget& target_;

 private:
  void Run(void (AppliedCommand::*step)());
  bool applied_ = true;
};

// A paint or erase stroke, a paste or a clear, a cell the keyboard wrote: the four blocks of
// one pattern.
class PatternCommand final : public AppliedCommand {
 public:
  // A sample number typed digit by digit is one step: each further digit merges into the
  // step of the one before.
  enum class Typing { kNone, kFirstDigit, kFurtherDigit };

  PatternCommand(UndoTarget& target, const QString& text, int pattern, const PatternCells& before,
                 Typing typing = Typing::kNone);
  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

 private:
  void Redo() override;
  void Undo() override;
  void Show(const PatternCells& cells);
  int pattern_;
  PatternCells before_;
  PatternCells after_;
  Typing typing_;
};

// "add": the entry at index; undone by deleting it.
class OrderInsertCommand final : public AppliedCommand {
 public:
  OrderInsertCommand(UndoTarget& target, int index, int pattern);

 private:
  void Redo() override;
  void Undo() override;
  int index_;
  int pattern_;
};

// "del": the entry that stood at index.
class OrderDeleteCommand final : public AppliedCommand {
 public:
  OrderDeleteCommand(UndoTarget& target, int index, int pattern);

 private:
  void Redo() override;
  void Undo() override;
  int index_;
  int pattern_;
};

// A drag in the order list: whatever the path, one entry went from one place to another.
class OrderMoveCommand final : public AppliedCommand {
 public:
  OrderMoveCommand(UndoTarget& target, int from, int to);

 private:
  void Redo() override;
  void Undo() override;
  int from_;
  int to_;
};

class TempoCommand final : public AppliedCommand {
 public:
  TempoCommand(UndoTarget& target, int before, int after);

 private:
  void Redo() override;
  void Undo() override;
  int before_;
  int after_;
};

// A sample stored by the sample editor; undo and redo write the bank file again.
class SampleCommand final : public AppliedCommand {
 public:
  SampleCommand(UndoTarget& target, int index, SmpRec before, SmpRec after);

 private:
  void Redo() override;
  void Undo() override;
  int index_;
  SmpRec before_;
  SmpRec after_;
};

}  // namespace tonvar::tracker
