// SPDX-License-Identifier: GPL-3.0-or-later
// Four channels, each playing one sample a character per bit; their bits are XOR-mixed.
#pragma once

#include <array>
#include <cstdint>

#include "tracker/song/sample_bank.h"

namespace tonvar {

struct ChannelState {
  uint8_t sample = 0;  // any cell value; only 0..47 can be mixed
  int32_t position = 0;
};

// Lives for the whole run: a channel plays on across rows, patterns and operations.
using ChannelSet = std::array<ChannelState, kChannelCount>;

// Which channels are heard, bit c for channel c + 1. A silent channel plays on as zeros: its
// position moves exactly as if it were heard.
using ChannelMask = uint8_t;
constexpr ChannelMask kAllChannels = 0xF;

// A new sample number restarts the channel at position 0; the same one plays on.
void SetChannel(ChannelSet& channels, int channel, int sample);
// Puts every channel on sample 0; one already there keeps its position.
void ResetChannels(ChannelSet& channels);
// Reads all four bits, a silent channel's as 0, then moves every channel on (wrapping to the
// sample's loop). A sample number above 47, an empty sample or a position outside the text is a
// range error. The reference the renderer, which mixes a stretch of bits at a time, is held to.
bool MixBit(ChannelSet& channels, const SampleBank& bank, ChannelMask audible = kAllChannels);

}  // namespace tonvar
