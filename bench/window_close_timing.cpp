// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long a window program takes to end once its window is closed, while its
// looped preview plays. Run it as "window_close_timing tracker" or "... notefinder" from a
// folder holding a sample bank, under a real display or offscreen, with or without a sound
// server. It starts like the program, renders sample 1 to the preview and loops it through the
// same player, then closes the window, printing the wall-clock time in nanoseconds just
// before; the caller subtracts it from its clock reading when the process has ended.
// "window_close_timing tracker live" plays the pattern shown through the live engine instead.
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "desktop/ui/looped_wav_player.h"
#include "desktop/ui/tonvar_application.h"
#include "notefinder/ui/finder_window.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/ui/tracker_window.h"

namespace {

long long NowNanoseconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

void WritePreview() {
  tonvar::TrackerState state;
  tonvar::LoadSamples(state.bank);
  tonvar::AuditionSample(state, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const bool finder = argc > 1 && std::strcmp(argv[1], "notefinder") == 0;
  const bool live = !finder && argc > 2 && std::strcmp(argv[2], "live") == 0;
  tonvar::ui::TonvarApplication app(
      argc, argv, finder ? QStringLiteral("notefinder") : QStringLiteral("Tonvar Tracker"));
  tonvar::ui::LoopedWavPlayer player;
  std::unique_ptr<QWidget> window;
  tonvar::tracker::TrackerWindow* tracker = nullptr;
  if (finder) {
    window = std::make_unique<tonvar::notefinder::FinderWindow>(player);
  } else {
    auto made = std::make_unique<tonvar::tracker::TrackerWindow>(player);
    tracker = made.get();
    window = std::move(made);
  }
  window->show();
  QTimer::singleShot(200, [&] {
    if (live) {
      tracker->playPatternButton->click();
      std::fprintf(stderr, "live sound %s\n", player.IsPlaying() ? "playing" : "silent");
      return;
    }
    WritePreview();
    player.Start(QString::fromLatin1(tonvar::kPreviewFileName));
    std::fprintf(stderr, "sound %s\n", player.IsPlaying() ? "playing" : "silent (no server)");
  });
  QTimer::singleShot(700, [&] {
    std::printf("%lld\n", NowNanoseconds());
    std::fflush(stdout);
    window->close();
  });
  return app.exec();
}
