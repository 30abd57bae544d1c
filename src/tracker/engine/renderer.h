// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a pattern into bits: rows timed by the tempo, four channels mixed, each bit to a writer.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "pulse/bit_clock.h"
#include "pulse/timing_profile.h"
#include "tracker/engine/channel_mixer.h"
#include "tracker/engine/stretch_mixer.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// Seconds per row: ((tempo / 100) * 4 + 1) / 64, formed in 80-bit precision.
double RowDuration(int tempo);

// Where a row began in the bit stream: the index of its first bit, and how many 1 bits came
// before it (which, with the pulse lengths, gives its place in any output).
struct RowMark {
  int pattern;
  int row;
  uint64_t bit;
  uint64_t oneBits;
};

// Counts the bits a run of renders emits, and notes each row's start when rows is set.
struct RenderTally {
  uint64_t bits = 0;
  uint64_t oneBits = 0;
  std::vector<RowMark>* rows = nullptr;
};

// Where the rendered bits go, one Put per bit: the preview, the binary, a test's record. The
// renderer times the bits by its own clock, whichever writer takes them, and moves the writer
// into its loop for each pattern and back after it: a writer whose calls there all inline, and
// whose calls out of line never take its address, keeps its state in registers.
template <class Writer>
concept BitWriter = std::movable<Writer> && requires(Writer& writer, bool one) {
  writer.Put(one);
};

// Emits pattern p (0..100) into the writer. A row ends with the first bit that carries the
// pattern's clock to or past the row's end, so the number of bits depends on the music; each
// pattern's clock starts from 0 and counts each bit as the timing says. On an error the writer is
// back with what it took, and the channels stay where the mixing of every bit so far left them, the
// bit the writer failed on included.
template <BitWriter Writer>
void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   Writer& writer, int pattern, RenderTally* tally = nullptr,
                   ChannelMask audible = kAllChannels,
                   const TimingProfile& timing = kPreviewTiming);

namespace rendering {

// The tally's counts where the loop can keep them in registers.
struct BitCounts {
  uint64_t bits;
  uint64_t oneBits;
};

// Mixes and emits at most n bits, all readable on every channel, until the row ends. `mixed`
// counts them, the bit the writer fails on included. Inlined, as EmitRow is, into the one
// function that holds the writer, the clock and the counts as locals: passed on by reference,
// they would be kept in memory.
template <class Writer>
[[gnu::always_inline]] inline void EmitStretch(const LiveChannels& live, uint32_t n, Writer& writer,
                                               BitClock& clock, double rowEnd, uint64_t& oneBits,
                                               uint32_t& mixed) {
  const std::array<uint8_t, kStretch> bits = MixStretch(live);
  do {
    const bool bit = bits[mixed];
    ++mixed;
    oneBits += bit;
    writer.Put(bit);
    clock.Advance(bit);
  } while (mixed < n && clock.Seconds() < rowEnd);
}

// Emits one row, a stretch at a time, and moves the channels on by what was mixed, also when
// the writer fails.
template <class Writer>
[[gnu::always_inline]] inline void EmitRow(LiveChannels& live, Writer& writer, BitClock& clock,
                                           double rowEnd, BitCounts& counts) {
  auto moveOn = [&](uint32_t mixed) {
    for (LiveChannel& channel : live) channel.Advance(mixed);
    counts.bits += mixed;
  };
  while (clock.Seconds() < rowEnd) {
    uint32_t n = kStretch;
    for (const LiveChannel& channel : live) n = std::min(n, channel.Readable());
    if (n == 0) throw RangeError();
    uint32_t mixed = 0;
    try {
      EmitStretch(live, n, writer, clock, rowEnd, counts.oneBits, mixed);
    } catch (...) {
      moveOn(mixed);
      throw;
    }
    moveOn(mixed);
  }
}

}  // namespace rendering

template <BitWriter Writer>
void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   Writer& owner, int pattern, RenderTally* tally, ChannelMask audible,
                   const TimingProfile& timing) {
  using namespace rendering;
  if (pattern < 0 || pattern >= kPatternCount) throw RangeError();
  RenderTally scratch;
  RenderTally& marks = tally ? *tally : scratch;
  // As locals, the writer, the clock and the counts stay in registers, where the caller's
  // would be read back from memory after every byte the writer stores.
  Writer writer(std::move(owner));
  try {
    BitClock clock(timing.bitSeconds);
    BitCounts counts{marks.bits, marks.oneBits};
    const double rowDuration = RowDuration(song.tempo);
    SampleBits bits(bank, audible);
    LiveChannels live;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      if (marks.rows) marks.rows->push_back({pattern, row, counts.bits, counts.oneBits});
      for (int channel = 0; channel < kChannelCount; ++channel)
        SetChannel(channels, channel, song.patterns.Cell(pattern, channel, row));
      Resolve(channels, bank, bits, live);
      auto store = [&] {
        StorePositions(channels, live);
        marks.bits = counts.bits, marks.oneBits = counts.oneBits;
      };
      try {
        EmitRow(live, writer, clock, RowEndBound(row, rowDuration), counts);
      } catch (...) {
        store();
        throw;
      }
      store();
    }
  } catch (...) {
    owner = std::move(writer);
    throw;
  }
  owner = std::move(writer);
}

}  // namespace tonvar
