// SPDX-License-Identifier: GPL-3.0-or-later
// What the tracker keeps between runs in its settings file, as one record that is read and
// written here only.
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <vector>

#include "tracker/ui/pattern_view.h"

class QSettings;

namespace tonvar::tracker {

struct TrackerSettings {
  int zoom = 1;
  CellText cellText = CellText::kColours;
  // The window's place and size, as QWidget::saveGeometry gives them; empty for none.
  QByteArray geometry;
  // Where the file dialogs start: the folder of the last module; empty for none.
  QString moduleFolder;
  // Most recent first.
  std::vector<std::filesystem::path> recentModules;
  // The tuning of the bank file the record is read or written for, in cents.
  int tuningCents = 0;

  // Which values a write stores: the view when the window closes, the recent modules and the
  // tuning as they change, so that another window or a crash loses nothing.
  enum class Part { kView, kRecentModules, kTuning };

  static TrackerSettings Read(const QSettings& settings, const std::filesystem::path& bankFile);
  void Write(QSettings& settings, Part part, const std::filesystem::path& bankFile) const;
};

}  // namespace tonvar::tracker
