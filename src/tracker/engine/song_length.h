// SPDX-License-Identifier: GPL-3.0-or-later
// How long the order list plays from an entry to its end, found by rendering it without any
// output: what the export dialog tells before anything is written.
#pragma once

#include <cstdint>

#include "pulse/timing_profile.h"
#include "tracker/engine/engine_operations.h"

namespace tonvar {

struct SongLength {
  uint64_t bits = 0;
  uint64_t oneBits = 0;
  // The bits' pulses at the timing's T-states: how long the tape images play them, as a
  // render's report gives it.
  double tapeSeconds = 0;
};

// The order list from entry start to its end, each pattern rendered as a render of the song
// renders it (the channels reset first); the state's own channels stay as they are. An empty
// list, or a start past its end, is no length; an entry naming no pattern raises the render's
// error.
SongLength OrderListLength(const TrackerState& state, int start, const TimingProfile& timing);

}  // namespace tonvar
