// SPDX-License-Identifier: GPL-3.0-or-later
// Editing from the keyboard: a cell cursor in the pattern view, the sample written by Enter or
// typed as a number, the order list's Insert and Delete, and Space to play. Every change goes
// to the document as one undo step, as the mouse's do.
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

#include "desktop/ui/tonvar_application.h"
#include "tracker/ui/pattern_scroll.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

const QRgb kCursorColour = qRgb(255, 255, 0);

// Keys with Ctrl, Alt or Meta belong to the window's shortcuts.
bool PlainKey(const QKeyEvent& key) {
  return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// A key with which the musician chooses an entry of the order list, or acts on the one chosen:
// the list's moves and its search by the typed text, Insert, Delete and Enter.
bool ChoosesInTheList(const QKeyEvent& key) {
  if (!PlainKey(key) || key.key() == Qt::Key_Space) return false;
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      return !key.text().isEmpty() && key.text().front().isPrint();
  }
}

}  // namespace

void TrackerWindow::WatchKeys() {
  // The strip of channel 1 stands for the whole view: a click on any strip focuses it, and Tab
  // reaches it once.
  Strip(1)->setFocusPolicy(Qt::StrongFocus);
  for (ui::RetainedImage* strip : {Strip(2), Strip(3), Strip(4)}) {
    strip->setFocusPolicy(Qt::ClickFocus);
    strip->setFocusProxy(Strip(1));
  }
  Strip(1)->installEventFilter(this);
  orderListBox->installEventFilter(this);
}

bool TrackerWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == Strip(1) && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
    // Before activation nothing is drawn yet.
    if (patternSelector->count() > 0)
      ui::RunHandler([this] { DrawPattern(editing_.currentPattern); });
    return false;
  }
  if (watched == Strip(1) && type == QEvent::KeyRelease)
    return notes_->KeyReleased(static_cast<const QKeyEvent&>(*event));
  if (type != QEvent::KeyPress || (watched != Strip(1) && watched != orderListBox))
    return QWidget::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  // The entry chosen is the musician's, not the one following would select next.
  if (watched == orderListBox && ChoosesInTheList(key)) StayWhereTheMusicianIs();
  const std::function<void()> action =
      watched == Strip(1) ? PatternViewKey(key) : OrderListKey(key);
  if (!action) return false;
  // A key edit inside a mouse stroke or drag would be undone in the wrong order.
  if (!EditInProgress()) Handle(action);
  return true;
}

std::function<void()> TrackerWindow::PatternViewKey(const QKeyEvent& key) {
  if (std::function<void()> action = BlockKey(key)) return action;
  if (!PlainKey(key)) return {};
  if (std::function<void()> action = notes_->KeyAction(key)) return action;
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
      return [this] { WriteCursorCell(editing_.currentSample, CursorMove::kNextRow); };
    case Qt::Key_Delete:
      return [this] { WriteCursorCell(0, CursorMove::kNextRow); };
    case Qt::Key_Backspace:
      return [this] { WriteCursorCell(0, std::nullopt); };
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

std::function<void()> TrackerWindow::OrderListKey(const QKeyEvent& key) {
  if (!PlainKey(key)) return {};
  switch (key.key()) {
    case Qt::Key_Insert:
      return [this] { InsertEntryByKey(); };
    case Qt::Key_Delete:
      return [this] { DeleteEntryByKey(); };
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return [this] { OnOrderListDoubleClicked(); };
    case Qt::Key_Space:
      return [this] { StartOrStopSong(); };
    default:
      return {};
  }
}

// A move without Shift lets the selection go.
void TrackerWindow::MoveCursor(CursorMove move) {
  editing_.selectionAnchor.reset();
  PlaceCursor(MoveCellCursor(editing_.cursor, move));
}

void TrackerWindow::PlaceCursor(CellCursor cursor) {
  StayWhereTheMusicianIs();
  editing_.cursor = cursor;
  editing_.typed.reset();
  patternScroll_->ShowRow(cursor.row);
  DrawPattern(editing_.currentPattern);
}

void TrackerWindow::TabThroughChannels(bool forward) {
  const CellCursor next = MoveCellCursor(
      editing_.cursor, forward ? CursorMove::kNextChannel : CursorMove::kPreviousChannel);
  if (next == editing_.cursor)
    focusNextPrevChild(forward);
  else
    PlaceCursor(next);
}

// Undo comes back to the cell written, redo goes on to where the cursor went next.
bool TrackerWindow::WriteCursorCell(int value, std::optional<CursorMove> then, Typing typing) {
  const EditPlace place = CurrentPlace();
  const EditPlace next{place.pattern, then ? MoveCellCursor(place.cursor, *then) : place.cursor};
  const bool changed = document_.WriteCell(place, value, next, typing);
  if (then) PlaceCursor(next.cursor);
  return changed;
}

// "1" then "2" in one cell make 12, one undo step; a move, another edit or an undo in
// between starts a new number.
void TrackerWindow::TypeDigit(int digit) {
  const EditPlace place = CurrentPlace();
  const std::optional<EditingState::TypedNumber>& typed = editing_.typed;
  const bool sameCell =
      typed && typed->place == place && typed->revision == document_.History().Revision() &&
      document_.Song().patterns.Cell(place.pattern, place.cursor.block, place.cursor.row) ==
          typed->value;
  const int value = TypeSampleDigit(sameCell ? std::optional(typed->value) : std::nullopt, digit);
  const bool extends = sameCell && value == typed->value * 10 + digit;
  const bool joins = extends && typed->hasStep;
  const bool wrote =
      WriteCursorCell(value, std::nullopt, joins ? Typing::kFurtherDigit : Typing::kFirstDigit);
  editing_.typed = {place, value, document_.History().Revision(), wrote || joins};
}

void TrackerWindow::ChooseSample(int step) {
  editing_.currentSample = StepSample(editing_.currentSample, step);
  MarkCurrentSample();
}

// Unlike "add", the new entry is selected, so that Delete takes it out again.
void TrackerWindow::InsertEntryByKey() {
  const int selected = orderListBox->ItemIndex();
  OnAddClicked();
  orderListBox->SetItemIndex(selected == -1 ? orderListBox->count() - 1 : selected);
}

// Unlike "del", the entry that moves up into the place is selected, so Delete can be held.
void TrackerWindow::DeleteEntryByKey() {
  const int selected = orderListBox->ItemIndex();
  OnDeleteClicked();
  if (selected != -1 && orderListBox->count() > 0)
    orderListBox->SetItemIndex(std::min(selected, orderListBox->count() - 1));
}

void TrackerWindow::FrameCursor() {
  if (!Strip(1)->hasFocus()) return;
  ui::RetainedImage* strip = strips_[static_cast<size_t>(editing_.cursor.block)];
  FrameCell(strip->Image(), editing_.cursor.row, kCursorColour);
  strip->update();
}

}  // namespace tonvar::tracker
