// SPDX-License-Identifier: GPL-3.0-or-later
// The note finder program: its one window over the analysis tables, with auditions looped
// through the sound server.
#include <QIcon>
#include <QTimer>

#include "desktop/ui/looped_wav_player.h"
#include "desktop/ui/tonvar_application.h"
#include "desktop/ui/user_settings.h"
#include "desktop/ui/window_start.h"
#include "notefinder/ui/finder_window.h"

namespace {

const tonvar::ui::WindowProgram& kFinder = tonvar::ui::FinderProgram();

}  // namespace

int main(int argc, char** argv) {
  if (auto code = tonvar::ui::AnswerInfoOptions(kFinder, argc, argv)) return *code;
  // No title of its own: reports carry the program's name.
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("notefinder"));
  if (auto code = tonvar::ui::ReadStartRequest(kFinder, app.arguments()).exitCode) return *code;
  // Ties the window to its menu entry and icon, where those are installed.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tonvar.notefinder"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tonvar.notefinder")));
  const tonvar::ui::ProgramData data = tonvar::ui::EnterWorkingFolder(kFinder);
  tonvar::ui::LoopedWavPlayer player;
  const tonvar::ui::UserSettings settings =
      tonvar::ui::OpenUserSettings(QStringLiteral("notefinder"));
  tonvar::notefinder::FinderWindow window(player);
  window.SetDatabaseFolder(data.folder, data.missingHint);
  window.RememberIn(settings.settings.get());
  window.TellAtStart(settings.notice);
  window.show();
  // Once the window is up: the load takes a moment.
  QTimer::singleShot(0, &window, [&window] { window.LoadAtStart(); });
  return app.exec();
}
