// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/ui/finder_list_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

namespace tonvar::notefinder {

QSize FixedItemHeight::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(height_);
  return size;
}

FinderListBox::FinderListBox(QWidget* parent, int itemHeight) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every line has the same height, so a view of thousands of lines is laid out at once.
  setUniformItemSizes(true);
  setItemDelegate(new FixedItemHeight(itemHeight, this));
}

int FinderListBox::ItemIndex() const {
  const QModelIndexList chosen = selectionModel()->selectedIndexes();
  return chosen.isEmpty() ? -1 : chosen.first().row();
}

std::string FinderListBox::Line(int index) const {
  return item(index)->text().toStdString();
}

void FinderListBox::SetLines(const std::vector<std::string>& lines) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) texts.append(QString::fromStdString(line));
  clear();
  addItems(texts);
}

void FinderListBox::SetCopiedText(std::function<std::string(std::string_view)> copiedText) {
  copiedText_ = std::move(copiedText);
}

void FinderListBox::mousePressEvent(QMouseEvent* event) {
  const int before = ItemIndex();
  QListWidget::mousePressEvent(event);
  const bool onLine =
      event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
  if (onLine || ItemIndex() != before) emit Click();
}

void FinderListBox::mouseMoveEvent(QMouseEvent* event) {
  const int before = ItemIndex();
  QListWidget::mouseMoveEvent(event);
  if (ItemIndex() != before) emit Click();
}

// The view turns a double click that did not follow a press on the same line into a press of
// its own, which reports the click before the double click.
void FinderListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DblClick();
}

void FinderListBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    const int chosen = ItemIndex();
    if (chosen != -1) {
      const std::string line = Line(chosen);
      QGuiApplication::clipboard()->setText(
          QString::fromStdString(copiedText_ ? copiedText_(line) : line));
    }
    event->accept();
    return;
  }
  const int before = ItemIndex();
  QListWidget::keyPressEvent(event);
  if (ItemIndex() != before) emit Click();
}

}  // namespace tonvar::notefinder
