// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/audio/pulse_track.h"

#include <algorithm>

namespace tonvar {

namespace {

// Turns a song into pulses of silent and loud samples, mixed or one channel alone. SongTrack
// renders the song to bits and walks them once, noting at which sample and T-state each row
// starts. StemTrack takes those rows as its grid, so it needs a finished SongTrack, and it cuts
// its own pulses to fit them.
Pulse PulseOf(PulseShape shape) {
  return {static_cast<uint8_t>(shape.silentSamples), static_cast<uint8_t>(shape.loudSamples)};
}

// One channel playing on by itself, bit after bit, as MixBit moves it.
class LoneChannel {
 public:
  LoneChannel(const SampleBank& bank, ChannelState state) : bank_(bank), state_(state) {}

  // A new sample number restarts the channel, the same one plays on.
  void Set(int sample) {
    if (state_.sample == sample) return;
    state_.sample = static_cast<uint8_t>(sample);
    state_.position = 0;
  }
  bool Next() {
    // A number past the bank's samples sounds as 0 bits and leaves the position where it is.
    if (state_.sample >= kSampleCount) return false;
    const SmpRec& sample = bank_.samples[state_.sample];
    if (state_.position < 0 || static_cast<size_t>(state_.position) >= sample.Data.size())
      return false;
    const bool one = sample.Data[static_cast<size_t>(state_.position)] == '1';
    // With 4 bits and Loop 2 the positions run 0, 1, 2, 3, 2, 3 and so on. A Loop outside the data
    // makes the check above give 0 bits until another sample is set.
    if (static_cast<size_t>(++state_.position) >= sample.Data.size()) state_.position = sample.Loop;
    return one;
  }

 private:
  const SampleBank& bank_;
  ChannelState state_;
};

}  // namespace

PulseTrack SongTrack(TrackerState& state, const RenderRequest& range) {
  PackedBits bits;
  const RenderReport report = RenderBits(state, range, bits);
  PulseTrack track;
  track.pulses.reserve(bits.count);
  track.rows.reserve(report.rows.size());
  PreviewPulses pulses(range.timing);
  uint64_t ones = 0;
  auto row = report.rows.begin();
  for (uint64_t bit = 0; bit < bits.count; ++bit) {
    // Rows are noted before their first bit is counted, so `ones` covers just the bits before it.
    // Several rows may start on the same bit.
    for (; row != report.rows.end() && row->bit == bit; ++row)
      track.rows.push_back(
          {row->pattern, row->row, track.frames, TapeTStates(range.timing, bit, ones)});
    const bool one = bits.At(bit);
    ones += one;
    const PulseShape shape = pulses.Next(one);
    track.pulses.push_back(PulseOf(shape));
    track.frames += static_cast<uint64_t>(shape.Samples());
  }
  return track;
}

PulseTrack StemTrack(const TrackerState& state, const ChannelSet& before, const PulseTrack& song,
                     int channel, const TimingProfile& timing) {
  ChannelSet start = before;
  ResetChannels(start);
  LoneChannel lone(state.bank, start[static_cast<size_t>(channel)]);
  PulseTrack stem;
  stem.pulses.reserve(song.pulses.size());
  stem.rows.reserve(song.rows.size());
  for (size_t i = 0; i < song.rows.size(); ++i) {
    const TrackRow& row = song.rows[i];
    const uint64_t end = i + 1 < song.rows.size() ? song.rows[i + 1].sample : song.frames;
    stem.rows.push_back({row.pattern, row.row, stem.frames, row.tStates});
    lone.Set(state.song.patterns.Cell(row.pattern, channel, row.row));
    // Each row starts its pulses afresh from the song's time, so no drift carries over from the
    // row before.
    PreviewPulses pulses(timing, row.tStates);
    while (stem.frames < end) {
      const PulseShape shape = pulses.Next(lone.Next());
      const uint64_t left = end - stem.frames;
      const auto silent = std::min<uint64_t>(static_cast<uint64_t>(shape.silentSamples), left);
      // With 5 samples left, a pulse of 3 silent and 4 loud becomes 3 and 2; with 2 left it
      // becomes 2 and 0.
      const auto loud = std::min<uint64_t>(static_cast<uint64_t>(shape.loudSamples), left - silent);
      stem.pulses.push_back({static_cast<uint8_t>(silent), static_cast<uint8_t>(loud)});
      stem.frames += silent + loud;
    }
  }
  return stem;
}

}  // namespace tonvar
