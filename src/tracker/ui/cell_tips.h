// SPDX-License-Identifier: GPL-3.0-or-later
// Tool tips that depend on the point under the pointer, for the strips and the palette.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace tonvar::tracker {

class CellTips : public QObject {
 public:
  using Text = std::function<QString(const QWidget* control, QPoint at)>;
  CellTips(Text text, QObject* parent) : QObject(parent), text_(std::move(text)) {}

  void Watch(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Text text_;
};

}  // namespace tonvar::tracker
