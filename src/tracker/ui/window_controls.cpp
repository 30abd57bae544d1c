// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/window_controls.h"

#include <QMouseEvent>

namespace tonvar::tracker {

// Passes mouse events to the base widgets before emitting signals about them, and turns announced
// edits of a borrowed order list into Qt's row notifications. An edit takes two calls around the
// actual change: OrderListChanging stores the kind and opens the notification, OrderListChanged
// closes it with the matching end call. Replace brackets a direct change in a full reset instead.
// The list box takes its counts and texts from the model set on it and keeps no copy.
void PressLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  emit Pressed(event->button());
}

OrderListModel::OrderListModel(const std::vector<int>& order, QObject* parent)
    : QAbstractListModel(parent), order_(order) {}

int OrderListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself an entry and has no rows below it.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  return QString::number(order_[static_cast<size_t>(index.row())]);
}

void OrderListModel::OrderListChanging(const OrderListEdit& edit) {
  changing_ = edit.kind;
  switch (edit.kind) {
    case OrderListEdit::Kind::kInsert:
      beginInsertRows({}, edit.from, edit.from);
      break;
    case OrderListEdit::Kind::kRemove:
      beginRemoveRows({}, edit.from, edit.from);
      break;
    case OrderListEdit::Kind::kMove:
      // Qt wants the row before which the entry lands, counted while the entry is still in its old
      // place. A move from 1 down to 3 therefore passes 4, while a move from 3 up to 1 passes 1.
      beginMoveRows({}, edit.from, edit.from, {}, edit.to > edit.from ? edit.to + 1 : edit.to);
      break;
    case OrderListEdit::Kind::kReplace:
      beginResetModel();
      break;
  }
}

void OrderListModel::OrderListChanged() {
  switch (changing_) {
    case OrderListEdit::Kind::kInsert:
      endInsertRows();
      break;
    case OrderListEdit::Kind::kRemove:
      endRemoveRows();
      break;
    case OrderListEdit::Kind::kMove:
      endMoveRows();
      break;
    case OrderListEdit::Kind::kReplace:
      endResetModel();
      break;
  }
}

void OrderListModel::Replace(const std::function<void()>& change) {
  beginResetModel();
  struct End {
    OrderListModel* model;
    // Ending the reset in a destructor closes it even when change throws, so the views are not
    // left in the middle of a reset.
    ~End() { model->endResetModel(); }
  } end{this};
  change();
}

OrderListBox::OrderListBox(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
}

int OrderListBox::count() const {
  return model() ? model()->rowCount() : 0;
}

QString OrderListBox::ItemText(int i) const {
  return model()->index(i, 0).data().toString();
}

int OrderListBox::ItemIndex() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void OrderListBox::SetItemIndex(int index) {
  if (index < 0) {
    // Clearing the selection leaves the current index where it was, so that is dropped separately.
    clearSelection();
    setCurrentIndex(QModelIndex());
  } else {
    selectionModel()->setCurrentIndex(model()->index(index, 0),
                                      QItemSelectionModel::ClearAndSelect);
  }
}

void OrderListBox::mousePressEvent(QMouseEvent* event) {
  QListView::mousePressEvent(event);
  emit MousePressed(event->button());
}

void OrderListBox::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  emit MouseMoved();
}

void OrderListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  emit MouseReleased(event->button());
}

// The second press of a double click: it is a press like the first, and then the double click.
void OrderListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  emit MousePressed(event->button());
  emit DoubleClicked();
}

}  // namespace tonvar::tracker
