// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/pattern_scroll.h"

#include <QScrollBar>
#include <algorithm>

#include "tracker/ui/pattern_view.h"

namespace tonvar::tracker {

namespace {

// Thin enough for the gap under the strips at 100%, above the buttons below them.
constexpr int kBarHeight = 12;

}  // namespace

PatternScroll::PatternScroll(const std::array<ui::RetainedImage*, kChannelCount>& strips,
                             QWidget* window)
    : QObject(window), strips_(strips), bar_(new QScrollBar(Qt::Horizontal, window)) {
  bar_->setObjectName(QStringLiteral("PatternScrollBar"));
  bar_->setFocusPolicy(Qt::NoFocus);
  bar_->hide();
  connect(bar_, &QScrollBar::valueChanged, this, [this](int left) { ShowFrom(left); });
  // Only the musician's own moves trigger actions, not the scrolls to the cursor.
  connect(bar_, &QScrollBar::actionTriggered, this, [this] { emit MovedByHand(); });
}

void PatternScroll::SetRoom(int width) {
  const ui::RetainedImage* first = strips_.front();
  const int whole = first->Image().width() * first->Scale();
  room_ = std::clamp(width, 1, whole);
  bar_->setRange(0, whole - room_);
  bar_->setPageStep(room_);
  bar_->setSingleStep(kCellPitch * first->Scale());
  const QRect last = strips_.back()->geometry();
  bar_->setGeometry(last.left(), last.bottom() + 2, room_, kBarHeight);
  bar_->setVisible(room_ < whole);
  ShowFrom(bar_->value());
}

void PatternScroll::ShowRow(int row) {
  const int scale = strips_.front()->Scale();
  // The cell's square lies between the columns of its frame, row * 10 and row * 10 + 10.
  const int left = row * kCellPitch * scale;
  const int right = (row * kCellPitch + kCellPitch + 1) * scale;
  int shown = bar_->value();
  if (right > shown + room_) shown = right - room_;
  if (left < shown) shown = left;
  bar_->setValue(shown);
}

void PatternScroll::ShowFrom(int left) {
  for (ui::RetainedImage* strip : strips_) strip->ShowPart(left, room_);
}

}  // namespace tonvar::tracker
