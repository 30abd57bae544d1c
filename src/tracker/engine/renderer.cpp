#include "tracker/engine/renderer.h"

#include "tracker/sinks/tape_binary_sink.h"
#include "tracker/sinks/wav_preview_sink.h"

namespace tonvar {

double RowDuration(int tempo) {
  long double rows = (static_cast<long double>(tempo) / 100.0L * 4.0L + 1.0L) / 64.0L;
  return static_cast<double>(rows);
}

namespace {

// Instantiated per concrete sink so that the per-bit calls inline.
template <class Sink>
void RenderRows(const SongData& song, const SampleBank& bank, ChannelSet& channels, Sink& sink,
                int pattern) {
  const double rowDuration = RowDuration(song.tempo);
  double clock = 0.0;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    for (int channel = 0; channel < kChannelCount; ++channel)
      SetChannel(channels, channel, song.patterns.Cell(pattern, channel, row));
    const long double rowEnd = static_cast<long double>(row + 1) * rowDuration;
    while (rowEnd > static_cast<long double>(clock)) {
      if (MixBit(channels, bank)) sink.EmitOne(clock);
      else sink.EmitZero(clock);
    }
  }
}

}  // namespace

void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   BitSink& sink, int pattern) {
  if (pattern < 0 || pattern >= kPatternCount) throw RangeError();
  if (auto* wav = dynamic_cast<WavPreviewSink*>(&sink))
    RenderRows(song, bank, channels, *wav, pattern);
  else if (auto* tape = dynamic_cast<TapeBinarySink*>(&sink))
    RenderRows(song, bank, channels, *tape, pattern);
  else
    RenderRows(song, bank, channels, sink, pattern);
}

}  // namespace tonvar
