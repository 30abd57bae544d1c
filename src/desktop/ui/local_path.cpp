// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/local_path.h"

#include <QFile>

namespace tonvar::ui {

// Converts through Qt's file-name encoding and builds the path from the resulting bytes.
std::filesystem::path LocalPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace tonvar::ui
