// SPDX-License-Identifier: GPL-3.0-or-later
// The modules last loaded or saved, kept in the settings as they change: a right click on
// "Load mod" or Ctrl+Shift+O shows them, and an entry loads its module as "Load mod" does.
// The button itself stays as the form drew it.
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "tracker/document/recent_modules.h"
#include "tracker/ui/tracker_settings.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

QString FileName(const std::filesystem::path& file) {
  return QFile::decodeName(file.c_str());
}

}  // namespace

void TrackerWindow::CreateRecentControls() {
  recentMenu = new QMenu(this);
  recentMenu->setObjectName(QStringLiteral("RecentMenu"));
  loadButton->setContextMenuPolicy(Qt::CustomContextMenu);
  loadButton->setToolTip(
      QStringLiteral("Load music (right click or Ctrl+Shift+O: the recent modules)"));
  connect(loadButton, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { Handle([&] { ShowRecentModules(loadButton->mapToGlobal(at)); }); });
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, [this] {
    Handle([this] { ShowRecentModules(loadButton->mapToGlobal(QPoint(0, loadButton->height()))); });
  });
  document_.SetModuleFileListener(
      [this](const std::filesystem::path& file) { RememberModule(file); });
}

void TrackerWindow::RememberModule(const std::filesystem::path& file) {
  recentModules_ = WithRecentModule(std::move(recentModules_), file);
  StoreRecentModules();
}

// At once, as the tuning: a second window or a crash loses nothing.
void TrackerWindow::StoreRecentModules() {
  if (!settings_) return;
  TrackerSettings recent;
  recent.recentModules = recentModules_;
  recent.Write(*settings_, TrackerSettings::Part::kRecentModules, document_.BankFile());
}

void TrackerWindow::ShowRecentModules(QPoint at) {
  const std::vector<std::filesystem::path> there = RecentModulesStillThere(recentModules_);
  if (there != recentModules_) {
    recentModules_ = there;
    StoreRecentModules();
  }
  recentMenu->clear();
  if (recentModules_.empty())
    recentMenu->addAction(QStringLiteral("No recent modules: those loaded or saved come here"))
        ->setEnabled(false);
  for (size_t i = 0; i < recentModules_.size(); ++i) {
    const std::filesystem::path file = recentModules_[i];
    // An ampersand in a name is shown, not taken for a key.
    QString caption = FileName(file);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* entry = recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    connect(entry, &QAction::triggered, this,
            [this, file] { Handle([&] { OpenRecentModule(file); }); });
  }
  recentMenu->popup(at);
}

void TrackerWindow::OpenRecentModule(const std::filesystem::path& file) {
  if (!MayDiscard(TrackerDocument::Losing::Song)) return;
  OpenModule(FileName(file));
}

}  // namespace tonvar::tracker
