// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the example modules and the MIDI melody shipped in this folder, so that they are
// made, not hand-edited.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_access.h"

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

using Bytes = std::vector<uint8_t>;

void BigEndian(Bytes& bytes, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Chunk(Bytes& file, const char* tag, const Bytes& body) {
  file.insert(file.end(), tag, tag + 4);
  BigEndian(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
}

struct Event {
  uint32_t tick;
  Bytes bytes;
};

// Events in time order, note-offs first at a tick, written with running status as
// sequencers do: a note ends as a note-on of velocity 0.
Bytes Track(std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.bytes.back() == 0 && b.bytes.back() != 0;
  });
  Bytes body;
  uint32_t tick = 0;
  uint8_t running = 0;
  for (const Event& event : events) {
    uint32_t delta = event.tick - tick;
    Bytes time{static_cast<uint8_t>(delta & 0x7F)};
    while (delta >>= 7) time.insert(time.begin(), static_cast<uint8_t>(0x80 | (delta & 0x7F)));
    body.insert(body.end(), time.begin(), time.end());
    const bool repeat = event.bytes[0] == running;
    body.insert(body.end(), event.bytes.begin() + (repeat ? 1 : 0), event.bytes.end());
    running = event.bytes[0] < 0xF0 ? event.bytes[0] : 0;
    tick = event.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  return body;
}

// Notes of a channel: key and length in eighths (a key of 0 rests).
std::vector<Event> Line(int channel, const std::vector<std::pair<int, int>>& notes) {
  std::vector<Event> events;
  const auto status = static_cast<uint8_t>(0x90 | (channel - 1));
  uint32_t tick = 0;
  for (const auto& [key, eighths] : notes) {
    const uint32_t length = 48 * static_cast<uint32_t>(eighths);
    if (key > 0) {
      events.push_back({tick, {status, static_cast<uint8_t>(key), 96}});
      events.push_back({tick + length - 12, {status, static_cast<uint8_t>(key), 0}});
    }
    tick += length;
  }
  return events;
}

// A melody in the fifth octave over a bass, with a drum track: four bars at 100 beats a
// minute, 96 ticks a beat, format 1.
Bytes Melody() {
  const std::vector<std::pair<int, int>> melody = {{76, 2}, {76, 2}, {77, 2}, {79, 2}, {79, 2},
                                                   {77, 2}, {76, 2}, {74, 2}, {72, 2}, {72, 2},
                                                   {74, 2}, {76, 2}, {76, 3}, {74, 1}, {74, 4}};
  const std::vector<std::pair<int, int>> bass = {{48, 4}, {55, 4}, {48, 4}, {55, 4},
                                                 {48, 4}, {53, 4}, {55, 4}, {43, 4}};
  std::vector<std::pair<int, int>> drums;
  for (int beat = 0; beat < 16; ++beat) drums.push_back({beat % 2 ? 38 : 36, 2});
  Bytes header;
  BigEndian(header, 1, 2);
  BigEndian(header, 4, 2);
  BigEndian(header, 96, 2);
  Bytes file;
  Chunk(file, "MThd", header);
  Chunk(file, "MTrk", Track({{0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}}}));  // 600000 us a beat
  Chunk(file, "MTrk", Track(Line(1, melody)));
  Chunk(file, "MTrk", Track(Line(2, bass)));
  Chunk(file, "MTrk", Track(Line(10, drums)));
  return file;
}

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  try {
    SongData first = FirstSong();
    tonvar::SaveModule(first, folder / "first.tnv");
    SongData demo = DemoSong();
    tonvar::SaveModule(demo, folder / "demo.tnv");
    tonvar::WriteFileAtomically(folder / "melody.mid", Melody());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
