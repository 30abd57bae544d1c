// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/live/live_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/errors.h"
#include "pulse/pulse_format.h"
#include "tracker/engine/renderer.h"
#include "tracker/engine/stretch_mixer.h"

namespace tonvar {

namespace {

// Renders a looping pattern or song into PCM, one block at a time. RenderBlock starts a row when
// none is open, mixes bits until the clock reaches the row's end or enough samples are added, then
// moves on to the next row. StartPattern picks the pattern at row 0, and StartOver restores the
// first state for each new pass. Row ends are measured from the start of the pattern. The profile
// is looked up by name so that the pointer kept is to the program's own entry, not to the caller's
// object.
const TimingProfile& ProgramProfile(const TimingProfile& timing) {
  const TimingProfile* profile = TimingNamed(timing.name);
  if (!profile) throw Error("There is no timing called " + std::string(timing.name) + ".");
  return *profile;
}

// A sample stored shorter while a channel plays it leaves the channel past its end: it goes
// on from the start. Without an edit no position is ever outside its sample.
void KeepInside(ChannelSet& channels, const SampleBank& bank) {
  for (ChannelState& channel : channels) {
    if (channel.sample >= kSampleCount) continue;
    const size_t size = bank.samples[channel.sample].Data.size();
    if (channel.position > 0 && static_cast<size_t>(channel.position) >= size) channel.position = 0;
  }
}

void AppendPulse(PulseShape shape, std::vector<int16_t>& pcm) {
  pcm.insert(pcm.end(), static_cast<size_t>(shape.silentSamples), int16_t{0});
  pcm.insert(pcm.end(), static_cast<size_t>(shape.loudSamples), kPulseLevel);
}

}  // namespace

LiveRenderer LiveRenderer::Pattern(int pattern, const ChannelSet& channels,
                                   const TimingProfile& timing) {
  if (pattern < 0 || pattern >= kPatternCount) throw RangeError();
  return LiveRenderer(Range::kPattern, pattern, channels, timing);
}

LiveRenderer LiveRenderer::Song(int start, const ChannelSet& channels,
                                const TimingProfile& timing) {
  if (start < 0) throw RangeError();
  return LiveRenderer(Range::kSong, start, channels, timing);
}

// pulses_ and clock_ are built through timing_, so timing_ must stay declared before them. start_
// is reset in the body and then copied over channels_, so that the first pass and the later ones
// begin alike.
LiveRenderer::LiveRenderer(Range range, int first, const ChannelSet& channels,
                           const TimingProfile& timing)
    : range_(range),
      first_(first),
      start_(channels),
      timing_(&ProgramProfile(timing)),
      channels_(channels),
      pulses_(*timing_),
      clock_(timing_->bitSeconds),
      entry_(range == Range::kSong ? first : -1),
      pattern_(range == Range::kPattern ? first : 0) {
  ResetChannels(start_);
  channels_ = start_;
}

void LiveRenderer::StartOver() {
  channels_ = start_;
  pulses_ = PreviewPulses(*timing_);
  if (range_ == Range::kSong) entry_ = first_;
}

bool LiveRenderer::StartPattern(const std::vector<int>& order) {
  if (range_ == Range::kSong) {
    // The list can shrink during play, so the first entry is tested again at each pattern's start,
    // and before StartOver sets entry_ back to first_, which could then index past the end.
    if (static_cast<size_t>(first_) >= order.size()) return false;
    if (static_cast<size_t>(entry_) >= order.size()) StartOver();
    pattern_ = order[static_cast<size_t>(entry_)];
  } else if (begun_) {
    // The first pass needs no restart: the constructor has just set everything up.
    StartOver();
  }
  if (pattern_ < 0 || pattern_ >= kPatternCount) throw RangeError();
  clock_ = BitClock(timing_->bitSeconds);
  originRow_ = 0;
  originSeconds_ = 0;
  return true;
}

// Within a pattern at one tempo, the bound the preview render compares its clock with.
double LiveRenderer::RowEnd(int tempo) {
  if (row_ == 0) {
    tempo_ = tempo;
  } else if (tempo != tempo_) {
    // Closes the stretch played at the old tempo. With rows of 0.125 s and a change at row 4,
    // originSeconds_ becomes 0.5 and originRow_ 4, so row 4 ends at 0.5 s plus one row of the new
    // length.
    originSeconds_ += static_cast<long double>(row_ - originRow_) * RowDuration(tempo_);
    originRow_ = row_;
    tempo_ = tempo;
  }
  const double duration = RowDuration(tempo_);
  if (originRow_ == 0) return rendering::RowEndBound(row_, duration);
  const long double end =
      originSeconds_ + static_cast<long double>(row_ + 1 - originRow_) * duration;
  double bound = static_cast<double>(end);
  if (static_cast<long double>(bound) < end) bound = std::nextafter(bound, 2 * bound + 1);
  return bound;
}

bool LiveRenderer::StartRow(const SongData& song) {
  if (row_ == 0 && !StartPattern(song.orderList)) return false;
  begun_ = true;
  rowEnd_ = RowEnd(song.tempo);
  for (int channel = 0; channel < kChannelCount; ++channel)
    SetChannel(channels_, channel, song.patterns.Cell(pattern_, channel, row_));
  playing_ = {range_ == Range::kSong ? entry_ : -1, pattern_, row_, samples_, 0};
  inRow_ = true;
  return true;
}

std::optional<LiveBlock> LiveRenderer::RenderBlock(const LiveSong& now, std::vector<int16_t>& pcm,
                                                   size_t samples) {
  // Taken before StartRow, which sets inRow_.
  const bool starts = !inRow_;
  if (starts && !StartRow(now.song)) return std::nullopt;
  if (now.jamPress != jamPress_) {
    jamPress_ = now.jamPress;
    jamPosition_ = 0;
  }
  KeepInside(channels_, now.bank);
  const size_t before = pcm.size();
  // RenderRow passes the largest size_t, and adding that to a filled buffer's size would wrap
  // round; capping it at the room left keeps the sum in range.
  const size_t until = before + std::min(samples, pcm.max_size() - before);
  while (clock_.Seconds() < rowEnd_ && pcm.size() < until) {
    const bool bit = MixBit(channels_, now.bank, now.audible) != JamBit(now.jam);
    AppendPulse(pulses_.Next(bit), pcm);
    clock_.Advance(bit);
  }
  const auto added = static_cast<uint32_t>(pcm.size() - before);
  samples_ += added;
  playing_.samples += added;
  // The clock is not set back between rows, so the time by which the last bit overruns this row
  // comes off the next one.
  const LiveBlock block{playing_, starts, clock_.Seconds() >= rowEnd_};
  if (block.endsRow) {
    inRow_ = false;
    if (++row_ == kRowsPerPattern) {
      row_ = 0;
      if (range_ == Range::kSong) ++entry_;
    }
  }
  return block;
}

std::optional<LiveRow> LiveRenderer::RenderRow(const LiveSong& now, std::vector<int16_t>& pcm) {
  const auto block = RenderBlock(now, pcm, std::numeric_limits<size_t>::max());
  if (!block) return std::nullopt;
  return block->row;
}

bool LiveRenderer::JamBit(const SmpRec* sample) {
  if (!sample) return false;
  const std::string& data = sample->Data;
  if (jamPosition_ < 0 || static_cast<size_t>(jamPosition_) >= data.size()) return false;
  const bool bit = data[static_cast<size_t>(jamPosition_)] == '1';
  // A loop outside the text leaves a position that the test above refuses, so the jam stays silent
  // until the next press. With 3 characters and loop 1 the positions played are 0, 1, 2, 1, 2.
  if (static_cast<size_t>(++jamPosition_) >= data.size()) jamPosition_ = sample->Loop;
  return bit;
}

}  // namespace tonvar
