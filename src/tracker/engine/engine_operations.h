// The four operations behind the transport buttons and the palette: select a sink, open it,
// reset the channels, render, close.
#pragma once

#include <span>

#include "tracker/engine/channel_mixer.h"
#include "tracker/sinks/tape_binary_sink.h"
#include "tracker/sinks/wav_preview_sink.h"
#include "tracker/song/sample_bank.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// The two sinks and the one the renderer feeds now.
struct SinkSet {
  WavPreviewSink wav;
  TapeBinarySink tape;
  BitSink* selected = nullptr;
};

// The tracker's program-wide state: one instance per program, passed explicitly.
struct TrackerState {
  SongData song;
  SampleBank bank;
  EditingState editing;
  ChannelSet channels;
  SinkSet sinks;
};

enum class SinkKind { WavPreview, TapeBinary };

void SelectWavSink(SinkSet& sinks);
void SelectTapeSink(SinkSet& sinks);

// On an error the run stops where it stands; what was emitted stays in the file and Close
// does not run.
void RenderPatterns(TrackerState& state, SinkKind sink, std::span<const int> patterns);

void PlayPattern(TrackerState& state);
// Render the order list from entry start to its end. An empty order list touches no file.
void PlaySong(TrackerState& state, int start);
void MakeBinary(TrackerState& state, int start);
// Fills channel 1 of the audition pattern with sample s, clears channels 2..4, renders it.
void AuditionSample(TrackerState& state, int sample);

}  // namespace tonvar
