// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/channel_mixer.h"

namespace tonvar {

void SetChannel(ChannelSet& channels, int channel, int sample) {
  // Numbers 48 to 255 pass here, but MixBit throws on them.
  if (channel < 0 || channel >= kChannelCount || sample < 0 || sample > 255) throw RangeError();
  ChannelState& state = channels[static_cast<size_t>(channel)];
  if (state.sample == sample) return;
  state.sample = static_cast<uint8_t>(sample);
  state.position = 0;
}

void ResetChannels(ChannelSet& channels) {
  for (int channel = 0; channel < kChannelCount; ++channel) SetChannel(channels, channel, 0);
}

bool MixBit(ChannelSet& channels, const SampleBank& bank, ChannelMask audible) {
  bool bit = false;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const ChannelState& state = channels[static_cast<size_t>(channel)];
    if (state.sample >= kSampleCount) throw RangeError();
    const std::string& data = bank.samples[state.sample].Data;
    // Position 0 already fails on an empty sample, and silent channels are checked too.
    if (state.position < 0 || static_cast<size_t>(state.position) >= data.size())
      throw RangeError();
    // Two 1s cancel to 0 and three give 1; a character other than '1' counts as 0.
    bit ^= ((audible >> channel) & 1) && data[static_cast<size_t>(state.position)] == '1';
  }
  // Moving the channels in a second loop means a throw above leaves every position unchanged.
  for (ChannelState& state : channels) {
    const SmpRec& sample = bank.samples[state.sample];
    // With three characters and Loop 1, the positions run 0, 1, 2, 1, 2.
    if (static_cast<size_t>(++state.position) >= sample.Data.size()) state.position = sample.Loop;
  }
  return bit;
}

}  // namespace tonvar
