#include "tracker/engine/engine_operations.h"

#include <vector>

#include "tracker/engine/renderer.h"

namespace tonvar {

void SelectWavSink(SinkSet& sinks) {
  sinks.selected = &sinks.wav;
}
void SelectTapeSink(SinkSet& sinks) {
  sinks.selected = &sinks.tape;
}

void RenderPatterns(TrackerState& state, SinkKind sink, std::span<const int> patterns) {
  if (sink == SinkKind::WavPreview)
    SelectWavSink(state.sinks);
  else
    SelectTapeSink(state.sinks);
  BitSink& output = *state.sinks.selected;
  output.Open();
  try {
    ResetChannels(state.channels);
    for (int pattern : patterns)
      RenderPattern(state.song, state.bank, state.channels, output, pattern);
  } catch (...) {
    output.Abandon();
    throw;
  }
  output.Close();
}

void PlayPattern(TrackerState& state) {
  const int pattern = state.editing.currentPattern;
  RenderPatterns(state, SinkKind::WavPreview, std::span(&pattern, 1));
}

namespace {
void RenderOrderList(TrackerState& state, SinkKind sink, int start) {
  const std::vector<int>& order = state.song.orderList;
  if (order.empty()) return;
  if (start < 0) throw RangeError();
  std::vector<int> patterns;
  if (static_cast<size_t>(start) < order.size())
    patterns.assign(order.begin() + start, order.end());
  RenderPatterns(state, sink, patterns);
}
}  // namespace

void PlaySong(TrackerState& state, int start) {
  RenderOrderList(state, SinkKind::WavPreview, start);
}

void MakeBinary(TrackerState& state, int start) {
  RenderOrderList(state, SinkKind::TapeBinary, start);
}

void AuditionSample(TrackerState& state, int sample) {
  if (sample < 0 || sample >= kSampleCount) throw RangeError();
  PatternStore& cells = state.song.patterns;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    cells.Cell(kAuditionPattern, 0, row) = static_cast<uint8_t>(sample);
    for (int block = 1; block < kChannelCount; ++block)
      cells.Cell(kAuditionPattern, block, row) = 0;
  }
  const int pattern = kAuditionPattern;
  RenderPatterns(state, SinkKind::WavPreview, std::span(&pattern, 1));
}

}  // namespace tonvar
