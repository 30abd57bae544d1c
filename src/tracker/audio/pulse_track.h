// SPDX-License-Identifier: GPL-3.0-or-later
// One playing of a song as the audio to share sounds it: its pulses, each a silent stretch and a
// loud one, and the sample where each row starts. A stem plays one channel alone on the song's
// rows, so that it lasts exactly as long as the song and starts every row on the song's sample.
#pragma once

#include <cstdint>
#include <vector>

#include "tracker/engine/engine_operations.h"

namespace tonvar {

struct Pulse {
  uint8_t silent;  // samples
  uint8_t loud;
};

struct TrackRow {
  int pattern;
  int row;
  uint64_t sample;   // the row's first sample in the track
  uint64_t tStates;  // its time in the song at the timing's T-states
};

struct PulseTrack {
  std::vector<Pulse> pulses;
  uint64_t frames = 0;  // the samples of one playing
  std::vector<TrackRow> rows;
};

// The song as the range names it, its channels mixed as the preview mixes them: pulse for
// pulse the preview. An empty order list gives an empty track.
PulseTrack SongTrack(TrackerState& state, const RenderRequest& range);

// Channel `channel` (0..3) alone on the song's rows: each row runs from the song's first sample
// of it to the song's first sample of the next (or the song's end), and sounds the channel's
// bits from the row's start as pulses of the timing, the last one cut where the row ends. The
// channel plays on from row to row as the song's cells say, starting from the channels as they
// stood before the song was rendered (`before`); a sample it cannot read on holds 0 bits.
PulseTrack StemTrack(const TrackerState& state, const ChannelSet& before, const PulseTrack& song,
                     int channel, const TimingProfile& timing);

}  // namespace tonvar
