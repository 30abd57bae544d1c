#include "tracker/ui/window_controls.h"

#include <QMouseEvent>

namespace tonvar::tracker {

void PressLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  emit Pressed(event->button());
}

OrderListBox::OrderListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setUniformItemSizes(true);
}

int OrderListBox::ItemIndex() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void OrderListBox::SetItemIndex(int index) {
  if (index < 0) {
    clearSelection();
    setCurrentIndex(QModelIndex());
  } else {
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  }
}

void OrderListBox::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  emit MousePressed(event->button());
}

void OrderListBox::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  emit MouseMoved();
}

void OrderListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  emit MouseReleased(event->button());
}

// The second press of a double click: it is a press like the first, and then the double click.
void OrderListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit MousePressed(event->button());
  emit DoubleClicked();
}

}  // namespace tonvar::tracker
