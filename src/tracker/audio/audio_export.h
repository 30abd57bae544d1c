// SPDX-License-Identifier: GPL-3.0-or-later
// The song as an audio file to share: the preview's pulses centred and raised to peak at
// -1 dBFS, played a number of times and faded out, written as WAV (RF64 past 4 GiB) or FLAC
// (16-bit mono, 44100 Hz); and stems, one file per channel played alone on the song's rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/progress.h"
#include "pulse/timing_profile.h"
#include "tracker/audio/audio_file.h"
#include "tracker/engine/engine_operations.h"

namespace tonvar {

constexpr int kMaxAudioLoops = 100;
constexpr double kMaxFadeSeconds = 60;

struct AudioRequest {
  // What to play: the order list from an entry, or one pattern, at a timing; the files the
  // range names are not written.
  RenderRequest range = RenderRequest::OrderList(0);
  int loops = 1;  // how many times the song plays, 1..100
  // After the last loop the song plays on for this long, fading to silence; 0..60 s.
  double fadeSeconds = 0;
  // Told the frames written of all the export writes (the four stems together); may stop it.
  ProgressHook progress;
  // The most sound bytes written as a plain WAV; a longer sound is written as RF64. Lowered
  // by tests.
  uint64_t plainWavBytes = kMaxWavDataBytes;
};

struct AudioReport {
  std::filesystem::path file;
  uint64_t frames = 0;              // samples at 44100 a second
  uint64_t songFrames = 0;          // one playing of the song
  std::vector<uint64_t> rowStarts;  // the first frame of each row in the first playing
  double Seconds() const { return static_cast<double>(frames) / kSampleRate; }
};

// A name ending in .flac (in any case) writes FLAC, any other WAV.
bool IsFlacName(const std::filesystem::path& file);

// Refuses, before anything is rendered, a file the audio cannot go to: FLAC, whose header gets
// its sizes at the end, into a FIFO, a socket or a terminal. A WAV's sizes come first: it goes
// into anything that can be written.
void RefuseAudioOutput(const std::filesystem::path& file, bool flac);

// Writes the song to file, whole or not at all: a failure or a cancel leaves what was there.
// An empty order list is refused before anything is written. A FIFO or a device is written
// straight; a FIFO without a reader fails at once.
AudioReport ExportAudio(TrackerState& state, const AudioRequest& request,
                        const std::filesystem::path& file);

// The file name of a channel's stem (channel 0..3): "<name>-channel1.wav", ".flac" when flac
// is set.
std::string StemFileName(const std::string& name, int channel, bool flac);

// Writes the song as a WAV to sink, header first, for an output that cannot seek such as
// standard output. The report names no file.
AudioReport StreamAudio(TrackerState& state, const AudioRequest& request, const ByteSink& sink);

// The stems' files, in folder and named by StemFileName.
std::vector<std::filesystem::path> StemFiles(const std::filesystem::path& folder,
                                             const std::string& name, bool flac);

// The stem of each channel into StemFiles: each lasts exactly as long as the song and starts
// every row on the song's sample. The four are renamed into place only once all are whole, so
// that a failure or a cancel leaves every old one. One-bit channels mix by exclusive-or, so the
// stems do not add up to the song.
std::vector<AudioReport> ExportStems(TrackerState& state, const AudioRequest& request,
                                     const std::filesystem::path& folder, const std::string& name,
                                     bool flac);

}  // namespace tonvar
