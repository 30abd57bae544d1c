// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/stretch_mixer.h"

#include <cmath>
#include <string>

namespace tonvar::rendering {

namespace {

// Lays a sample out as one byte a bit, its loop unrolled past the end, and points each channel at
// those bytes for a row. Resolve gets them from SampleBits::For, which lays a sample out on first
// use and keeps it; StorePositions carries the moved positions back to the channel set. The
// pointers belong to the SampleBits object, so it must outlive the live channels.
std::vector<uint8_t> LoopedBits(const SmpRec& sample) {
  const std::string& text = sample.Data;
  const size_t size = text.size();
  std::vector<uint8_t> bits(size + kStretch);
  for (size_t i = 0; i < size; ++i) bits[i] = text[i] == '1';
  if (static_cast<uint32_t>(sample.Loop) >= size) return bits;
  const size_t period = size - static_cast<size_t>(sample.Loop);
  // With 10 characters and loop 4 the period is 6: bits[10] copies bits[4], and bits[16] copies
  // bits[10], itself a copy.
  for (size_t i = size; i < bits.size(); ++i) bits[i] = bits[i - period];
  return bits;
}

}  // namespace

const uint8_t* SampleBits::For(int channel, int sample) {
  if (!((audible_ >> channel) & 1)) return Zeros();
  std::vector<uint8_t>& bits = looped_[sample];
  // Even a sample with no text is laid out as kStretch bytes, so empty means not made yet.
  if (bits.empty()) bits = LoopedBits(bank_.samples[sample]);
  return bits.data();
}

const uint8_t* SampleBits::Zeros() {
  if (zeros_.empty()) {
    size_t longest = 0;
    for (const SmpRec& sample : bank_.samples) longest = std::max(longest, sample.Data.size());
    zeros_.assign(longest + kStretch, 0);
  }
  return zeros_.data();
}

void Resolve(const ChannelSet& channels, const SampleBank& bank, SampleBits& bits,
             LiveChannels& live) {
  for (int c = 0; c < kChannelCount; ++c) {
    const ChannelState& state = channels[c];
    if (state.sample >= kSampleCount) throw RangeError();
    const SmpRec& sample = bank.samples[state.sample];
    live[c] = {bits.For(c, state.sample), static_cast<uint32_t>(sample.Data.size()), sample.Loop,
               state.position};
  }
}

void StorePositions(ChannelSet& channels, const LiveChannels& live) {
  for (int c = 0; c < kChannelCount; ++c) channels[c].position = live[c].position;
}

double RowEndBound(int row, double rowDuration) {
  const long double end = static_cast<long double>(row + 1) * rowDuration;
  double bound = static_cast<double>(end);
  // The cast may round below the exact end; one step up mends that.
  if (static_cast<long double>(bound) < end) bound = std::nextafter(bound, 2 * bound + 1);
  return bound;
}

}  // namespace tonvar::rendering
