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

// Sample numbers of the shipped bank: 1..24 are C1..B2, then bass tones, noise and drums.
constexpr int kC1 = 1;
constexpr int kClick = 41;
constexpr int kSnare = 45;
constexpr int kKick = 47;

int Note(int semitoneFromC1) {
  return kC1 + semitoneFromC1;
}

// Fills rows [from, from + length) of one channel with a sample; the cell after it rests so
// that the next hit of the same sample starts it again.
void Hold(SongData& song, int pattern, int channel, int from, int length, int sample) {
  for (int row = from; row < from + length && row < tonvar::kRowsPerPattern; ++row)
    song.patterns.Cell(pattern, channel, row) = static_cast<uint8_t>(sample);
}

// Four bars in A minor (Am, F, C, G), one pattern each: melody on channel 1, arpeggio on 2,
// bass on 3, drums on 4.
SongData DemoSong() {
  SongData song;
  song.tempo = 12;
  // Semitones from C1: chord tones (root, third, fifth) and a melody line per bar.
  const int chords[4][3] = {{9, 12, 16}, {5, 9, 12}, {0, 4, 7}, {7, 11, 14}};
  const int melody[4][8] = {{21, 19, 16, 19, 21, 23, 21, 16},
                            {17, 16, 14, 12, 14, 16, 17, 21},
                            {19, 16, 12, 16, 19, 21, 19, 14},
                            {19, 17, 14, 11, 14, 17, 19, 23}};
  for (int pattern = 0; pattern < 4; ++pattern) {
    for (int step = 0; step < 8; ++step)
      Hold(song, pattern, 0, step * 8, 7, Note(melody[pattern][step]));
    for (int step = 0; step < 16; ++step)
      Hold(song, pattern, 1, step * 4, 3, Note(chords[pattern][step % 3]));
    for (int beat = 0; beat < 4; ++beat) {
      Hold(song, pattern, 2, beat * 16, 6, Note(chords[pattern][0]));
      Hold(song, pattern, 2, beat * 16 + 8, 6, Note(chords[pattern][beat % 2 ? 2 : 0]));
    }
    for (int beat = 0; beat < 4; ++beat) {
      Hold(song, pattern, 3, beat * 16, 4, kKick);
      Hold(song, pattern, 3, beat * 16 + 8, 4, kSnare);
      Hold(song, pattern, 3, beat * 16 + 4, 1, kClick);
      Hold(song, pattern, 3, beat * 16 + 12, 1, kClick);
    }
  }
  song.orderList = {0, 1, 2, 3, 0, 1, 2, 3};
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  try {
    SongData first = FirstSong();
    tonvar::SaveModule(first, folder / "first.tnv");
    SongData demo = DemoSong();
    tonvar::SaveModule(demo, folder / "demo.tnv");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
