// SPDX-License-Identifier: GPL-3.0-or-later
// The audio to share of a 100-entry order list at tempo 100 (about 9 minutes), played 1, 10
// and 100 times: written to a sink that only counts the bytes, so that the time per second of
// sound shows whether a long export grows in proportion to its length; then the song once to a
// WAV file in the folder given. Prints figures.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_song.h"
#include "tracker/audio/audio_export.h"

namespace {

using Clock = std::chrono::steady_clock;
using tonvar::bench::FillSong;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  tonvar::TrackerState state;
  FillSong(state);
  tonvar::AudioRequest request;
  std::printf("order list: 100 entries at tempo 100\n");
  for (int loops : {1, 10, 100}) {
    request.loops = loops;
    uint64_t bytes = 0;
    const auto start = Clock::now();
    const tonvar::AudioReport report = tonvar::StreamAudio(
        state, request, [&](std::span<const uint8_t> chunk) { bytes += chunk.size(); });
    const double seconds = Since(start);
    std::printf(
        "%3d loops to a counting sink: %8.3f s for %7.0f s of sound (%llu bytes, %s): %.3f ms "
        "per minute of sound\n",
        loops, seconds, report.Seconds(), static_cast<unsigned long long>(bytes),
        bytes > 0xFFFFFFFFull ? "RF64" : "WAV", seconds * 1e3 / (report.Seconds() / 60));
  }

  request.loops = 1;
  const std::filesystem::path wav = folder / "bench-audio.wav";
  std::filesystem::remove(wav);
  const auto start = Clock::now();
  tonvar::ExportAudio(state, request, wav);
  const double seconds = Since(start);
  const auto bytes = std::filesystem::file_size(wav);
  std::filesystem::remove(wav);
  std::printf("one playing to a WAV file, synced: %.3f s, %.0f MB/s (%llu bytes)\n", seconds,
              static_cast<double>(bytes) / seconds / 1e6, static_cast<unsigned long long>(bytes));
  return 0;
}
