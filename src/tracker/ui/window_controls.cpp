#include "tracker/ui/window_controls.h"

#include <QMouseEvent>

#include "tracker/edit/song_edits.h"

namespace tonvar::tracker {

void PressLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  emit Pressed(event->button());
}

OrderListModel::OrderListModel(std::vector<int>& order, QObject* parent)
    : QAbstractListModel(parent), order_(order) {}

int OrderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  return QString::number(order_[static_cast<size_t>(index.row())]);
}

int OrderListModel::Add(int selected, int pattern) {
  const int at = selected == -1 ? rowCount() : selected;
  if (at < 0 || at >= rowCount() + (selected == -1 ? 1 : 0))
    return AddOrderEntry(order_, selected, pattern);  // raises the range error
  beginInsertRows({}, at, at);
  AddOrderEntry(order_, selected, pattern);
  endInsertRows();
  return at;
}

void OrderListModel::Insert(int index, int pattern) {
  if (index < 0 || index > rowCount()) {
    InsertOrderEntry(order_, index, pattern);  // raises the range error
    return;
  }
  beginInsertRows({}, index, index);
  InsertOrderEntry(order_, index, pattern);
  endInsertRows();
}

std::optional<int> OrderListModel::Delete(int selected) {
  if (selected < 0 || selected >= rowCount())
    return DeleteOrderEntry(order_, selected);  // nothing, or the range error
  beginRemoveRows({}, selected, selected);
  std::optional<int> removed = DeleteOrderEntry(order_, selected);
  endRemoveRows();
  return removed;
}

void OrderListModel::Move(int from, int to) {
  if (from < 0 || to < 0 || from >= rowCount() || to >= rowCount() || from == to) {
    MoveOrderEntry(order_, from, to);  // nothing, or the range error
    return;
  }
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  MoveOrderEntry(order_, from, to);
  endMoveRows();
}

void OrderListModel::Replace(const std::function<void()>& change) {
  beginResetModel();
  struct End {
    OrderListModel* model;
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
