// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/song_length.h"

#include "tracker/engine/renderer.h"

namespace tonvar {

namespace {

// Takes the bits and keeps none: the renderer's tally counts them.
struct DroppingWriter {
  void Put(bool) {}
};

}  // namespace

SongLength OrderListLength(const TrackerState& state, int start, const TimingProfile& timing) {
  const std::vector<int>& order = state.song.orderList;
  // Tested before the cast below, which would turn -1 into a huge index, skip the loop and pass
  // off a bad start as a length of zero.
  if (start < 0) throw RangeError();
  ChannelSet channels = state.channels;
  ResetChannels(channels);
  DroppingWriter writer;
  RenderTally tally;
  // The channels are reset once, before the loop, and the one set then serves each pattern in
  // turn.
  for (size_t entry = static_cast<size_t>(start); entry < order.size(); ++entry)
    RenderPattern(state.song, state.bank, channels, writer, order[entry], &tally, kAllChannels,
                  timing);
  const double tStates = static_cast<double>(TapeTStates(timing, tally.bits, tally.oneBits));
  return {tally.bits, tally.oneBits, tStates / static_cast<double>(kTStatesPerSecond)};
}

}  // namespace tonvar
