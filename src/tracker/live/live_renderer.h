// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a pattern or the song row by row while it plays, reading the song as it is at the
// start of every row: an edit is heard from the first row not yet rendered. With no edit, the
// stream is, sample for sample, the preview file of the same operation played in a loop.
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

// What a row reads, as the document holds it when the row starts.
struct LiveSong {
  const SongData& song;
  const SampleBank& bank;
  ChannelMask audible = kAllChannels;
};

// Where a rendered row lies in the stream.
struct LiveRow {
  int entry;  // the order list entry, or -1 for a single pattern
  int pattern;
  int row;
  uint64_t firstSample;  // counted from the start of the stream
  uint32_t samples;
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

  // Appends the next row's samples to pcm and says where it lies; nothing once the order list
  // has no entry at the start any more. A pattern number outside 0..100, a cell above 47 or a
  // sample that cannot be mixed raise a range error, as the preview render does.
  std::optional<LiveRow> RenderRow(const LiveSong& now, std::vector<int16_t>& pcm);

  // A fifth voice, exclusive-or mixed over the music from the next row rendered, from the
  // sample's first character, until EndJam. A sample that cannot be mixed is silent.
  void Jam(const SmpRec& sample);
  void EndJam() { jam_.reset(); }
  bool Jamming() const { return jam_.has_value(); }

  uint64_t SamplesRendered() const { return samples_; }
  const TimingProfile& Timing() const { return *timing_; }

 private:
  enum class Range { kPattern, kSong };
  LiveRenderer(Range range, int first, const ChannelSet& channels, const TimingProfile& timing);

  // Starts the pattern at the place reached; false when the song has nothing left to play.
  bool StartPattern(const std::vector<int>& order);
  // The channels and the pulses as at the start of the stream: the preview file again.
  void StartOver();
  double RowEnd(int tempo);
  bool JamBit();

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
  // The tempo of the rows rendered so far in this pattern, and where its rows are counted
  // from: a tempo changed within a pattern times the rows after it from the change.
  int tempo_ = 0;
  int originRow_ = 0;
  long double originSeconds_ = 0;
  uint64_t samples_ = 0;

  struct JamVoice {
    SmpRec sample;
    int32_t position = 0;
  };
  std::optional<JamVoice> jam_;
};

}  // namespace tonvar
