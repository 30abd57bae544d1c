// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/retained_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tonvar::ui {

// Keeps the drawn pixels in image_ and repaints the widget from them, with an optional overlay at
// the scaled size on top. scale_ and left_ link image and control: paintEvent applies them when
// drawing, and ToImage undoes them for the mouse handlers. SetScale resets the shown part, so a
// caller showing only a part calls ShowPart after it.
RetainedImage::RetainedImage(QWidget* parent, QSize size)
    : QWidget(parent), image_(size, QImage::Format_ARGB32_Premultiplied) {
  // Undrawn pixels let the window's background show through.
  image_.fill(Qt::transparent);
  setFixedSize(size);
}

void RetainedImage::SetScale(int scale) {
  // At least 1, since ToImage divides by it.
  scale_ = std::max(scale, 1);
  left_ = 0;
  setFixedSize(image_.size() * scale_);
  DropOverlay();
  update();
}

void RetainedImage::ShowPart(int left, int width) {
  const int whole = image_.width() * scale_;
  width = std::clamp(width, 1, whole);
  // An image 100 wide at scale 3 is 300 across: with width 120, a left of 250 becomes 180, so the
  // part never runs past the right edge.
  left_ = std::clamp(left, 0, whole - width);
  setFixedSize(width, image_.height() * scale_);
  update();
}

QImage& RetainedImage::Overlay() {
  if (overlay_.isNull()) {
    overlay_ = QImage(image_.size() * scale_, QImage::Format_ARGB32_Premultiplied);
    overlay_.fill(Qt::transparent);
  }
  return overlay_;
}

void RetainedImage::DropOverlay() {
  overlay_ = QImage();
}

QPoint RetainedImage::ToImage(QPoint at) const {
  // Rounds down also below zero, where plain division rounds towards zero: at scale 3, -1 gives
  // -1, not 0, so a drag just outside the edge does not count as pixel 0.
  const auto down = [this](int v) { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); };
  return {down(at.x() + left_), down(at.y())};
}

void RetainedImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect shown = event->rect().translated(left_, 0);
  if (scale_ == 1) {
    painter.drawImage(event->rect(), image_, shown);
  } else {
    // Nearest pixel, never blended: cells and digits keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Draws the whole image shifted left by left_; the widget's edges cut off the rest.
    painter.drawImage(QRect(QPoint(-left_, 0), image_.size() * scale_), image_);
  }
  if (!overlay_.isNull()) painter.drawImage(event->rect(), overlay_, shown);
}

// A double click arrives as a press of its own (QWidget's default passes it here).
void RetainedImage::mousePressEvent(QMouseEvent* event) {
  // Stored before the signal, so that a directly connected slot reads this press's modifiers.
  pressModifiers_ = event->modifiers();
  emit MousePressed(event->button(), ToImage(event->position().toPoint()));
}

void RetainedImage::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved(ToImage(event->position().toPoint()));
}

void RetainedImage::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseReleased(event->button(), ToImage(event->position().toPoint()));
}

}  // namespace tonvar::ui
