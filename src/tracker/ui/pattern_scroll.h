// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern view in a window narrower than its strips, as at 300% on a small screen: the
// strips show the rows that fit, a scroll bar under them moves along the rows, and a row the
// cursor moves to is brought into sight.
#pragma once

#include <QObject>
#include <array>

#include "desktop/ui/retained_image.h"
#include "tracker/song/song_data.h"

class QScrollBar;
class QWidget;

namespace tonvar::tracker {

class PatternScroll : public QObject {
  Q_OBJECT

 public:
  // The scroll bar is made in window, hidden until the strips need it.
  PatternScroll(const std::array<ui::RetainedImage*, kChannelCount>& strips, QWidget* window);

  QScrollBar* Bar() const { return bar_; }
  // The strips may take width pixels from their left edge, at the scale they are shown at now;
  // the bar shows under them when they need more.
  void SetRoom(int width);
  // Scrolls as little as brings the row's cell, with the frame around it, into sight.
  void ShowRow(int row);

 signals:
  // The musician moved the scroll bar.
  void MovedByHand();

 private:
  void ShowFrom(int left);

  std::array<ui::RetainedImage*, kChannelCount> strips_;
  QScrollBar* bar_;
  int room_ = 0;
};

}  // namespace tonvar::tracker
