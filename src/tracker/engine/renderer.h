// Turns a pattern into bits: rows timed by the tempo, four channels mixed, each bit to the sink.
#pragma once

#include "tracker/engine/channel_mixer.h"
#include "tracker/sinks/bit_sink.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// Seconds per row: ((tempo / 100) * 4 + 1) / 64, formed in 80-bit precision.
double RowDuration(int tempo);

// Emits pattern p (0..100) into the open sink. A row ends with the first bit that carries the
// pattern's clock to or past the row's end, so the number of bits depends on the music.
void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   BitSink& sink, int pattern);

}  // namespace tonvar
