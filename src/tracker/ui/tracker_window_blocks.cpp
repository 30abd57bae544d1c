// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks in the pattern view: Shift with the cursor keys or with a press on a strip selects,
// Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste, Delete clears, Ctrl+Up and Ctrl+Down
// transpose along the bank's scale. Without a selection they work on the cell under the
// cursor. Every change goes to the document as one undo step.
#include <QKeyEvent>
#include <algorithm>

#include "tracker/ui/pattern_scroll.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

const QRgb kSelectionColour = qRgb(0, 160, 255);

std::optional<CursorMove> SelectingMove(int key) {
  switch (key) {
    case Qt::Key_Left:
      return CursorMove::kPreviousRow;
    case Qt::Key_Right:
      return CursorMove::kNextRow;
    case Qt::Key_Up:
      return CursorMove::kPreviousChannel;
    case Qt::Key_Down:
      return CursorMove::kNextChannel;
    case Qt::Key_PageUp:
      return CursorMove::kPageBack;
    case Qt::Key_PageDown:
      return CursorMove::kPageForward;
    case Qt::Key_Home:
      return CursorMove::kFirstRow;
    case Qt::Key_End:
      return CursorMove::kLastRow;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::function<void()> TrackerWindow::BlockKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers =
      key.modifiers() &
      (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (modifiers == Qt::ShiftModifier) {
    if (const std::optional<CursorMove> move = SelectingMove(key.key()))
      return [this, to = *move] { ExtendSelection(to); };
    return {};
  }
  if (modifiers == Qt::ControlModifier) {
    switch (key.key()) {
      case Qt::Key_C:
        return [this] { CopyBlockByKey(); };
      case Qt::Key_X:
        return [this] { CutBlockByKey(); };
      case Qt::Key_V:
        return [this] { PasteBlockByKey(); };
      case Qt::Key_Up:
        return [this] { TransposeByKey(+1); };
      case Qt::Key_Down:
        return [this] { TransposeByKey(-1); };
      default:
        return {};
    }
  }
  if (modifiers == Qt::NoModifier && editing_.selectionAnchor) {
    if (key.key() == Qt::Key_Delete) return [this] { ClearBlockByKey(); };
    if (key.key() == Qt::Key_Escape)
      return [this] {
        editing_.selectionAnchor.reset();
        DrawPattern(editing_.currentPattern);
      };
  }
  return {};
}

void TrackerWindow::ExtendSelection(CursorMove move) {
  if (!editing_.selectionAnchor) editing_.selectionAnchor = editing_.cursor;
  PlaceCursor(MoveCellCursor(editing_.cursor, move));
}

void TrackerWindow::CopyBlockByKey() {
  editing_.blockClip =
      CopyBlock(document_.Song().patterns, editing_.currentPattern, editing_.BlockOrCursor());
}

void TrackerWindow::CutBlockByKey() {
  document_.CutBlock(editing_.BlockOrCursor(), editing_.blockClip, CurrentPlace());
}

// Pasted with its first cell at the cursor; what would lie past the last row or channel is
// left out.
void TrackerWindow::PasteBlockByKey() {
  if (editing_.blockClip.Empty()) {
    Notify(QStringLiteral("Nothing to paste: Ctrl+C or Ctrl+X copies the selected cells first."));
    return;
  }
  document_.PasteBlock(editing_.blockClip, {editing_.currentPattern, editing_.cursor});
}

void TrackerWindow::ClearBlockByKey() {
  document_.ClearBlock(editing_.BlockOrCursor(), CurrentPlace());
}

void TrackerWindow::TransposeByKey(int steps) {
  document_.NeedBank();
  document_.TransposeBlock(editing_.BlockOrCursor(), steps, timing_, CurrentPlace());
}

// A Shift+press starts a selection at the cell pressed; a move carries its other corner, on
// whichever strip the pointer is over.
void TrackerWindow::SelectFromStrip(int channel, QPoint at, bool start) {
  const int block = std::clamp(
      channel - 1 + (at.y() < 0 ? (at.y() - kStripPitch + 1) / kStripPitch : at.y() / kStripPitch),
      0, kChannelCount - 1);
  const CellCursor cell{block, CellAt(ClampStripX(at.x()))};
  if (start) editing_.selectionAnchor = cell;
  editing_.cursor = cell;
  editing_.typed.reset();
  // A drag past the edge of the rows shown scrolls on.
  patternScroll_->ShowRow(cell.row);
  DrawPattern(editing_.currentPattern);
}

void TrackerWindow::DrawSelection() {
  const std::optional<CellBlock> block = editing_.Selection();
  if (!block) return;
  for (int b = block->firstBlock; b <= block->lastBlock; ++b)
    for (int row = block->firstRow; row <= block->lastRow; ++row)
      FrameCell(strips_[static_cast<size_t>(b)]->Image(), row, kSelectionColour);
}

}  // namespace tonvar::tracker
