// SPDX-License-Identifier: GPL-3.0-or-later
// The song as an audio file to share: the preview's pulses centred and raised to peak at
// -1 dBFS, played a number of times and faded out, written as WAV or FLAC (16-bit mono,
// 44100 Hz) through libsndfile; and stems, one file per channel with the other three muted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/progress.h"
#include "pulse/timing_profile.h"
#include "tracker/engine/engine_operations.h"

namespace tonvar {

constexpr int kMaxAudioLoops = 100;
constexpr double kMaxFadeSeconds = 60;
// The level of a pulse's two halves: -1 dBFS of 16-bit full scale, 32768 * 10^(-1/20).
constexpr int16_t kAudioPeak = 29205;

struct AudioRequest {
  // What to play: the order list from an entry, or one pattern; the preview fields of the
  // request are set by the export.
  RenderRequest range = RenderRequest::OrderList(0);
  int loops = 1;  // how many times the song plays, 1..100
  // After the last loop the song plays on for this long, fading to silence; 0..60 s.
  double fadeSeconds = 0;
  // Told the frames written of all the export writes (the four stems together); may stop it.
  ProgressHook progress;
};

struct AudioReport {
  std::filesystem::path file;
  uint64_t frames = 0;      // samples at 44100 a second
  uint64_t songFrames = 0;  // one playing of the song
  double Seconds() const { return static_cast<double>(frames) / kSampleRate; }
};

// A name ending in .flac (in any case) writes FLAC, any other WAV.
bool IsFlacName(const std::filesystem::path& file);

// Writes the song to file, whole or not at all: a failure leaves what was there. An empty
// order list is refused before anything is written.
AudioReport ExportAudio(TrackerState& state, const AudioRequest& request,
                        const std::filesystem::path& file);

// The file name of a channel's stem (channel 0..3): "<name>-channel1.wav", ".flac" when flac
// is set.
std::string StemFileName(const std::string& name, int channel, bool flac);

// The stem of each channel, in folder and named by StemFileName. One-bit channels mix by
// exclusive-or, so the stems do not add up to the song.
std::vector<AudioReport> ExportStems(TrackerState& state, const AudioRequest& request,
                                     const std::filesystem::path& folder, const std::string& name,
                                     bool flac);

}  // namespace tonvar
