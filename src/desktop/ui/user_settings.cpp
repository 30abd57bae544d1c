// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/user_settings.h"

#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "common/errors.h"
#include "desktop/ui/local_path.h"

namespace tonvar::ui {

namespace {

// Where QSettings keeps a program's INI file in the user's scope.
QString SettingsPath(const QString& program) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tonvar/") + program + QStringLiteral(".ini");
}

// A name that cannot be looked at (no permission, a loop of links) cannot block either: its
// open fails at once.
bool RegularOrAbsent(const QString& path) {
  std::error_code error;
  const auto type = std::filesystem::status(LocalPath(path), error).type();
  return type == std::filesystem::file_type::regular ||
         type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none;
}

}  // namespace

bool UsableSettingsFile(const QString& path) {
  return RegularOrAbsent(path) && RegularOrAbsent(path + QStringLiteral(".lock"));
}

UserSettings OpenUserSettings(const QString& program) {
  const QString path = SettingsPath(program);
  if (UsableSettingsFile(path))
    return {std::make_unique<QSettings>(path, QSettings::IniFormat), {}};
  return {nullptr,
          QStringLiteral("Settings are neither read nor kept: the settings file %1 is not a "
                         "regular file.")
              .arg(QString::fromStdString(FileAndFolder(LocalPath(path))))};
}

}  // namespace tonvar::ui
