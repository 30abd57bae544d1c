// SPDX-License-Identifier: GPL-3.0-or-later
// The recent modules' menu without the window: the list kept in the settings as it changes,
// the entries' captions, the modules that are gone dropped when the menu shows, and an entry
// that asks to open its module through the handler it was given.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tracker/ui/recent_modules_menu.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using Paths = std::vector<std::filesystem::path>;

// Disabled entries are prefixed with "(off) ", so one list comparison checks captions and enabled
// state together; the texts keep their raw "&" marks.
QStringList MenuTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->isEnabled() ? "" : "(off) ") + action->text();
  return texts;
}

}  // namespace

class RecentModulesMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void theMenuListsWhatIsThereAndOpensThroughTheHandler() {
    TempDir dir;
    QSettings settings(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    QWidget window;
    // The window owns the button as its parent, and both outlive the menu object declared after
    // them.
    auto* load = new QPushButton(&window);
    int handled = 0;
    Paths opened;
    RecentModulesMenu recent(
        &window, load,
        [&](const std::function<void()>& action) {
          // Counted before the action runs, so the test can tell an opening that went through this
          // handler from one that bypassed it.
          ++handled;
          action();
        },
        [&](const std::filesystem::path& file) { opened.push_back(file); },
        [] { return std::filesystem::path("samples"); });
    const std::filesystem::path here = std::filesystem::current_path();
    // No file of this name is created, so the first showing has to drop the entry.
    recent.KeepIn(&settings, {here / "gone.tnv"});
    recent.Show(QPoint());
    recent.Menu()->hide();
    QCOMPARE(MenuTexts(recent.Menu()),
             QStringList("(off) No recent modules: those loaded or saved come here"));
    QCOMPARE(recent.Modules(), Paths{});
    // The dropped entry must leave the stored list too, not just the menu.
    QCOMPARE(settings.value("modules/recent").toStringList(), QStringList());

    // Both files must exist before the next showing, or their entries would be dropped as well.
    for (const char* name : {"a.tnv", "rock & roll.tnv"}) WriteBytes(here / name, "x");
    recent.Remember(here / "a.tnv");
    recent.Remember(here / "rock & roll.tnv");
    // A repeat moves to the front instead of being listed twice: a; then rock, a; then a, rock.
    recent.Remember(here / "a.tnv");
    const Paths both{here / "a.tnv", here / "rock & roll.tnv"};
    QCOMPARE(recent.Modules(), both);
    QCOMPARE(settings.value("modules/recent").toStringList().size(), qsizetype{2});

    recent.Show(QPoint());
    recent.Menu()->hide();
    const QString folder = QString::fromStdString(here.string());
    // A single "&" marks the digit as the entry's shortcut key, so the one in the file name is
    // doubled to be shown literally.
    QCOMPARE(MenuTexts(recent.Menu()),
             (QStringList{"&1 " + folder + "/a.tnv", "&2 " + folder + "/rock && roll.tnv"}));
    recent.Menu()->actions().at(1)->trigger();
    QCOMPARE(opened, Paths{here / "rock & roll.tnv"});
    // One trigger gives one call, so neither remembering nor showing went through the handler.
    QCOMPARE(handled, 1);
  }
};

}  // namespace tonvar::tracker

// Supplies a main with the application object that widgets need before they are created.
QTEST_MAIN(tonvar::tracker::RecentModulesMenuTest)
#include "recent_modules_menu_test.moc"
