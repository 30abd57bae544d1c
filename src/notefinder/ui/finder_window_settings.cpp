// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/ui/finder_window_settings.h"

#include <QSettings>

#include "desktop/ui/user_settings.h"

namespace tonvar::notefinder {

namespace {

// Stores the window's geometry under one key and reads it back, so reading and writing must share
// that key.
const QString kGeometryKey = QStringLiteral("window/geometry");

}  // namespace

// A missing key yields an invalid QVariant, which fails the type check as well, so geometry stays
// empty.
FinderWindowSettings FinderWindowSettings::Read(const QSettings& settings) {
  FinderWindowSettings read;
  // Its form is checked where the window restores it.
  if (const QVariant geometry = settings.value(kGeometryKey);
      geometry.typeId() == QMetaType::QByteArray)
    read.geometry = geometry.toByteArray();
  return read;
}

void FinderWindowSettings::Write(QSettings& settings) const {
  if (!ui::UsableSettingsFile(settings.fileName())) return;
  settings.setValue(kGeometryKey, geometry);
  settings.sync();
}

}  // namespace tonvar::notefinder
