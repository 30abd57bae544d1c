// SPDX-License-Identifier: GPL-3.0-or-later
// How far the playback cursor trails the sound. A stand-in player reports the wall-clock time
// since its start as the played position, as a sound device running in real time would; the
// real window plays pattern 0 at the fastest tempo (15.6 ms a row), and at every paint of a
// strip the row framed there is compared with the row the player's position lies in. Prints
// the lag of each paint (position minus the start of the framed row, in ms) as percentiles.
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/ui/preview_player.h"
#include "desktop/ui/tonvar_application.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/tracker_window.h"

namespace {

using Clock = std::chrono::steady_clock;

class ClockPlayer : public tonvar::ui::PreviewPlayer {
 public:
  void Start(const QString&) override { start_ = Clock::now(); }
  void Stop() override { start_.reset(); }
  std::optional<qint64> PlayedUSecs() const override {
    if (!start_) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *start_).count();
  }

 private:
  std::optional<Clock::time_point> start_;
};

// The song is changed for the measurement only: quitting closes the window without a question.
class DiscardChanges : public tonvar::SaveQuestion {
 public:
  Answer AskToSave(const std::string&) override { return Answer::Discard; }
};

// The row framed in white in a strip, or -1.
int FramedRow(const QImage& strip) {
  for (int row = 0; row < 64; ++row)
    if (strip.pixel(row * 10, 5) == qRgb(255, 255, 255) &&
        strip.pixel(row * 10 + 10, 5) == qRgb(255, 255, 255))
      return row;
  return -1;
}

class PaintWatch : public QObject {
 public:
  PaintWatch(tonvar::tracker::TrackerWindow& window, const ClockPlayer& player,
             const tonvar::RenderReport& report)
      : window_(window), player_(player), report_(report) {}
  std::vector<double> lagsMs;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    const std::optional<qint64> played = player_.PlayedUSecs();
    const int row = FramedRow(window_.Strip(1)->Image());
    if (!played || row < 0) return false;
    const uint64_t loop = (report_.previewBytes - 44) / 2;
    const double at = static_cast<double>(*played) * 44.1 / 1000.0;
    const double position = at - static_cast<double>(loop) * std::floor(at / loop);
    double lag =
        position - static_cast<double>(report_.rows[static_cast<size_t>(row)].previewSample);
    if (lag < -static_cast<double>(loop) / 2) lag += static_cast<double>(loop);
    lagsMs.push_back(lag / 44.1);
    return false;
  }

 private:
  tonvar::tracker::TrackerWindow& window_;
  const ClockPlayer& player_;
  const tonvar::RenderReport& report_;
};

}  // namespace

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  ClockPlayer player;
  DiscardChanges discard;
  tonvar::tracker::TrackerWindow window(player, nullptr, &discard);
  window.show();
  QTimer::singleShot(200, [&] {
    tonvar::TrackerState& state = window.Document().State();
    for (int row = 0; row < 64; ++row) state.song.patterns.Cell(0, row % 4, row) = 1 + row % 7;
    state.song.tempo = 0;
    window.playPatternButton->click();
  });
  // The report the window follows, rendered again from the same song for the row starts.
  tonvar::RenderReport report;
  PaintWatch watch(window, player, report);
  QTimer::singleShot(250, [&] {
    auto copy = std::make_unique<tonvar::TrackerState>();
    copy->song = window.Document().State().song;
    copy->bank = window.Document().State().bank;
    report = tonvar::PlayPattern(*copy, 0, "cursor_timing.wav");
    window.Strip(1)->installEventFilter(&watch);
  });
  QTimer::singleShot(5250, &app, &QCoreApplication::quit);
  app.exec();
  std::vector<double>& lags = watch.lagsMs;
  if (lags.empty()) {
    std::printf("playback cursor: no marks painted\n");
    return 1;
  }
  std::sort(lags.begin(), lags.end());
  auto at = [&](double q) { return lags[static_cast<size_t>(q * (lags.size() - 1))]; };
  std::printf(
      "playback cursor lag behind the played position (ms, %zu paints): "
      "min %.1f median %.1f p95 %.1f max %.1f\n",
      lags.size(), lags.front(), at(0.5), at(0.95), lags.back());
  return 0;
}
