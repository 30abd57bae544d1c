// SPDX-License-Identifier: GPL-3.0-or-later
// A pulse track as a sound file: its samples played a number of times and faded out, in a WAV
// (RF64 past the 4 GiB a WAV's sizes can count) or a FLAC file, 16-bit mono at 44100 Hz.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/output_file.h"
#include "common/progress.h"
#include "tracker/audio/pulse_track.h"

namespace tonvar {

// The level of a pulse's two halves: -1 dBFS of 16-bit full scale, 32768 * 10^(-1/20).
constexpr int16_t kAudioPeak = 29205;

// The most sound bytes a plain WAV holds: its RIFF size counts them and 36 bytes more in 32
// bits. A longer sound is written as RF64, whose sizes take 64 bits.
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// What a file plays: the track `loops` times, then on from its start for fadeFrames, falling in
// a straight line to silence.
struct Playing {
  const PulseTrack* track;
  int loops;
  uint64_t fadeFrames;
  uint64_t Frames() const { return track->frames * static_cast<uint64_t>(loops) + fadeFrames; }
};

// Frames written of the whole job, told to the progress hook after every block.
struct ProgressCount {
  const ProgressHook* hook;
  uint64_t done;
  uint64_t total;
};

// The header of a WAV of `frames` samples: the plain 44 bytes while the sound fits
// maxWavDataBytes, else RF64's 80.
std::vector<uint8_t> SoundWavHeader(uint64_t frames, uint64_t maxWavDataBytes = kMaxWavDataBytes);

// Where a sound file's bytes go, in order.
using ByteSink = std::function<void(std::span<const uint8_t>)>;

// Writes the playing as a WAV, header first: its length is known before the first sample, so
// nothing is ever rewritten.
void WriteWav(const Playing& playing, const ByteSink& sink, ProgressCount& progress,
              uint64_t maxWavDataBytes = kMaxWavDataBytes);

// A sound file being written: opened, without blocking, before the song is rendered, so that
// an output that cannot be opened is reported at once.
class SoundFile {
 public:
  SoundFile(const std::filesystem::path& path, bool flac);
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  ~SoundFile();

  // Writes the whole playing and closes the file; every failure raises the user's message.
  void Write(const Playing& playing, ProgressCount& progress, uint64_t maxWavDataBytes);

 private:
  void WriteFlac(const Playing& playing, ProgressCount& progress);

  std::unique_ptr<OutputFile> file_;
  bool flac_;
};

}  // namespace tonvar
