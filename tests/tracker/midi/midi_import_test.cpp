// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/midi/midi_import.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support/midi_bytes.h"

namespace tonvar {
namespace {

using test::Bytes;
using test::Note;

// Samples 1..6 loop k zeros and a one (k = 1..6), 21 k + 41 preview samples long: F5 +31,
// C5 +26, G#4 +36, F4 +18, D4 +49 and C4 +16 cents in standard pitch. The others have no pitch.
SampleBank SixNoteBank() {
  SampleBank bank;
  bank[0] = {"0", 0};
  // The loop starts at bit 0, so the whole text repeats. Sample 6 lasts 21 * 6 + 41 = 167 preview
  // samples, and 44100 / 167 = 264.1 Hz is C4 +16 cents.
  for (int k = 1; k <= 6; ++k) bank[k] = {std::string(static_cast<size_t>(k), '0') + "1", 0};
  return bank;
}

// A channel's cells from row 0 as runs of one sample.
using Runs = std::vector<std::pair<int, int>>;  // sample, rows

// Every cell of the song is as the runs say and every other cell is 0; a failure names the
// first cell that differs.
void ExpectCells(const SongData& song, const std::array<Runs, kChannelCount>& channels) {
  PatternStore expected;
  for (int block = 0; block < kChannelCount; ++block) {
    // Rows count on through the patterns: row 70 of a channel is row 6 of pattern 1. Cells after
    // the last run stay 0, and a channel left out of the braces must be silent.
    int row = 0;
    for (const auto& [sample, rows] : channels[static_cast<size_t>(block)])
      for (int i = 0; i < rows; ++i, ++row)
        expected.Cell(row / kRowsPerPattern, block, row % kRowsPerPattern) =
            static_cast<uint8_t>(sample);
  }
  for (int offset = 0; offset < PatternStore::kSize; ++offset)
    if (song.patterns.Bytes()[offset] != expected.Bytes()[offset]) {
      // Undoes the store's layout of pattern, then channel, then row. With 64 rows a pattern,
      // offset 70 is pattern 0, channel 2, row 6.
      const int pattern = offset / PatternStore::kPatternBytes;
      const int block = offset % PatternStore::kPatternBytes / kRowsPerPattern;
      ADD_FAILURE() << "pattern " << pattern << ", channel " << block + 1 << ", row "
                    << offset % kRowsPerPattern << ": " << int{song.patterns.Bytes()[offset]}
                    << " instead of " << int{expected.Bytes()[offset]};
      return;
    }
}

// The change must take its argument by reference, or its edits to the default settings are lost.
template <class Change>
ImportSettings Settings(Change change) {
  ImportSettings settings;
  change(settings);
  return settings;
}

MidiImport Import(const Bytes& file, ImportSettings settings = {}) {
  return ImportMidi(ReadMidi(file, "test.mid"), SixNoteBank(), settings);
}

// C D E F G A B C from the key given, a beat apart, each three quarters of a beat long.
std::vector<test::TimedEvent> Scale(int from) {
  std::vector<test::TimedEvent> events;
  const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12};
  for (uint32_t i = 0; i < 8; ++i) {
    events.push_back(test::NoteOn(96 * i, 1, from + steps[i]));
    // At 96 ticks and 8 rows a beat a row is 12 ticks, so 72 ticks give the six sounding rows and
    // the other 24 the two rows of 0 in kScaleRuns.
    events.push_back(test::NoteOff(96 * i + 72, 1, from + steps[i]));
  }
  return events;
}

// 8 rows a beat at 120 beats a minute: each note six rows of its sample, two rows of 0.
const Runs kScaleRuns = {{6, 6}, {0, 2}, {5, 6}, {0, 2}, {4, 6}, {0, 2}, {4, 6}, {0, 2},
                         {3, 6}, {0, 2}, {3, 6}, {0, 2}, {2, 6}, {0, 2}, {2, 6}};

// The four cases all end on keys 60 to 72 and so must give the same cells. Each key takes the
// sample nearest in cents, however far: A4 lies 64 cents above sample 3 and 326 below sample 2, so
// it takes 3. A shift given in the settings is used as it is and reported as not chosen.
TEST(ImportMidi, PutsAScaleOnTheNearestSamplesMovedIntoTheBanksRange) {
  struct Case {
    const char* what;
    int from;
    std::optional<int> transpose;
    int shift;
    bool chosen;
  } cases[] = {
      {"in range", 60, std::nullopt, 0, true},
      {"two octaves up", 84, std::nullopt, -24, true},
      {"one octave down", 48, std::nullopt, 12, true},
      {"moved as told", 72, -12, -12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MidiImport result =
        Import(test::MidiFile(0, 96, {test::TrackBody(Scale(c.from))}),
               Settings([&](ImportSettings& s) { s.transpose = c.transpose; }));
    ExpectCells(result.song, {kScaleRuns});
    EXPECT_EQ(result.song.orderList, std::vector<int>{0});
    EXPECT_EQ(result.song.tempo, 75);  // rows of 1/16 s
    const ImportReport& report = result.report;
    EXPECT_EQ(report.rowsPerBeat, 8);
    EXPECT_EQ(report.transpose, c.shift);
    EXPECT_EQ(report.transposeChosen, c.chosen);
    EXPECT_EQ(report.notesImported, 8);
    EXPECT_EQ(report.NotesDropped(), 0);
    EXPECT_EQ(report.notesInRange, 8);
    ASSERT_TRUE(report.bankRange);
    EXPECT_EQ(report.bankRange->lowest, 60);
    EXPECT_EQ(report.bankRange->highest, 77);
    ASSERT_EQ(report.keys.size(), 8u);
    const KeyChoice& e = report.keys[2];
    EXPECT_EQ(e.key, c.from + 4);
    EXPECT_EQ(e.played, 64);
    EXPECT_EQ(e.sample, 4);
    // Sample 4 lasts 21 * 4 + 41 = 125 preview samples, 352.8 Hz, which is 117.6 cents above E4 at
    // 329.6 Hz. Sample 5 lies 151 cents below E4, so 4 is nearer.
    EXPECT_NEAR(e.cents, 117.6, 0.1);
    EXPECT_FALSE(e.InTune());
    EXPECT_TRUE(report.keys[0].InTune());
  }
}

// The scale's events with running status: note-offs as note-ons of velocity 0, and no status
// byte where it repeats the one before.
Bytes RunningStatusScale() {
  Bytes body;
  uint32_t tick = 0;
  bool first = true;
  const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12};
  for (uint32_t i = 0; i < 8; ++i)
    for (const auto& [at, velocity] : {std::pair{96 * i, 100}, std::pair{96 * i + 72, 0}}) {
      // A track stores the ticks since the event before, so tick has to move on after each event.
      const Bytes delta = test::VariableLength(at - tick);
      body.insert(body.end(), delta.begin(), delta.end());
      // The status byte for a note-on in channel 1 is written once; the other fifteen note events
      // reuse it.
      if (first) body.push_back(0x90);
      first = false;
      body.push_back(static_cast<uint8_t>(60 + steps[i]));
      body.push_back(static_cast<uint8_t>(velocity));
      tick = at;
    }
  // End of track, with a delta of 0 before it. A meta event needs its own status byte, so running
  // status stops here.
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  return test::MidiFile(0, 96, {body});
}

TEST(ImportMidi, ReadsRunningStatusAsTheSameScale) {
  const MidiImport result = Import(RunningStatusScale());
  ExpectCells(result.song, {kScaleRuns});
  EXPECT_EQ(result.report.notesImported, 8);
}

// Notes that start together are served in the order given, not by pitch: at tick 0 key 72 comes
// fifth and is dropped, at tick 96 it comes first and gets channel 1. Notes ending at tick 96 must
// free their channels before those starting there are placed, or the second beat would find none.
TEST(ImportMidi, GivesFourVoicesTheLowestFreeChannelsAndDropsAFifth) {
  const MidiImport result =
      Import(test::MidiFile(0, 96,
                            {test::TrackBody(test::Notes(1, {{0, 96, 60},
                                                             {0, 96, 62},
                                                             {0, 96, 65},
                                                             {0, 96, 68},
                                                             {0, 96, 72},
                                                             {96, 96, 72},
                                                             {96, 96, 68},
                                                             {96, 48, 65},
                                                             {96, 96, 62},
                                                             {96, 96, 60},
                                                             {144, 48, 77}}))}));
  // The third channel is free again at row 12, when the last note starts.
  ExpectCells(result.song, {Runs{{6, 8}, {2, 8}}, Runs{{5, 8}, {3, 8}},
                            Runs{{4, 8}, {4, 4}, {1, 4}}, Runs{{3, 8}, {5, 8}}});
  EXPECT_EQ(result.report.notesImported, 9);
  EXPECT_EQ(result.report.droppedVoices, 2);
}

// A conductor track with the tempo, a melody and a bass.
Bytes TwoTracks() {
  return test::MidiFile(1, 96,
                        {test::TrackBody({test::Tempo(0, 600000)}),
                         test::TrackBody(test::Notes(1, {{0, 96, 72}, {96, 96, 76}})),
                         test::TrackBody(test::Notes(2, {{0, 192, 48}}))});
}

TEST(ImportMidi, ImportsTheTracksItIsGiven) {
  const MidiImport all = Import(TwoTracks());
  ExpectCells(all.song, {Runs{{2, 8}, {1, 8}}, Runs{{6, 16}}});
  EXPECT_EQ(all.report.rowsPerBeat, 8);
  EXPECT_EQ(all.song.tempo, 95);  // rows of 0.075 s
  // Unmoved, keys 72 and 76 lie in the range 60..77 and 48 does not. An octave up would leave one
  // of the three in range. The bass therefore stays at C3 and plays sample 6, the nearest, though
  // it sounds an octave higher.
  EXPECT_EQ(all.report.transpose, 0);
  EXPECT_EQ(all.report.notesInRange, 2);

  // Tracks count from 1 with the conductor included, so 3 is the bass. Alone, its key 48 would fit
  // the range after 12 or 24 semitones, and the smaller shift is expected.
  const MidiImport bass = Import(TwoTracks(), Settings([](ImportSettings& s) { s.tracks = {3}; }));
  ExpectCells(bass.song, {Runs{{6, 16}}});
  EXPECT_EQ(bass.report.transpose, 12);
  ASSERT_EQ(bass.report.keys.size(), 1u);
  EXPECT_EQ(bass.report.keys[0].played, 60);
}

Bytes WithDrums() {
  return test::MidiFile(1, 96,
                        {test::TrackBody(test::Notes(1, {{0, 192, 60}})),
                         test::TrackBody(test::Notes(10, {{0, 24, 36}, {48, 24, 38}}))});
}

TEST(ImportMidi, LeavesOutTheDrumChannelUnlessItsTrackIsListed) {
  const MidiImport melody = Import(WithDrums());
  ExpectCells(melody.song, {Runs{{6, 16}}});
  EXPECT_EQ(melody.report.leftOutDrums, 2);
  EXPECT_EQ(melody.report.notesImported, 1);

  // With the drums in, two octaves up put two of the three notes in the bank's range.
  const MidiImport both = Import(WithDrums(), Settings([](ImportSettings& s) {
                                   s.tracks = {1, 2};
                                 }));
  // The melody moves to key 84, above the bank's range, and still sounds with the nearest sample,
  // 1. The drums at 36 and 38 become 60 and 62, samples 6 and 5.
  ExpectCells(both.song, {Runs{{1, 16}}, Runs{{6, 2}, {0, 2}, {5, 2}}});
  EXPECT_EQ(both.report.transpose, 24);
  EXPECT_EQ(both.report.leftOutDrums, 0);
  EXPECT_EQ(both.report.notesImported, 3);
}

// Rows follow ticks, not seconds: the note at tick 288 is on beat 3 and so in row 24, though the
// music slows to half speed at beat 2.
TEST(ImportMidi, KeepsTheFirstTempoAndReportsLaterChanges) {
  const MidiImport result = Import(test::MidiFile(
      0, 96,
      {test::TrackBody({test::Tempo(0, 500000), test::Tempo(96, 500000), test::Tempo(192, 1000000),
                        test::Tempo(384, 400000), test::NoteOn(0, 1, 60), test::NoteOff(48, 1, 60),
                        test::NoteOn(288, 1, 72), test::NoteOff(336, 1, 72)})}));
  ExpectCells(result.song, {Runs{{6, 4}, {0, 20}, {2, 4}}});
  EXPECT_EQ(result.song.tempo, 75);
  EXPECT_EQ(result.report.tempoChanges, 2);  // the repeat of the first tempo is none
  EXPECT_DOUBLE_EQ(result.report.firstChangeBeat, 2);
}

// The choice is the first of 2, 4, 8 and 16 whose row length the tempo can hold, and a larger
// tempo value is a slower row. For 1000000 microseconds a beat, 8 rows of 0.125 s are too slow and
// 16 rows of 0.0625 s fit. At 2000000 even 16 rows last 0.125 s, so the tempo stops at 100; at
// 20000 two rows of 0.01 s are too short, so it stops at 0.
TEST(ImportMidi, ChoosesRowsPerBeatAndTempoFromTheFirstTempo) {
  struct Case {
    uint32_t microseconds;
    int rows, tempo;
  } cases[] = {
      {500000, 8, 75},                                         // rows of 1/16 s
      {250000, 4, 75},    {1000000, 16, 75}, {100000, 2, 55},  // 0.05 s
      {2000000, 16, 100},  // no choice fits: the nearest, at the slowest tempo
      {20000, 2, 0},       // nor here: the fastest
  };
  for (const Case& c : cases) {
    const MidiImport result = Import(
        test::MidiFile(0, 96,
                       {test::TrackBody({test::Tempo(0, c.microseconds), test::NoteOn(0, 1, 60),
                                         test::NoteOff(96, 1, 60)})}));
    EXPECT_EQ(result.report.rowsPerBeat, c.rows) << c.microseconds;
    EXPECT_EQ(result.song.tempo, c.tempo) << c.microseconds;
    EXPECT_TRUE(result.report.rowsPerBeatChosen);
  }
  // Without a tempo event MIDI's default of 120 beats a minute holds, so a row would be 0.5 / 4 =
  // 0.125 s. Rows given in the settings are kept even when the tempo can't reach them.
  const MidiImport told =
      Import(test::MidiFile(0, 96, {test::TrackBody(test::Notes(1, {{0, 96, 60}}))}),
             Settings([](ImportSettings& s) { s.rowsPerBeat = 4; }));
  EXPECT_EQ(told.report.rowsPerBeat, 4);
  EXPECT_EQ(told.song.tempo, 100);  // 1/8 s rows: the slowest the bar holds
  ExpectCells(told.song, {Runs{{6, 4}}});
}

// With 2 ticks a beat a tick is four rows. Row 6396 is row 60 of pattern 99, as 99 * 64 = 6336.
// The first note would last 64 rows and is cut to the four that are left; the second starts past
// the end and is dropped.
TEST(ImportMidi, EndsTheSongAtTheLastPattern) {
  // Beat 799.5 is row 6396 at 8 rows a beat; beat 800 is row 6400, after pattern 99.
  const MidiImport result = Import(
      test::MidiFile(0, 2, {test::TrackBody(test::Notes(1, {{1599, 16, 60}, {1600, 2, 62}}))}));
  EXPECT_EQ(result.report.patterns, 100);
  EXPECT_EQ(result.song.orderList.size(), 100u);
  EXPECT_EQ(result.song.patterns.Cell(99, 0, 59), 0);
  EXPECT_EQ(result.song.patterns.Cell(99, 0, 60), 6);
  EXPECT_EQ(result.song.patterns.Cell(99, 0, 63), 6);
  EXPECT_EQ(result.report.droppedPastEnd, 1);
}

TEST(ImportMidi, RefusesAFileWithoutNotesAndABankWithoutPitch) {
  // The file does hold notes, but they are all on the drum channel and no track is listed, so none
  // is left to import. The error's detail has to name the option that lets them in.
  const Bytes drums = test::MidiFile(0, 96, {test::TrackBody(test::Notes(10, {{0, 96, 36}}))});
  try {
    Import(drums);
    ADD_FAILURE() << "imported";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "The MIDI file holds no notes to import");
    EXPECT_NE(error.detail().find("--tracks"), std::string::npos) << error.detail();
  }
  // A loop of one bit value has no pitch, so the notes of a good file find no sample to play them.
  SampleBank silent;
  silent[0] = {"0", 0};
  EXPECT_THROW(ImportMidi(ReadMidi(RunningStatusScale(), "x.mid"), silent, {}), Error);
}

