// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file of a window program: $XDG_CONFIG_HOME/Tonvar/NAME.ini (usually
// ~/.config/Tonvar/NAME.ini). It is used only while it is a regular file, a link to one, or not
// there yet: reading a FIFO or a device would hold the window's thread before the window is
// ever shown, and writing would hold it too, or replace what is there.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace tonvar::ui {

struct UserSettings {
  // Nothing when the file is left alone.
  std::unique_ptr<QSettings> settings;
  // What the window's status line says of the file once the window is up; empty for nothing.
  QString notice;
};

// The settings of program ("tracker", "notefinder"); only that file, none that Qt would read
// beside it (a file for all programs of the organisation, the system's).
UserSettings OpenUserSettings(const QString& program);

// Whether the settings file at path (and the lock file QSettings writes beside it) may be read
// and written: each a regular file, a link to one, or not there.
bool UsableSettingsFile(const QString& path);

}  // namespace tonvar::ui
