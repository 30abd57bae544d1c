// SPDX-License-Identifier: GPL-3.0-or-later
// Times the window's load, find, listing, "all" and drawing as the user sees them: from the
// button's click to the window painted with the result. The database is generated into a
// fresh folder first. Not a test: it prints its figures (run with QT_QPA_PLATFORM=offscreen
// or under an X server).
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "desktop/ui/preview_player.h"
#include "desktop/ui/tonvar_application.h"
#include "notefinder/analysis/analysis_generator.h"
#include "notefinder/ui/finder_window.h"
#include "support/temp_dir.h"

namespace {

class SilentPlayer : public tonvar::ui::PreviewPlayer {
 public:
  void Start(const QString&) override {}
  void Stop() override {}
};

void Report(const char* what, int runs, tonvar::notefinder::FinderWindow& form,
            const std::function<void()>& action) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    action();
    // Lays out the lists, then paints the whole window before the clock stops.
    QCoreApplication::processEvents();
    form.repaint();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    ms.push_back(took.count());
  }
  const double first = ms.front();
  std::sort(ms.begin(), ms.end());
  std::printf("%-36s first %8.2f ms  min %8.2f  median %8.2f  max %8.2f  (%d runs)\n", what, first,
              ms.front(), ms[ms.size() / 2], ms.back(), runs);
}

}  // namespace

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("notefinder"));
  tonvar::testing::TempDir dir;
  tonvar::WriteAnalysisDatabase(".");
  SilentPlayer player;
  tonvar::notefinder::FinderWindow form(player);
  form.show();
  // Timed from a window that is on the screen and painted, as the user's first click finds it.
  while (!form.windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  form.repaint();

  Report("load", 10, form, [&] { form.loadButton->click(); });
  Report("find, no note ticked (1023 bases)", 20, form, [&] { form.findButton->click(); });
  for (int item : {0, 4, 7}) form.noteTicks->item(item)->setCheckState(Qt::Checked);
  Report("find, C1 E1 G1 ticked", 20, form, [&] { form.findButton->click(); });
  for (int item = 0; item < 24; ++item) form.noteTicks->item(item)->setCheckState(Qt::Checked);
  Report("find, every note ticked", 20, form, [&] { form.findButton->click(); });
  form.baseField->setText("355");
  Report("listing of base 355 (double click)", 20, form, [&] {
    form.baseList->clear();
    form.baseList->addItem(QStringLiteral("355"));
    form.baseList->setCurrentRow(0);
    QMetaObject::invokeMethod(form.baseList, "DblClick");
  });
  Report("all", 20, form, [&] { form.allButton->click(); });
  Report("choose a sample line (draw)", 20, form, [&] {
    form.notesList->setCurrentRow(-1);
    form.notesList->setCurrentRow(2000);
    QMetaObject::invokeMethod(form.notesList, "Click");
  });
  return 0;
}