TEST(FormatImportReport, SaysWhatWasChosenAndFlagsFarNotes) {
  const MidiImport result = Import(test::MidiFile(0, 96, {test::TrackBody(Scale(84))}));
  const std::string text = FormatImportReport(result.report);
  // Each line is looked for on its own, so neither their order nor extra lines are checked.
  for (const char* line :
       {"notes imported: 8\n", "notes dropped: 0\n",
        "rows per beat: 8 (the first of 2, 4, 8, 16 whose rows the tempo bar holds)\n",
        "tempo: 75 (rows of 0.0625 s for a beat of 0.500 s)\n",
        "transpose: -24 semitones (chosen: 8 of 8 notes within the bank's notes C4..F5)\n",
        "tuning: +0 cents\n", "note  plays  sample  cents\n", "C6    C4          6    +16\n",
        "E6    E4          4   +118  more than 50 cents from any sample\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
  const std::string tsv = FormatImportReportTsv(result.report);
  EXPECT_NE(tsv.find("transpose\t-24\n"), std::string::npos) << tsv;
  // The fields are the key and its name, the played key and its name, the sample, the cents and
  // the mark for a far note. A note in tune keeps the last tab with nothing after it, so the
  // number of fields stays the same.
  EXPECT_NE(tsv.find("note\t88\tE6\t64\tE4\t4\t+118\tfar\n"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("note\t84\tC6\t60\tC4\t6\t+16\t\n"), std::string::npos) << tsv;
}

}  // namespace
}  // namespace tonvar
