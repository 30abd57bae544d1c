#include "tracker/ui/cell_tips.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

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
  const QString text = text_(control, help->pos());
  // The rectangle keeps the tip while the pointer stays on the same cell only.
  const QRect cell(CellAt(help->pos().x()) * kCellPitch, 0, kCellPitch, control->height());
  QToolTip::showText(help->globalPos(), text, control, cell);
  return true;
}

}  // namespace tonvar::tracker
