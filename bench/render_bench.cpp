// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a 100-entry order list at tempo 100 to the preview WAV and to the binary, and
// writes the same number of bytes plainly to the same folder for comparison; and finds the
// length of the longest song a module holds (500 entries at tempo 100) without output, as the
// export dialog does before it opens. Prints figures.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_song.h"
#include "common/output_file.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/engine/song_length.h"

namespace {

using Clock = std::chrono::steady_clock;
using tonvar::bench::FillSong;

// Best of several runs, in seconds. Each run starts without its output file, removed before the
// clock starts: truncating the last run's file (tens of MB still in the page cache, some of it
// under writeback) took longer than the writing itself and made the figures wander.
double Best(int runs, const std::filesystem::path& output, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    std::filesystem::remove(output);
    auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  const int runs = 5;
  tonvar::TrackerState state;
  FillSong(state);

  uint64_t renderedBits = 0;
  const double wavSeconds = Best(runs, folder / "bench-preview.wav", [&] {
    renderedBits = tonvar::PlaySong(state, 0, folder / "bench-preview.wav").bits;
  });
  const double bits = static_cast<double>(renderedBits);
  const auto wavBytes = std::filesystem::file_size(folder / "bench-preview.wav");
  const double tapeSeconds = Best(runs, folder / "bench-tape.bin",
                                  [&] { tonvar::MakeBinary(state, 0, folder / "bench-tape.bin"); });
  const auto tapeBytes = std::filesystem::file_size(folder / "bench-tape.bin");

  const std::vector<uint8_t> chunk(1 << 16, 0x5A);
  const double rawSeconds = Best(runs, folder / "bench-raw.bin", [&] {
    tonvar::OutputFile file;
    file.Create(folder / "bench-raw.bin");
    for (uint64_t left = wavBytes; left > 0;) {
      const size_t n = std::min<uint64_t>(left, chunk.size());
      file.Append(std::span(chunk.data(), n));
      left -= n;
    }
    file.Close();
  });
  for (const char* name : {"bench-preview.wav", "bench-tape.bin", "bench-raw.bin"})
    std::filesystem::remove(folder / name);

  tonvar::TrackerState longest = state;
  for (int i = 100; i < 500; ++i) longest.song.orderList.push_back(i % 10);
  double lengthSeconds = 1e9;
  tonvar::SongLength length;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    length = tonvar::OrderListLength(longest, 0, tonvar::kPreviewTiming);
    lengthSeconds =
        std::min(lengthSeconds, std::chrono::duration<double>(Clock::now() - start).count());
  }

  std::printf("order list: 100 entries at tempo 100, %.0f bits, best of %d runs\n", bits, runs);
  std::printf("preview WAV : %8.2f ms  %7.1f Mbit/s  %7.1f MB/s  (%llu bytes)\n", wavSeconds * 1e3,
              bits / wavSeconds / 1e6, wavBytes / wavSeconds / 1e6,
              static_cast<unsigned long long>(wavBytes));
  std::printf("plain write : %8.2f ms  %7.1f MB/s  (same bytes, same folder)\n", rawSeconds * 1e3,
              wavBytes / rawSeconds / 1e6);
  std::printf("WAV / plain : %8.2f x\n", wavSeconds / rawSeconds);
  std::printf("binary      : %8.2f ms  %7.1f Mbit/s  (%llu bytes)\n", tapeSeconds * 1e3,
              bits / tapeSeconds / 1e6, static_cast<unsigned long long>(tapeBytes));
  std::printf("song length : %8.2f ms  %7.1f Mbit/s  (500 entries, %.0f s of song, no output)\n",
              lengthSeconds * 1e3, static_cast<double>(length.bits) / lengthSeconds / 1e6,
              length.tapeSeconds);
  return 0;
}
