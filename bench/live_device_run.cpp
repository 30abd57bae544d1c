// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the live engine through the real sound output for a while, as the window does: the
// window's thread edits the song and publishes it every 100 ms, and is held up for 150 ms once
// a second, as by a slow repaint. Reports what the device did: whether every request for
// samples came on the sound's own thread (never the window's), how often the device ran dry,
// how far the reported play position strayed from the wall clock, and the stream handed over,
// written to a raw file that a recording of the output can be compared with.
// scripts/live_device_run.sh runs it against a private sound server with a null sink.
//
// Usage: live_device_run SECONDS HANDED.raw [BUFFER_MS [normal]]
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/ui/looped_wav_player.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/live/live_feed.h"

namespace {

using namespace tonvar;
using Clock = std::chrono::steady_clock;

// Records what the feed hands over and on which thread it was asked.
class RecordingSource : public PcmSource {
 public:
  explicit RecordingSource(LiveFeed& feed) : feed_(feed) {}
  void Pull(std::span<int16_t> out) noexcept override {
    if (QThread::currentThread() == qApp->thread()) ++windowThreadPulls;
    feed_.Pull(out);
    handed.insert(handed.end(), out.begin(), out.end());
  }
  std::vector<int16_t> handed;
  int windowThreadPulls = 0;

 private:
  LiveFeed& feed_;
};

std::unique_ptr<TrackerState> BusySong() {
  auto state = std::make_unique<TrackerState>();
  for (SmpRec& s : state->bank.samples) s = {"0", 0};
  state->bank[1] = {"1", 0};
  state->bank[2] = {"10", 0};
  state->bank[3] = {"1101000", 2};
  state->bank[4] = {"111000111", 0};
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int c = 0; c < kChannelCount; ++c)
      state->song.patterns.Cell(0, c, row) = static_cast<uint8_t>(1 + (c + row / 4) % 4);
  state->song.tempo = 50;
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: live_device_run SECONDS HANDED.raw [BUFFER_MS [normal]]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  auto state = BusySong();
  const auto published = [&] {
    return std::make_shared<const LiveState>(LiveState{state->song, state->bank});
  };
  LiveFeed feed(LiveRenderer::Pattern(0, state->channels), published());
  RecordingSource source(feed);
  // Grown in the sound's thread, a long recording would copy megabytes there.
  source.handed.reserve(static_cast<size_t>((seconds + 10) * 44100));
  ui::LoopedWavPlayer player;
  if (argc > 3) player.SetLiveBuffer(std::chrono::milliseconds(std::atoi(argv[3])));
  // As a user whose limits grant no real-time priority.
  if (argc > 4 && std::string(argv[4]) == "normal") player.SetLiveRealtime(false);
  player.StartLive("Kobsnd.wav", source);
  if (player.NoSoundOutput()) {
    std::fprintf(stderr, "no sound output\n");
    return 1;
  }
  const auto start = Clock::now();
  double worstAhead = 0, worstBehind = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (const auto played = player.PlayedUSecs()) {
      const double off = static_cast<double>(*played) / 1e6 - wall;
      worstAhead = std::max(worstAhead, off);
      worstBehind = std::max(worstBehind, -off);
    }
    if (wall >= seconds) app.quit();
  });
  poll.start();
  // The musician at work: a cell changes every 100 ms; once a second the window is busy.
  QTimer edits;
  int edit = 0;
  QObject::connect(&edits, &QTimer::timeout, [&] {
    uint8_t& cell =
        state->song.patterns.Cell(0, edit % kChannelCount, (edit * 7) % kRowsPerPattern);
    cell = static_cast<uint8_t>(1 + cell % 4);
    feed.Publish(published());
    if (++edit % 10 == 0) QThread::msleep(150);
  });
  edits.start(100);
  app.exec();
  player.Stop();
  std::ofstream(argv[2], std::ios::binary)
      .write(reinterpret_cast<const char*>(source.handed.data()),
             static_cast<std::streamsize>(2 * source.handed.size()));
  std::printf("handed %zu samples (%.2f s) in %.2f s; pulls on the window's thread: %d\n",
              source.handed.size(), static_cast<double>(source.handed.size()) / 44100, seconds,
              source.windowThreadPulls);
  std::printf(
      "reported play position against the wall clock: up to %.1f ms ahead, %.1f ms "
      "behind\n",
      1000 * worstAhead, 1000 * worstBehind);
  return 0;
}
