// Turns a pattern into bits: rows timed by the tempo, four channels mixed, each bit to the sink.
#pragma once

#include <cstdint>
#include <vector>

#include "tracker/engine/channel_mixer.h"
#include "tracker/sinks/bit_sink.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// Which channels are heard, bit c for channel c + 1. A silent channel plays on as zeros: its
// position moves exactly as if it were heard.
using ChannelMask = uint8_t;
constexpr ChannelMask kAllChannels = 0xF;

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

// Emits pattern p (0..100) into the open sink. A row ends with the first bit that carries the
// pattern's clock to or past the row's end, so the number of bits depends on the music.
void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   BitSink& sink, int pattern, RenderTally* tally = nullptr,
                   ChannelMask audible = kAllChannels);

}  // namespace tonvar
