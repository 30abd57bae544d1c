// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/recent_modules_menu.h"

#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <utility>

#include "tracker/document/recent_modules.h"
#include "tracker/ui/tracker_settings.h"

namespace tonvar::tracker {

RecentModulesMenu::RecentModulesMenu(QWidget* window, QPushButton* loadButton, Run run, Open open,
                                     std::function<std::filesystem::path()> bankFile)
    : QObject(window),
      menu_(new QMenu(window)),
      run_(std::move(run)),
      open_(std::move(open)),
      bankFile_(std::move(bankFile)) {
  menu_->setObjectName(QStringLiteral("RecentMenu"));
  // The button itself stays as the form drew it.
  loadButton->setContextMenuPolicy(Qt::CustomContextMenu);
  loadButton->setToolTip(
      QStringLiteral("Load music (right click or Ctrl+Shift+O: the recent modules)"));
  // The inner action captures its variables by reference, so run_ must carry it out before
  // returning.
  connect(loadButton, &QWidget::customContextMenuRequested, this,
          [this, loadButton](QPoint at) { run_([&] { Show(loadButton->mapToGlobal(at)); }); });
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), window);
  shortcut->setContext(Qt::WindowShortcut);
  // A key press has no pointer position, so the menu opens at the button's lower left corner.
  connect(shortcut, &QShortcut::activated, this, [this, loadButton] {
    run_([&] { Show(loadButton->mapToGlobal(QPoint(0, loadButton->height()))); });
  });
}

// Nothing is written here, since settings already hold this list. With null settings the list
// lives in memory only.
void RecentModulesMenu::KeepIn(QSettings* settings, std::vector<std::filesystem::path> modules) {
  settings_ = settings;
  modules_ = std::move(modules);
}

void RecentModulesMenu::Remember(const std::filesystem::path& file) {
  modules_ = WithRecentModule(std::move(modules_), file);
  Store();
}

// At once, as the tuning: a second window or a crash loses nothing.
void RecentModulesMenu::Store() {
  if (!settings_) return;
  TrackerSettings recent;
  recent.recentModules = modules_;
  // The bank is asked for at each write, so the list goes with the bank in use at that moment.
  recent.Write(*settings_, TrackerSettings::Part::kRecentModules, bankFile_());
}

void RecentModulesMenu::Show(QPoint at) {
  const std::vector<std::filesystem::path> there = RecentModulesStillThere(modules_);
  // Writes only when a module has really dropped out, so merely opening the menu leaves the
  // settings alone.
  if (there != modules_) {
    modules_ = there;
    Store();
  }
  menu_->clear();
  // A disabled line explains the empty list, as a menu without entries would show nothing.
  if (modules_.empty())
    menu_->addAction(QStringLiteral("No recent modules: those loaded or saved come here"))
        ->setEnabled(false);
  for (size_t i = 0; i < modules_.size(); ++i) {
    // Each entry keeps its own copy of the path, because opening a module may lead to Remember,
    // which rearranges modules_.
    const std::filesystem::path file = modules_[i];
    // An ampersand in a name is shown, not taken for a key.
    QString caption = QFile::decodeName(file.c_str());
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The digit after the ampersand is the entry's key, 1 for the most recent. The caption is
    // filled in last, so a "%1" within a file name is not taken for a place to fill.
    QAction* entry = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    connect(entry, &QAction::triggered, this, [this, file] { run_([&] { open_(file); }); });
  }
  // popup returns at once; the choice comes later through triggered, when the locals of this
  // method are gone.
  menu_->popup(at);
}

}  // namespace tonvar::tracker
