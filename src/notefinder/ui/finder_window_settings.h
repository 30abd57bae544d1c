// SPDX-License-Identifier: GPL-3.0-or-later
// What the note finder keeps between runs in its settings file, as one record that is read and
// written here only.
#pragma once

#include <QByteArray>

class QSettings;

namespace tonvar::notefinder {

struct FinderWindowSettings {
  // The window's place and size, as QWidget::saveGeometry gives them; empty for none.
  QByteArray geometry;

  // A value of another kind than its own is read as none.
  static FinderWindowSettings Read(const QSettings& settings);
  // Written when the window closes; a settings file that is no longer a regular file is not.
  void Write(QSettings& settings) const;
};

}  // namespace tonvar::notefinder
