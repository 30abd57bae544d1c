// Writes the example modules shipped in this folder, so that they are made, not hand-edited.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tracker/song/module_file.h"

namespace {

using tonvar::SongData;

// A two-pattern loop: a melody on channel 1, a bass on channel 2, noise hits on channel 3.
SongData FirstSong() {
  SongData song;
  song.tempo = 30;
  const int melody[2][8] = {{5, 7, 9, 7, 5, 4, 5, 0}, {9, 10, 12, 10, 9, 7, 9, 0}};
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int step = 0; step < 8; ++step) {
      for (int row = step * 8; row < step * 8 + 6; ++row)
        song.patterns.Cell(pattern, 0, row) = static_cast<uint8_t>(melody[pattern][step]);
    }
    for (int row = 0; row < tonvar::kRowsPerPattern; ++row)
      song.patterns.Cell(pattern, 1, row) = row % 16 < 12 ? (pattern ? 21 : 23) : 0;
    for (int row = 4; row < tonvar::kRowsPerPattern; row += 8)
      song.patterns.Cell(pattern, 2, row) = 27;
  }
  song.orderList = {0, 1, 0, 1};
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  try {
    SongData first = FirstSong();
    tonvar::SaveModule(first, folder / "first.tnv");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
