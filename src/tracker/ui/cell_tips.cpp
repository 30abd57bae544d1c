// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/cell_tips.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "desktop/ui/retained_image.h"
#include "tracker/ui/pattern_view.h"

namespace tonvar::tracker {

void CellTips::Watch(QWidget* control) {
  control->installEventFilter(this);
}

bool CellTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
    return QObject::eventFilter(watched, event);
  auto* control = static_cast<QWidget*>(watched);
  const auto* help = static_cast<QHelpEvent*>(event);
  // The cell under the pointer in the image's pixels, however large the control shows them.
  const auto* image = qobject_cast<const ui::RetainedImage*>(control);
  const int scale = image ? image->Scale() : 1;
  const int left = image ? image->ShownLeft() : 0;
  const QPoint at = image ? image->ToImage(help->pos()) : help->pos();
  const QString text = text_(control, at);
  // The rectangle keeps the tip while the pointer stays on the same cell only.
  const QRect cell(CellAt(at.x()) * kCellPitch * scale - left, 0, kCellPitch * scale,
                   control->height());
  QToolTip::showText(help->globalPos(), text, control, cell);
  return true;
}

}  // namespace tonvar::tracker
