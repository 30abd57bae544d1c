// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a pattern or the song while it plays, in short blocks: a row reads its cells, the
// tempo and the order list as they are when it starts, and each block the mutes, the held
// sample and the bank as they are then, so that a cell is heard when its row plays and a mute
// a few milliseconds after it is made. Blocks end on a bit and rows where the clock says, so
// with no edit the stream is, sample for sample, the preview file of the same operation played
// in a loop.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pulse/bit_clock.h"
#include "pulse/timing_profile.h"
#include "tracker/engine/channel_mixer.h"
#include "tracker/song/sample_bank.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// What a block reads, as the document holds it when the block starts.
struct LiveSong {
  const SongData& song;
  const SampleBank& bank;
  ChannelMask audible = kAllChannels;
  // The sample held over the music as a fifth voice, exclusive-or mixed, and which press it
  // is: a new press starts it from its first character. A sample that cannot be mixed is
  // silent.
  const SmpRec* jam = nullptr;
  uint64_t jamPress = 0;
};

// Where a rendered row lies in the stream.
struct LiveRow {
  int entry;  // the order list entry, or -1 for a single pattern
  int pattern;
  int row;
  uint64_t firstSample;  // counted from the start of the stream
  uint32_t samples;
};

// A stretch of a row's sound.
struct LiveBlock {
  LiveRow row;  // with the samples rendered of it so far
  bool startsRow;
  bool endsRow;
};

class LiveRenderer {
 public:
  // Pattern `pattern` over and over, each time from the channels as they stood at the start.
  static LiveRenderer Pattern(int pattern, const ChannelSet& channels,
                              const TimingProfile& timing = kPreviewTiming);
  // The order list from entry `start` to its end, then again from `start`, each time from the
  // channels as they stood at the start: as the looped preview of the song does.
  static LiveRenderer Song(int start, const ChannelSet& channels,
                           const TimingProfile& timing = kPreviewTiming);

  // Appends the next block to pcm: bits until it has grown by `samples` or the row ends, a row
  // starting first where the last one ended; nothing once the order list has no entry at the
  // start any more. A pattern number outside 0..100, a cell above 47 or a sample that cannot be
  // mixed raise a range error, as the preview render does. Within pcm's capacity a block
  // allocates nothing: it exceeds `samples` by less than one bit's pulse (under 64 samples).
  std::optional<LiveBlock> RenderBlock(const LiveSong& now, std::vector<int16_t>& pcm,
                                       size_t samples);
  // The rest of the row, or the next one whole, in one block.
  std::optional<LiveRow> RenderRow(const LiveSong& now, std::vector<int16_t>& pcm);

  uint64_t SamplesRendered() const { return samples_; }
  const TimingProfile& Timing() const { return *timing_; }

 private:
  enum class Range { kPattern, kSong };
  LiveRenderer(Range range, int first, const ChannelSet& channels, const TimingProfile& timing);

  // Starts the pattern at the place reached; false when the song has nothing left to play.
  bool StartPattern(const std::vector<int>& order);
  bool StartRow(const SongData& song);
  // The channels and the pulses as at the start of the stream: the preview file again.
  void StartOver();
  double RowEnd(int tempo);
  bool JamBit(const SmpRec* sample);

  Range range_;
  int first_;         // the pattern, or the order list entry the song starts from
  ChannelSet start_;  // the channels at the start, reset
  // One of the program's profiles, whose durations outlive every clock that points to them.
  const TimingProfile* timing_;
  ChannelSet channels_;
  PreviewPulses pulses_;
  BitClock clock_;
  int entry_;  // the order list entry playing, for a song
  int pattern_ = 0;
  int row_ = 0;
  bool begun_ = false;
  bool inRow_ = false;
  LiveRow playing_{};  // the row being rendered
  double rowEnd_ = 0;
  // The tempo of the rows rendered so far in this pattern, and where its rows are counted
  // from: a tempo changed within a pattern times the rows after it from the change.
  int tempo_ = 0;
  int originRow_ = 0;
  long double originSeconds_ = 0;
  uint64_t samples_ = 0;
  uint64_t jamPress_ = 0;
  int32_t jamPosition_ = 0;
};

}  // namespace tonvar
