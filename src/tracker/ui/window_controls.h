// Two controls of the main window that report mouse events the standard widgets keep to
// themselves: a label that reacts to presses, and the order list box; and the model through
// which the list box shows the song's order list.
#pragma once

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <functional>
#include <optional>
#include <vector>

namespace tonvar::tracker {

// Reports every press; a double click is a second press.
class PressLabel : public QLabel {
  Q_OBJECT

 public:
  PressLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

 signals:
  void Pressed(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The song's order list as rows of decimal pattern numbers. The song owns the entries; each
// edit goes through here to a core edit, so that the views hear of it.
class OrderListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  OrderListModel(std::vector<int>& order, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // AddOrderEntry, InsertOrderEntry, DeleteOrderEntry and MoveOrderEntry on the song's list.
  // Add returns the new entry's index, Delete the pattern it removed.
  int Add(int selected, int pattern);
  void Insert(int index, int pattern);
  std::optional<int> Delete(int selected);
  void Move(int from, int to);
  // Runs change, which replaces the song's list as a whole (a module is loaded).
  void Replace(const std::function<void()>& change);

 private:
  std::vector<int>& order_;
};

// A single-selection list that reports presses, moves and releases after it has handled them
// itself, so that the selection already follows the pointer.
class OrderListBox : public QListView {
  Q_OBJECT

 public:
  explicit OrderListBox(QWidget* parent);

  // The selected entry, or -1.
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The number of entries and the text of entry i, as the list shows them.
  int count() const;
  QString ItemText(int i) const;

  // The drag state: -1 when idle, else the row of the entry being dragged.
  int tag = -1;

 signals:
  void MousePressed(Qt::MouseButton button);
  void MouseMoved();
  void MouseReleased(Qt::MouseButton button);
  void DoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace tonvar::tracker
