// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "tracker/document/tracker_document.h"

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

// The song's order list as rows of decimal pattern numbers. The document owns the entries and
// tells the model of each change, so that the views keep their selection on the entries.
class OrderListModel : public QAbstractListModel, public OrderListListener {
  Q_OBJECT

 public:
  OrderListModel(const std::vector<int>& order, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void OrderListChanging(const OrderListEdit& edit) override;
  void OrderListChanged() override;
  // Runs change, which sets the song's list directly rather than through the document.
  void Replace(const std::function<void()>& change);

 private:
  const std::vector<int>& order_;
  OrderListEdit::Kind changing_ = OrderListEdit::Kind::kReplace;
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
