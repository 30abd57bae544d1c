// Two controls of the main window that report mouse events the standard widgets keep to
// themselves: a label that reacts to presses, and the order list box.
#pragma once

#include <QLabel>
#include <QListWidget>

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

// A single-selection list that reports presses, moves and releases after it has handled them
// itself, so that the selection already follows the pointer.
class OrderListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit OrderListBox(QWidget* parent);

  // The selected entry, or -1.
  int ItemIndex() const;
  void SetItemIndex(int index);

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
