#include "common/ui/retained_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace tonvar::ui {

RetainedImage::RetainedImage(QWidget* parent, QSize size)
    : QWidget(parent), image_(size, QImage::Format_ARGB32_Premultiplied) {
  // Undrawn pixels let the window's background show through.
  image_.fill(Qt::transparent);
  setFixedSize(size);
}

void RetainedImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), image_, event->rect());
}

// A double click arrives as a press of its own (QWidget's default passes it here).
void RetainedImage::mousePressEvent(QMouseEvent* event) {
  pressModifiers_ = event->modifiers();
  emit MousePressed(event->button(), event->position().toPoint());
}

void RetainedImage::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved(event->position().toPoint());
}

void RetainedImage::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseReleased(event->button(), event->position().toPoint());
}

}  // namespace tonvar::ui
