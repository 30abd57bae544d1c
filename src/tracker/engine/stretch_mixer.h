// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the row renderer is built from: a row is mixed a stretch of up to 64 bits at a
// time from the samples' bits with their loops laid out, and the loops are checked once per
// stretch instead of on every bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tracker/engine/channel_mixer.h"
#include "tracker/song/sample_bank.h"

namespace tonvar::rendering {

// Bits mixed per stretch of a row without a look at the loops; a row takes one to three.
constexpr uint32_t kStretch = 64;

// The looped bits of the samples one pattern plays, made when a channel first needs them: a
// sample's characters as bits (1 for '1', else 0), then one stretch more, its loop repeated, so
// that a stretch read from any position in the text is one contiguous read. After a loop
// outside the text, which fails where it is reached, the stretch is zeros that are read but
// never mixed. A silent channel reads zeros at the positions of its sample.
class SampleBits {
 public:
  SampleBits(const SampleBank& bank, ChannelMask audible) : bank_(bank), audible_(audible) {}

  const uint8_t* For(int channel, int sample);

 private:
  const uint8_t* Zeros();

  const SampleBank& bank_;
  ChannelMask audible_;
  std::array<std::vector<uint8_t>, kSampleCount> looped_;
  std::vector<uint8_t> zeros_;  // as long as the longest sample with a stretch after it
};

// A channel's sample resolved for the length of one row. It mixes exactly as MixBit does.
struct LiveChannel {
  const uint8_t* bits;
  uint32_t size;
  int32_t loop;
  int32_t position;

  // How many bits the channel gives from its position before a read fails, up to a stretch.
  // A negative position or loop wraps to a huge unsigned one: one test covers both ends.
  uint32_t Readable() const {
    const uint32_t at = static_cast<uint32_t>(position);
    if (at >= size) return 0;
    return static_cast<uint32_t>(loop) < size ? kStretch : std::min(kStretch, size - at);
  }
  // Moves on by n bits, n at most Readable(): as n single steps that each wrap to the loop.
  void Advance(uint32_t n) {
    const uint32_t at = static_cast<uint32_t>(position) + n;
    if (at < size)
      position = static_cast<int32_t>(at);
    else if (static_cast<uint32_t>(loop) >= size)
      position = loop;  // read no further: the next bit fails
    else
      position = loop + static_cast<int32_t>((at - static_cast<uint32_t>(loop)) %
                                             (size - static_cast<uint32_t>(loop)));
  }
};
using LiveChannels = LiveChannel[kChannelCount];

// Every row emits at least one bit, so a sample number above 47 fails at the row's start
// exactly where MixBit would fail on its first bit.
void Resolve(const ChannelSet& channels, const SampleBank& bank, SampleBits& bits,
             LiveChannels& live);
void StorePositions(ChannelSet& channels, const LiveChannels& live);

// The smallest double not below the row's end, formed exactly in 80 bits: for a double clock,
// "end > clock" holds exactly when "clock < this" does, so the per-bit test stays in doubles.
double RowEndBound(int row, double rowDuration);

// A whole stretch of all four channels' bits, mixed eight at a time; the looped bits hold a
// stretch after any position in the text. Only the readable ones are used. One array instead
// of four frees the registers the emitting loop needs.
inline std::array<uint8_t, kStretch> MixStretch(const LiveChannels& live) {
  std::array<uint8_t, kStretch> mixed;
  for (uint32_t i = 0; i < kStretch; i += 8) {
    uint64_t eight = 0;
    for (const LiveChannel& channel : live) {
      uint64_t bits;
      std::memcpy(&bits, channel.bits + channel.position + i, 8);
      eight ^= bits;
    }
    std::memcpy(mixed.data() + i, &eight, 8);
  }
  return mixed;
}

}  // namespace tonvar::rendering
