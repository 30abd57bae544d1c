// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch of the longest loop a sample can hold in the editor, 2047 bits, with its
// strongest harmonic: the tool tip and the sample editor compute it on every keystroke, at the
// timing the song's window has.
#include <benchmark/benchmark.h>

#include <string>

#include "pulse/loop_pitch.h"

namespace {

using namespace tonvar;

constexpr int kLoopBits = 2047;

// One period of the maximal-length sequence of x^11 + x^9 + 1: 2047 bits, 1024 of them 1,
// none repeating within the loop, so it is its own shortest period.
std::string MaximalLengthLoop() {
  std::string bits;
  unsigned state = 1;
  for (int i = 0; i < kLoopBits; ++i) {
    bits += (state & 1) ? '1' : '0';
    const unsigned feedback = ((state >> 0) ^ (state >> 2)) & 1;
    state = (state >> 1) | (feedback << 10);
  }
  return bits;
}

// The longest loop in samples (83907, 1946 harmonics in the band): one 0 among 1s.
std::string SingleZeroLoop() {
  return "0" + std::string(kLoopBits - 1, '1');
}

void Run(benchmark::State& state, const std::string& bits,
         const TimingProfile& timing = kPreviewTiming) {
  for (auto _ : state) {
    auto pitch = PitchOfLoop(bits, 0, timing);
    benchmark::DoNotOptimize(pitch);
  }
  const auto pitch = PitchOfLoop(bits, 0, timing);
  state.counters["period bits"] = pitch ? pitch->periodBits : 0;
  state.counters["period samples"] = pitch ? pitch->periodSamples : 0;
}

void BM_PitchOfMaximalLengthLoop(benchmark::State& state) {
  Run(state, MaximalLengthLoop());
}
BENCHMARK(BM_PitchOfMaximalLengthLoop)->Unit(benchmark::kMicrosecond);

void BM_PitchOfSingleZeroLoop(benchmark::State& state) {
  Run(state, SingleZeroLoop());
}
BENCHMARK(BM_PitchOfSingleZeroLoop)->Unit(benchmark::kMicrosecond);

// The same loops at the 48K machine's timing, whose square wave is summed bit by bit.
void BM_PitchOfMaximalLengthLoopAt48k(benchmark::State& state) {
  Run(state, MaximalLengthLoop(), k48kTiming);
}
BENCHMARK(BM_PitchOfMaximalLengthLoopAt48k)->Unit(benchmark::kMicrosecond);

void BM_PitchOfSingleZeroLoopAt48k(benchmark::State& state) {
  Run(state, SingleZeroLoop(), k48kTiming);
}
BENCHMARK(BM_PitchOfSingleZeroLoopAt48k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
