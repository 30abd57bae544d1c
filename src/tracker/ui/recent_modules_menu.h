// SPDX-License-Identifier: GPL-3.0-or-later
// The modules last loaded or saved, most recent first, each once, eight at most, kept in the
// settings as they change. A right click on "Load mod" or Ctrl+Shift+O shows them in a menu,
// dropping those that are gone; an entry asks the window to open its module.
#pragma once

#include <QObject>
#include <QPoint>
#include <filesystem>
#include <functional>
#include <vector>

class QMenu;
class QPushButton;
class QSettings;
class QWidget;

namespace tonvar::tracker {

class RecentModulesMenu : public QObject {
  Q_OBJECT

 public:
  // Runs a user action as the window's event handler does.
  using Run = std::function<void(const std::function<void()>& action)>;
  using Open = std::function<void(const std::filesystem::path& file)>;
  // The menu belongs to window and opens from loadButton; bankFile is the bank the settings
  // keep the list for.
  RecentModulesMenu(QWidget* window, QPushButton* loadButton, Run run, Open open,
                    std::function<std::filesystem::path()> bankFile);

  // Keeps the list in settings, starting from modules, the list they hold.
  void KeepIn(QSettings* settings, std::vector<std::filesystem::path> modules);
  // A module just loaded or saved comes first.
  void Remember(const std::filesystem::path& file);
  // Shows the menu at a point of the screen.
  void Show(QPoint at);

  const std::vector<std::filesystem::path>& Modules() const { return modules_; }
  QMenu* Menu() const { return menu_; }

 private:
  void Store();

  QMenu* menu_;
  Run run_;
  Open open_;
  std::function<std::filesystem::path()> bankFile_;
  QSettings* settings_ = nullptr;
  std::vector<std::filesystem::path> modules_;
};

}  // namespace tonvar::tracker
