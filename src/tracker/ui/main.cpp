// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker program: the main window over the song, looped previews through the sound server.
#include <QIcon>

#include "desktop/ui/looped_wav_player.h"
#include "desktop/ui/tonvar_application.h"
#include "desktop/ui/user_settings.h"
#include "desktop/ui/window_start.h"
#include "tracker/ui/tracker_window.h"

namespace {

const tonvar::ui::WindowProgram& kTracker = tonvar::ui::TrackerProgram();

}  // namespace

int main(int argc, char** argv) {
  if (auto code = tonvar::ui::AnswerInfoOptions(kTracker, argc, argv)) return *code;
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  const auto request = tonvar::ui::ReadStartRequest(kTracker, app.arguments());
  if (request.exitCode) return *request.exitCode;
  // Ties the window to its menu entry and icon, where those are installed.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tonvar.tracker"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tonvar.tracker")));
  tonvar::ui::EnterWorkingFolder(kTracker);
  tonvar::ui::LoopedWavPlayer player;
  const tonvar::ui::UserSettings settings = tonvar::ui::OpenUserSettings(QStringLiteral("tracker"));
  tonvar::tracker::TrackerWindow window(player);
  window.RememberIn(settings.settings.get());
  window.TellAtStart(settings.notice);
  if (!request.module.isEmpty()) window.OpenAfterActivation(request.module);
  window.show();
  return app.exec();
}
