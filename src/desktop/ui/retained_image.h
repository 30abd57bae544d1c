// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control that keeps its pixels: drawing changes the image, and the widget repaints
// from it whenever the window needs it. Mouse presses, moves and releases are passed on in the
// image's pixels; while a button pressed on it is held it also gets the moves and the release
// outside it. Shown at a whole-number scale, each pixel becomes a square: sharp at any zoom.
// Where the window has too little room, it shows a part of the image and scrolls along it.
#pragma once

#include <QImage>
#include <QWidget>

namespace tonvar::ui {

class RetainedImage : public QWidget {
  Q_OBJECT

 public:
  RetainedImage(QWidget* parent, QSize size);

  // Draw into this, then call update() to have it shown.
  QImage& Image() { return image_; }
  const QImage& Image() const { return image_; }
  // Shows every pixel of the image as scale x scale pixels (1 and up); the control takes the
  // size that needs.
  void SetScale(int scale);
  int Scale() const { return scale_; }
  // Shows only width pixels of the scaled image across, from left on, for a window that has no
  // room for the whole: the control takes that width. A new scale shows the whole again.
  void ShowPart(int left, int width);
  // Where the part shown starts, in the control's pixels of the whole scaled image.
  int ShownLeft() const { return left_; }
  // The image's pixel under a point of the control.
  QPoint ToImage(QPoint at) const;

  // A picture at the control's own pixels, drawn over the scaled image: for what needs finer
  // pixels than the image has, such as text inside a cell. Transparent where the image shows
  // through. Made at the control's size when first asked for; a new scale drops it, and the
  // owner draws it again.
  QImage& Overlay();
  void DropOverlay();
  bool HasOverlay() const { return !overlay_.isNull(); }
  const QImage& OverlayImage() const { return overlay_; }

  // The keyboard's modifiers at the last press, such as Shift for a selection.
  Qt::KeyboardModifiers PressModifiers() const { return pressModifiers_; }

 signals:
  void MousePressed(Qt::MouseButton button, QPoint position);
  void MouseMoved(QPoint position);
  void MouseReleased(Qt::MouseButton button, QPoint position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  QImage overlay_;
  Qt::KeyboardModifiers pressModifiers_;
  int scale_ = 1;
  int left_ = 0;
};

}  // namespace tonvar::ui
