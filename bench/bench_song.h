// SPDX-License-Identifier: GPL-3.0-or-later
// The song the render and audio benchmarks time: a bank of 48 scrambled loops and a 100-entry
// order list of 10 busy patterns at tempo 100.
#pragma once

#include <cstdint>
#include <string>

#include "tracker/engine/engine_operations.h"

namespace tonvar::bench {

inline void FillSong(tonvar::TrackerState& state) {
  for (int i = 0; i < tonvar::kSampleCount; ++i) {
    std::string bits;
    for (int k = 0; k <= i; ++k) bits += (k * 7 + i) % 3 ? '1' : '0';
    state.bank[i] = {bits + "0", 0};
  }
  state.bank[0] = {"0", 0};
  for (int p = 0; p < 10; ++p)
    for (int c = 0; c < tonvar::kChannelCount; ++c)
      for (int r = 0; r < tonvar::kRowsPerPattern; r += 2 + c)
        state.song.patterns.Cell(p, c, r) = static_cast<uint8_t>((p * 5 + c * 11 + r) % 48);
  state.song.tempo = 100;
  for (int i = 0; i < 100; ++i) state.song.orderList.push_back(i % 10);
}

}  // namespace tonvar::bench
