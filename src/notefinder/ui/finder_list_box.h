// SPDX-License-Identifier: GPL-3.0-or-later
// The finder's list boxes: lines of fixed height, one chosen line at most, and the click and
// double click events of a classic list box, which Qt's views do not report as such.
#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvar::notefinder {

// Gives every line of a view the same height.
class FixedItemHeight : public QStyledItemDelegate {
 public:
  FixedItemHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int height_;
};

class FinderListBox : public QListWidget {
  Q_OBJECT

 public:
  FinderListBox(QWidget* parent, int itemHeight);

  // The chosen line, or -1.
  int ItemIndex() const;
  std::string Line(int index) const;
  // Replaces every line; afterwards no line is chosen.
  void SetLines(const std::vector<std::string>& lines);
  // What the copy key puts on the clipboard for the chosen line: the line itself unless set.
  void SetCopiedText(std::function<std::string(std::string_view line)> copiedText);

 signals:
  // A press on a line, or a change of the chosen line by mouse or keyboard. Lines replaced by
  // the program, and the focus arriving by the tab key, send nothing.
  void Click();
  void DblClick();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<std::string(std::string_view line)> copiedText_;
};

}  // namespace tonvar::notefinder
