// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/ui/frequency_scale.h"

#include <QPainter>

#include "notefinder/analysis/spectrum_scale.h"

namespace tonvar::notefinder {

// Paints the ruler over the spectrum: ticks from FrequencyTicks along the bottom edge, then the
// marker over the full height. SetMarker only stores the column and schedules a repaint, in which
// paintEvent reads it.
FrequencyScale::FrequencyScale(QWidget* parent) : QWidget(parent) {
  setToolTip(QStringLiteral("Frequency in Hz; the red mark is the chosen note"));
}

void FrequencyScale::SetMarker(std::optional<int32_t> column) {
  marker_ = column;
  update();
}

void FrequencyScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont small = font();
  small.setPixelSize(9);
  painter.setFont(small);
  const int bottom = height() - 1;
  for (const ScaleTick& tick : FrequencyTicks()) {
    painter.drawLine(tick.column, bottom, tick.column, bottom - (tick.numbered ? 4 : 2));
    if (!tick.numbered) continue;
    const QString label = tick.hz == 0 ? QStringLiteral("0 Hz") : QString::number(tick.hz);
    // Numbers start at their mark, the last one ends at it: it would run past the view.
    const int width = painter.fontMetrics().horizontalAdvance(label);
    // A label 15 pixels wide at column 500 gives 517, past 512, so it starts at 484; at column 400
    // it starts at 402.
    const int left =
        tick.column + width + 2 > kViewWidth ? tick.column - width - 1 : tick.column + 2;
    painter.drawText(QRect(left, 0, width + 1, bottom - 1), Qt::AlignLeft | Qt::AlignBottom, label);
  }
  // Drawn last, so the red covers a tick in the same column.
  if (!marker_ || *marker_ < 0 || *marker_ >= kViewWidth) return;
  painter.setPen(Qt::red);
  painter.drawLine(*marker_, 0, *marker_, bottom);
}

}  // namespace tonvar::notefinder
