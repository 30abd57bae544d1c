// SPDX-License-Identifier: GPL-3.0-or-later
// How both programs lay out their forms: controls at fixed pixel positions, named as the
// forms name them, in the forms' standard small font.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tonvar::ui {

// Names the control, puts it at its stored geometry and gives it its hint, if any.
template <class Control>
Control* Place(Control* control, const char* name, QRect geometry, const QString& hint = {}) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(geometry);
  if (!hint.isEmpty()) control->setToolTip(hint);
  return control;
}

// The forms were designed in an 8-point sans serif; the nearest installed one stands in.
inline void SetFormFont(QWidget& form) {
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  form.setFont(font);
}

}  // namespace tonvar::ui
