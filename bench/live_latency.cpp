// SPDX-License-Identifier: GPL-3.0-or-later
// The live engine's edit-to-ear latency and its cost, over a busy four-channel song.
//
// The device is modelled as the player feeds the sound server: the sound's thread tops the
// buffer up every few milliseconds, so a period of 5 ms is handed whenever the 25 ms buffer
// (the player's) has room for it, the sound played at 44100 samples a second from the first
// hand-over. Every 0.2 to 0.7 s of music an edit comes at a random moment between two pulls,
// in turn a cell of every row, a mute, a jam press or release and (in the run that switches
// between tempo 50 and 70) the tempo. The engine reads a mute or a jam from the first sample
// it renders after the edit, and a cell or the tempo from the first row that starts there or
// later (the live tests prove both exact). The edit's latency to the device is the time to the
// pull that hands that sample; to the ear, the time until the played position reaches it.
//
// Usage: live_latency [edits]   (300 a run by default)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "tracker/engine/engine_operations.h"
#include "tracker/live/live_feed.h"

namespace {

using namespace tonvar;

constexpr size_t kPeriod = 220;   // 5 ms
constexpr size_t kBuffer = 1103;  // 25 ms

enum Kind { kCell, kMute, kJam, kTempo, kKinds };
constexpr std::array<const char*, kKinds> kKindNames = {"painted cell", "mute", "jam", "tempo"};

std::unique_ptr<TrackerState> BusySong(int tempo) {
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
  state->song.tempo = tempo;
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

struct Latencies {
  std::array<std::vector<double>, kKinds> toDevice, toEar;
  double music = 0, cpu = 0;
};

// One run at `tempo`; with `switchTempo` every fourth edit switches it between 50 and 70.
Latencies Run(int tempo, bool switchTempo, int edits) {
  auto state = BusySong(tempo);
  ChannelMask audible = kAllChannels;
  std::optional<SmpRec> jam;
  uint64_t jamPress = 0;
  // What the window publishes after an edit: the sound's thread reads only such copies.
  const auto published = [&] {
    return std::make_shared<const LiveState>(
        LiveState{state->song, state->bank, audible, jam, jamPress});
  };
  LiveFeed feed(LiveRenderer::Song(0, state->channels), published());
  std::mt19937 random(19);
  std::uniform_real_distribution<double> gap(0.2, 0.7), within(0.0, 1.0);
  std::vector<int16_t> period(kPeriod);
  Latencies result;
  size_t pulls = 0;
  auto pull = [&] {
    const double start = CpuSeconds();
    feed.Pull(period);
    result.cpu += CpuSeconds() - start;
    ++pulls;
  };
  // The first sample of the first row that starts at `sample` or later.
  auto rowFrom = [&](uint64_t sample) {
    while (pulls * kPeriod <= sample) pull();
    const uint64_t first = feed.RowAt(sample)->firstSample;
    if (first == sample) return sample;
    while (feed.RowAt(pulls * kPeriod - 1)->firstSample == first) pull();
    const LiveRow row = *feed.RowAt(sample);
    return row.firstSample + row.samples;
  };
  const int kinds = switchTempo ? kKinds : kTempo;
  for (int e = 0; e < edits; ++e) {
    const double due = PullTime(pulls) + gap(random);
    while (PullTime(pulls) <= due) pull();
    // Between the last pull and the next one.
    const double at =
        PullTime(pulls - 1) + within(random) * (PullTime(pulls) - PullTime(pulls - 1));
    const uint64_t rendered = feed.Renderer().SamplesRendered();
    const auto kind = static_cast<Kind>(e % kinds);
    switch (kind) {
      case kCell:
        for (int p = 0; p < 4; ++p)
          for (int row = 0; row < kRowsPerPattern; ++row)
            state->song.patterns.Cell(p, e % 4, row) ^= 1;
        break;
      case kMute:
        audible ^= 1u << (e % 4);
        break;
      case kJam:
        if (jam) {
          jam.reset();
        } else {
          jam = state->bank[5];
          ++jamPress;
        }
        break;
      default:
        state->song.tempo = state->song.tempo == 50 ? 70 : 50;
        break;
    }
    feed.Publish(published());
    const bool perRow = kind == kCell || kind == kTempo;
    const uint64_t heardFrom = perRow ? rowFrom(rendered) : rendered;
    while (static_cast<uint64_t>(pulls) * kPeriod <= heardFrom) pull();
    result.toDevice[kind].push_back(1000 * (PullTime(pulls - 1) - at));
    result.toEar[kind].push_back(1000 * (static_cast<double>(heardFrom) / 44100 - at));
  }
  result.music = static_cast<double>(feed.Handed()) / 44100;
  return result;
}

void Print(const char* run, const char* kind, const std::vector<double>& device,
           const std::vector<double>& ear) {
  const Figures d = Summary(device), e = Summary(ear);
  std::printf("%-10s %-13s %4zu   %6.1f %6.1f   %6.1f %6.1f\n", run, kind, ear.size(), d.median,
              d.worst, e.median, e.worst);
}

}  // namespace

int main(int argc, char** argv) {
  const int edits = argc > 1 ? std::atoi(argv[1]) : 300;
  struct Setting {
    const char* name;
    int tempo;
    bool switchTempo;
  };
  // Tempo 0 has the shortest rows (16 ms), 100 the longest (78 ms).
  const Setting settings[] = {{"50/70", 50, true}, {"0", 0, false}, {"100", 100, false}};
  std::printf("edit latency in ms (device: to the pull that hands it; ear: to its playing)\n");
  std::printf("%-10s %-13s %4s   %13s   %13s\n", "tempo", "edit", "n", "device med/max",
              "ear med/max");
  double music = 0, cpu = 0;
  for (const Setting& s : settings) {
    const Latencies run = Run(s.tempo, s.switchTempo, edits);
    std::vector<double> allDevice, allEar;
    for (int k = 0; k < kKinds; ++k) {
      if (run.toEar[k].empty()) continue;
      Print(s.name, kKindNames[k], run.toDevice[k], run.toEar[k]);
      allDevice.insert(allDevice.end(), run.toDevice[k].begin(), run.toDevice[k].end());
      allEar.insert(allEar.end(), run.toEar[k].begin(), run.toEar[k].end());
    }
    Print(s.name, "every edit", allDevice, allEar);
    music += run.music;
    cpu += run.cpu;
  }
  std::printf("%.1f s of music; cost: %.3f ms of CPU per second of music (%.3f%% of one core)\n",
              music, 1000 * cpu / music, 100 * cpu / music);
  return 0;
}
