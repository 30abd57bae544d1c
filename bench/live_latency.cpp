// SPDX-License-Identifier: GPL-3.0-or-later
// The live engine's edit-to-ear latency and its cost, over a busy four-channel song.
//
// The device is modelled as the player feeds the sound server: the sound's thread tops the
// buffer up every few milliseconds, so a period of 5 ms is handed whenever the 25 ms buffer
// (the player's) has room for it, the sound played at 44100 samples a second from the first
// hand-over. Every 0.2 to 0.7 s of music an edit comes (a cell of every row, a mute, or the tempo,
// in turn) at a random moment between two pulls; the engine hears it from the first row it
// renders after the edit (the live tests prove that row exact). The edit's latency to the
// device is the time to the pull that hands that row's first sample; to the ear, the time
// until the played position reaches it.
//
// Usage: live_latency [edits]   (200 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "tracker/engine/engine_operations.h"
#include "tracker/live/live_feed.h"

namespace {

using namespace tonvar;

constexpr size_t kPeriod = 220;   // 5 ms
constexpr size_t kBuffer = 1103;  // 25 ms

std::unique_ptr<TrackerState> BusySong() {
  auto state = std::make_unique<TrackerState>();
  for (SmpRec& s : state->bank.samples) s = {"0", 0};
  state->bank[1] = {"1", 0};
  state->bank[2] = {"10", 0};
  state->bank[3] = {"1101000", 2};
  state->bank[4] = {"111000111", 0};
  state->bank[5] = {"1100110011100", 3};
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < kRowsPerPattern; ++row)
      for (int c = 0; c < kChannelCount; ++c)
        state->song.patterns.Cell(p, c, row) = static_cast<uint8_t>(1 + (p + c + row / 4) % 5);
  state->song.tempo = 50;
  state->song.orderList = {0, 1, 2, 3};
  return state;
}

// The time in seconds at which pull k (from 0) hands its period.
double PullTime(size_t k) {
  return std::max(0.0, (static_cast<double>(k * kPeriod) - static_cast<double>(kBuffer)) / 44100);
}

struct Figures {
  double median, worst;
};
Figures Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int edits = argc > 1 ? std::atoi(argv[1]) : 200;
  auto state = BusySong();
  ChannelMask audible = kAllChannels;
  // What the window publishes after an edit: the sound's thread reads only such copies.
  const auto published = [&] {
    return std::make_shared<const LiveState>(LiveState{state->song, state->bank, audible});
  };
  LiveFeed feed(LiveRenderer::Song(0, state->channels), published());
  std::mt19937 random(19);
  std::uniform_real_distribution<double> gap(0.2, 0.7), within(0.0, 1.0);
  std::vector<int16_t> period(kPeriod);
  std::vector<double> toDevice, toEar;
  size_t pulls = 0;
  double cpu = 0;
  auto pull = [&] {
    const double start = CpuSeconds();
    feed.Pull(period);
    cpu += CpuSeconds() - start;
    ++pulls;
  };
  for (int e = 0; e < edits; ++e) {
    const double due = PullTime(pulls) + gap(random);
    while (PullTime(pulls) <= due) pull();
    // Between the last pull and the next one.
    const double at =
        PullTime(pulls - 1) + within(random) * (PullTime(pulls) - PullTime(pulls - 1));
    const uint64_t heardFrom = feed.Renderer().SamplesRendered();
    switch (e % 3) {
      case 0:
        for (int p = 0; p < 4; ++p)
          for (int row = 0; row < kRowsPerPattern; ++row)
            state->song.patterns.Cell(p, e % 4, row) ^= 1;
        break;
      case 1:
        audible ^= 1u << (e % 4);
        break;
      case 2:
        state->song.tempo = state->song.tempo == 50 ? 70 : 50;
        break;
    }
    feed.Publish(published());
    while (static_cast<uint64_t>(pulls) * kPeriod <= heardFrom) pull();
    toDevice.push_back(1000 * (PullTime(pulls - 1) - at));
    toEar.push_back(1000 * (static_cast<double>(heardFrom) / 44100 - at));
  }
  const double music = static_cast<double>(feed.Handed()) / 44100;
  const Figures device = Summary(toDevice), ear = Summary(toEar);
  std::printf("%d edits over %.1f s of music\n", edits, music);
  std::printf("edit to the device: median %.1f ms, worst %.1f ms\n", device.median, device.worst);
  std::printf("edit to the ear:    median %.1f ms, worst %.1f ms\n", ear.median, ear.worst);
  std::printf("cost: %.3f ms of CPU per second of music (%.3f%% of one core)\n", 1000 * cpu / music,
              100 * cpu / music);
  return 0;
}
