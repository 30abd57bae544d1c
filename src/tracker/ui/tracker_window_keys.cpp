// Editing from the keyboard: a cell cursor in the pattern view, the sample written by Enter or
// typed as a number, the order list's Insert and Delete, and Space to play. Every change goes
// through the same core edits and undo steps as the mouse's.
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QUndoStack>

#include "common/ui/tonvar_application.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

const QRgb kCursorColour = qRgb(255, 255, 0);

// Keys with Ctrl, Alt or Meta belong to the window's shortcuts.
bool PlainKey(const QKeyEvent& key) {
  return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

void TForm1::WatchKeys() {
  // Image1 stands for the whole view: a click on any strip focuses it, Tab reaches it once.
  Image1->setFocusPolicy(Qt::StrongFocus);
  for (ui::RetainedImage* strip : {Image2, Image3, Image4}) {
    strip->setFocusPolicy(Qt::ClickFocus);
    strip->setFocusProxy(Image1);
  }
  Image1->installEventFilter(this);
  ListBox1->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == Image1 && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
    // Before activation nothing is drawn yet.
    if (ComboBox1->count() > 0) ui::RunHandler([this] { DrawPattern(editing_.currentPattern); });
    return false;
  }
  if (type != QEvent::KeyPress || (watched != Image1 && watched != ListBox1))
    return QWidget::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  const std::function<void()> action = watched == Image1 ? PatternViewKey(key) : OrderListKey(key);
  if (!action) return false;
  // A key edit inside a mouse stroke or drag would be undone in the wrong order.
  if (!EditInProgress()) ui::RunHandler(action);
  return true;
}

std::function<void()> TForm1::PatternViewKey(const QKeyEvent& key) {
  if (!PlainKey(key)) return {};
  const auto move = [this](CursorMove to) { return [this, to] { MoveCursor(to); }; };
  switch (key.key()) {
    case Qt::Key_Left:
      return move(CursorMove::kPreviousRow);
    case Qt::Key_Right:
      return move(CursorMove::kNextRow);
    case Qt::Key_Up:
      return move(CursorMove::kPreviousChannel);
    case Qt::Key_Down:
      return move(CursorMove::kNextChannel);
    case Qt::Key_PageUp:
      return move(CursorMove::kPageBack);
    case Qt::Key_PageDown:
      return move(CursorMove::kPageForward);
    case Qt::Key_Home:
      return move(CursorMove::kFirstRow);
    case Qt::Key_End:
      return move(CursorMove::kLastRow);
    case Qt::Key_Tab:
      return
          [this, forward = !(key.modifiers() & Qt::ShiftModifier)] { TabThroughChannels(forward); };
    case Qt::Key_Backtab:
      return [this] { TabThroughChannels(false); };
    // Enter and Delete step on, so that holding them fills or clears a run of rows.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return [this] {
        WriteCursorCell(editing_.currentSample);
        MoveCursor(CursorMove::kNextRow);
      };
    case Qt::Key_Delete:
      return [this] {
        WriteCursorCell(0);
        MoveCursor(CursorMove::kNextRow);
      };
    case Qt::Key_Backspace:
      return [this] { WriteCursorCell(0); };
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return [this] { ChooseSample(+1); };
    case Qt::Key_Minus:
      return [this] { ChooseSample(-1); };
    case Qt::Key_Space:
      return [this] { StartOrStopSong(); };
    default:
      break;
  }
  if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9)
    return [this, digit = key.key() - Qt::Key_0] { TypeDigit(digit); };
  return {};
}

std::function<void()> TForm1::OrderListKey(const QKeyEvent& key) {
  if (!PlainKey(key)) return {};
  switch (key.key()) {
    case Qt::Key_Insert:
      return [this] { InsertEntryByKey(); };
    case Qt::Key_Delete:
      return [this] { DeleteEntryByKey(); };
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return [this] { ListBox1DblClick(); };
    case Qt::Key_Space:
      return [this] { StartOrStopSong(); };
    default:
      return {};
  }
}

void TForm1::MoveCursor(CursorMove move) {
  PlaceCursor(MoveCellCursor(editing_.cursor, move));
}

void TForm1::PlaceCursor(CellCursor cursor) {
  editing_.cursor = cursor;
  typed_.reset();
  DrawPattern(editing_.currentPattern);
}

void TForm1::TabThroughChannels(bool forward) {
  const CellCursor next = MoveCellCursor(
      editing_.cursor, forward ? CursorMove::kNextChannel : CursorMove::kPreviousChannel);
  if (next == editing_.cursor)
    focusNextPrevChild(forward);
  else
    PlaceCursor(next);
}

bool TForm1::WriteCursorCell(int value, PatternCommand::Typing typing) {
  const int pattern = editing_.currentPattern;
  const CellCursor at = editing_.cursor;
  const PatternCells before =
      PaintCells(state_->song.patterns, {pattern, at.block, at.row, at.row}, value);
  const bool changed = PatternCellsOf(state_->song.patterns, pattern) != before;
  if (changed)
    undoStack_->push(new PatternCommand(
        *undoTarget_, value == 0 ? QStringLiteral("clear cell") : QStringLiteral("write cell"),
        pattern, before, typing));
  DrawPattern(pattern);
  return changed;
}

// "1" then "2" in one cell make 12, one undo step; a move, another edit or an undo in
// between starts a new number.
void TForm1::TypeDigit(int digit) {
  const int pattern = editing_.currentPattern;
  const CellCursor at = editing_.cursor;
  const bool sameCell = typed_ && typed_->pattern == pattern && typed_->cell == at &&
                        typed_->undoIndex == undoStack_->index() &&
                        state_->song.patterns.Cell(pattern, at.block, at.row) == typed_->value;
  const int value = TypeSampleDigit(sameCell ? std::optional(typed_->value) : std::nullopt, digit);
  const bool extends = sameCell && value == typed_->value * 10 + digit;
  const bool joins = extends && typed_->hasStep;
  const bool wrote = WriteCursorCell(
      value, joins ? PatternCommand::Typing::kFurtherDigit : PatternCommand::Typing::kFirstDigit);
  typed_ = TypedNumber{pattern, at, value, undoStack_->index(), wrote || joins};
}

void TForm1::ChooseSample(int step) {
  editing_.currentSample = StepSample(editing_.currentSample, step);
  MarkCurrentSample();
}

// Unlike "add", the new entry is selected, so that Delete takes it out again.
void TForm1::InsertEntryByKey() {
  const int selected = ListBox1->ItemIndex();
  Button12Click();
  ListBox1->SetItemIndex(selected == -1 ? ListBox1->count() - 1 : selected);
}

// Unlike "del", the entry that moves up into the place is selected, so Delete can be held.
void TForm1::DeleteEntryByKey() {
  const int selected = ListBox1->ItemIndex();
  Button13Click();
  if (selected != -1 && ListBox1->count() > 0)
    ListBox1->SetItemIndex(std::min(selected, ListBox1->count() - 1));
}

void TForm1::FrameCursor() {
  if (!Image1->hasFocus()) return;
  ui::RetainedImage* strip = strips_[static_cast<size_t>(editing_.cursor.block)];
  FrameCell(strip->Image(), editing_.cursor.row, kCursorColour);
  strip->update();
}

}  // namespace tonvar::tracker
