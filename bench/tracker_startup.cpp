// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the tracker's start-up: run it from a folder holding a sample bank, under a real
// display or offscreen. It starts like the program, and once the first activation has drawn
// the view and the strip has been painted on screen it prints the wall-clock time in
// nanoseconds and ends. The caller takes its own clock reading before the start and subtracts,
// so that loading the program and its libraries is counted too.
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "desktop/ui/looped_wav_player.h"
#include "desktop/ui/tonvar_application.h"
#include "tracker/ui/tracker_window.h"

#include <QComboBox>

namespace {

class FirstDrawnPaint : public QObject {
 public:
  explicit FirstDrawnPaint(tonvar::tracker::TrackerWindow& window) : window_(window) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && window_.patternSelector->count() > 0 && !seen_) {
      seen_ = true;
      // After this paint has been handled and flushed to the display.
      QTimer::singleShot(0, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  tonvar::tracker::TrackerWindow& window_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::ui::LoopedWavPlayer player;
  tonvar::tracker::TrackerWindow window(player);
  FirstDrawnPaint watch(window);
  window.Strip(4)->installEventFilter(&watch);
  window.show();
  return app.exec();
}
