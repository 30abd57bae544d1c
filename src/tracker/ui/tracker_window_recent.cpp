// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring of the recent modules: the document names each module loaded or saved, and an
// entry of the menu loads its module as "Load mod" does.
#include <QFile>

#include "tracker/ui/recent_modules_menu.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

void TrackerWindow::CreateRecentControls() {
  recent_ = new RecentModulesMenu(
      this, loadButton, [this](const std::function<void()>& action) { Handle(action); },
      [this](const std::filesystem::path& file) {
        if (MayDiscard(TrackerDocument::Losing::Song)) OpenModule(QFile::decodeName(file.c_str()));
      },
      [this] { return document_.BankFile(); });
  document_.SetModuleFileListener(
      [this](const std::filesystem::path& file) { recent_->Remember(file); });
}

}  // namespace tonvar::tracker
