// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/midi/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/midi_bytes.h"

namespace tonvar {
namespace {

using test::Bytes;

// The first track holds only tempos, so notes come from tracks 2 and 3: tracks and channels count
// from 1, and ticks are absolute. A note-on and its ending at the same tick still make a note, of
// length 0.
TEST(ReadMidi, PairsNotesAcrossTracksAndKeepsTempos) {
  const Bytes file = test::MidiFile(
      1, 96,
      {test::TrackBody({test::Tempo(0, 400000), test::Tempo(384, 300000)}),
       test::TrackBody({test::NoteOn(0, 1, 60), test::NoteOn(0, 1, 60, 0),  // velocity 0 ends
                        test::NoteOn(96, 1, 62), test::NoteOff(180, 1, 62)}),
       test::TrackBody({test::NoteOn(48, 10, 36), test::NoteOn(96, 2, 40)})});
  const MidiSong song = ReadMidi(file, "song.mid");
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.tracks, 3);
  EXPECT_EQ(song.ticksPerBeat, 96);
  // ASSERT stops the test here, because reading tempos[1] below needs both entries.
  ASSERT_EQ(song.tempos.size(), 2u);
  EXPECT_EQ(song.tempos[1].tick, 384u);
  EXPECT_EQ(song.tempos[1].microsecondsPerBeat, 300000u);
  // In the order ReadMidi must return the notes: by start across tracks, not track by track. At
  // the tie on tick 96, track 2 comes before track 3.
  struct Expected {
    int track, channel, key;
    uint64_t start, end;
  } expected[] = {
      {2, 1, 60, 0, 0},
      {3, 10, 36, 48, 96},  // never ended: the end of its track ends it
      {2, 1, 62, 96, 180},
      {3, 2, 40, 96, 96},
  };
  // The loop indexes expected by the song's count, so a surplus note would read past the array.
  ASSERT_EQ(song.notes.size(), std::size(expected));
  for (size_t i = 0; i < song.notes.size(); ++i) {
    const MidiNote& note = song.notes[i];
    EXPECT_EQ(note.track, expected[i].track) << "note " << i;
    EXPECT_EQ(note.channel, expected[i].channel) << "note " << i;
    EXPECT_EQ(note.key, expected[i].key) << "note " << i;
    EXPECT_EQ(note.start, expected[i].start) << "note " << i;
    EXPECT_EQ(note.end, expected[i].end) << "note " << i;
  }
}

// Status 0x91 is a note-on for channel 2. The deltas 0x30, 0x30, 0x10 and 0x30 add up to ticks 48,
// 96, 112 and 160, the starts and ends checked below.
TEST(ReadMidi, ReadsRunningStatusSysExAndOtherChunks) {
  // Running status across note-ons of velocity 0, a controller between them, a system
  // exclusive event (which cancels running status), and a chunk of another kind.
  const Bytes body = {0x00, 0x91, 60,   100, 0x30, 60,   0,    0x00, 62,   100,  0x00, 0xB1, 7,
                      90,   0x30, 0x91, 62,  0,    0x00, 0xF0, 2,    1,    0xF7, 0x00, 0xC1, 5,
                      0x10, 0x91, 64,   100, 0x30, 64,   0,    0x00, 0xFF, 0x2F, 0x00};
  Bytes file = test::MidiFile(0, 48, {});
  // The track count is the big-endian pair at bytes 10 and 11. MidiFile was given no tracks, as
  // the chunks are appended by hand.
  file[11] = 1;  // one track
  // Placed ahead of the track, so the reader has to step over it by its length and not count it as
  // the one track.
  const Bytes other = test::Chunk("XFIH", {1, 2, 3});
  file.insert(file.end(), other.begin(), other.end());
  const Bytes track = test::Chunk("MTrk", body);
  file.insert(file.end(), track.begin(), track.end());
  const MidiSong song = ReadMidi(file, "running.mid");
  ASSERT_EQ(song.notes.size(), 3u);
  EXPECT_EQ(song.notes[0].key, 60);
  EXPECT_EQ(song.notes[0].end, 48u);
  EXPECT_EQ(song.notes[1].key, 62);
  EXPECT_EQ(song.notes[1].start, 48u);
  EXPECT_EQ(song.notes[1].end, 96u);
  EXPECT_EQ(song.notes[2].key, 64);  // its note-off by running status after a program change
  EXPECT_EQ(song.notes[2].start, 112u);
  EXPECT_EQ(song.notes[2].end, 160u);
  EXPECT_EQ(song.notes[2].channel, 2);
}

Bytes OneNoteFile() {
  return test::MidiFile(0, 96, {test::TrackBody(test::Notes(1, {{0, 96, 60}}))});
}

// Takes its bytes by value, so the caller's file stays intact for the next case. Values overwrite
// consecutive bytes from at; a position past the end throws instead of growing the file.
Bytes With(Bytes bytes, size_t at, std::initializer_list<uint8_t> values) {
  for (uint8_t value : values) bytes.at(at++) = value;
  return bytes;
}

// Each case spoils one thing and expects the offset where the faulty field or event data begins,
// not always the changed byte: the short header alters byte 7, but its length field starts at 4.
TEST(ReadMidi, RefusesDamagedFilesNamingTheByte) {
  const Bytes good = OneNoteFile();  // header 14 bytes, track chunk at 14, its body at 22
  // Leaves 29 bytes where the track's 12 from byte 22 need 34; the error points at the length
  // field, byte 18.
  Bytes truncated(good.begin(), good.end() - 5);
  // Length 12 becomes 6, so the body ends after byte 27, the note-off's status, and its key at 28
  // lies outside.
  Bytes shortTrack = With(good, 21, {static_cast<uint8_t>(good[21] - 6)});  // cuts the note-off
  Bytes noEnd = good;
  noEnd.resize(14);
  // After the delta at byte 22 comes 60, a data byte with no earlier status to run on.
  const Bytes noStatus = test::MidiFile(0, 96, {Bytes{0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00}});
  // Four bytes with the top bit set ask for a fifth; the offset is the number's first byte.
  const Bytes longNumber = test::MidiFile(0, 96, {Bytes{0x81, 0x81, 0x81, 0x81, 0x01}});
  // The length at byte 25 claims 127 bytes where one is left.
  const Bytes metaPast = test::MidiFile(0, 96, {Bytes{0x00, 0xFF, 0x01, 0x7F, 'a'}});
  const std::string text = "RIFF....WAVE";
  struct Case {
    const char* what;
    Bytes bytes;
    uint64_t offset;
    const char* says;
  } cases[] = {
      {"not a MIDI file", Bytes(text.begin(), text.end()), 0, "is not a Standard MIDI File"},
      {"empty", {}, 0, "is not a Standard MIDI File"},
      {"truncated", truncated, 18, "a chunk's length of 12 bytes points past the end"},
      {"huge chunk length", With(good, 18, {0xFF, 0xFF, 0xFF, 0xFF}), 18,
       "length of 4294967295 bytes points past the end of the file"},
      {"huge header length", With(good, 4, {0x7F, 0xFF, 0xFF, 0xFF}), 4,
       "points past the end of the file"},
      {"short header", With(good, 7, {5}), 4, "the header is 5 bytes long, not 6"},
      {"track shorter than its events", shortTrack, 28, "runs past the end of its track"},
      {"tracks missing", noEnd, 14, "the file ends after 0 of 1 tracks"},
      {"format 2", With(good, 9, {2}), 8, "format 2"},
      {"format 0 of two tracks", With(good, 11, {2}), 10, "format 0 has one track, not 2"},
      {"frames of a second", With(good, 12, {0xE7}), 12, "frames of a second"},
      {"no status", noStatus, 23, "no status came before it"},
      {"time of five bytes", longNumber, 22, "longer than four bytes"},
      {"meta length past its track", metaPast, 25, "points past the end of its track"},
  };
  for (const Case& c : cases) {
    try {
      ReadMidi(c.bytes, "tune.mid");
      // Reached only when ReadMidi accepts the damaged bytes; the loop then goes on to the
      // remaining cases.
      ADD_FAILURE() << c.what << ": read";
    } catch (const MidiFileError& error) {
      EXPECT_EQ(error.offset(), c.offset) << c.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("'tune.mid', byte " + std::to_string(c.offset)),
                std::string::npos)
          << c.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace tonvar
