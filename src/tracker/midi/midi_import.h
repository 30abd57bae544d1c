// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI song turned into the tracker's song: notes onto rows and channels, each note played by
// the bank's sample nearest to it, and a report of what was chosen and what was left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/midi/midi_file.h"
#include "tracker/notes/bank_notes.h"
#include "tracker/song/sample_bank.h"
#include "tracker/song/song_data.h"

namespace tonvar {

constexpr int kDrumChannel = 10;
// The rows a beat may get when the import chooses: the first whose row length the tempo bar
// can hold.
constexpr int kRowsPerBeatChoices[] = {2, 4, 8, 16};
constexpr int kMaxRowsPerBeat = 64;

struct ImportSettings {
  std::optional<int> rowsPerBeat;  // 1..64; chosen when absent
  std::optional<int> transpose;    // semitones; whole octaves chosen when absent
  double tuningCents = 0;          // the bank's tuning: an offset from A4 = 440 Hz
  // The file's tracks to import, counted from 1, with every channel; when empty, all tracks
  // without the drum channel.
  std::vector<int> tracks;
  TimingProfile timing = kPreviewTiming;
};

// A key of the file and the sample that plays it.
struct KeyChoice {
  int key = 0;     // as the file has it
  int played = 0;  // moved by the transposition
  int sample = 0;
  double cents = 0;  // from the played key to the sample's loop
  int notes = 0;     // how many notes of that key were imported
  bool InTune() const { return std::abs(cents) <= kInTuneCents; }
};

struct ImportReport {
  int tracks = 0;
  int ticksPerBeat = 0;
  int notesImported = 0;
  int droppedVoices = 0;   // a fifth note at once
  int droppedPastEnd = 0;  // starting after the last pattern
  int leftOutDrums = 0;    // on the drum channel, whose track --tracks did not name
  int rowsPerBeat = 0;
  bool rowsPerBeatChosen = false;
  double beatSeconds = 0;  // the file's first tempo
  int tempo = 0;           // the tempo bar's position
  double rowSeconds = 0;   // the row length of that position
  int tempoChanges = 0;    // later changes of the tempo, not followed
  double firstChangeBeat = 0;
  int transpose = 0;
  bool transposeChosen = false;
  int notesInRange = 0;  // of the notes considered, those the transposition puts in range
  int notesConsidered = 0;
  std::optional<KeyRange> bankRange;
  double tuningCents = 0;
  bool tuningFitted = false;  // the tuning is the one that fits the bank best
  int patterns = 0;
  std::vector<KeyChoice> keys;  // by key
  int NotesDropped() const { return droppedVoices + droppedPastEnd; }
};

struct MidiImport {
  SongData song;
  ImportReport report;
};

// Each note starts at the row nearest its start and holds its sample to the row nearest its
// end (one row at least), where the channel falls back to the empty sample 0 unless another
// note starts there. Notes take the lowest channel free at their row; a fifth at once is
// dropped. Patterns 0, 1, ... follow one another in the order list. A file without notes to
// import, or a bank without a pitched sample, is refused.
MidiImport ImportMidi(const MidiSong& midi, const SampleBank& bank, const ImportSettings& settings);

// The report for people, or as tab-separated lines for scripts.
std::string FormatImportReport(const ImportReport& report);
std::string FormatImportReportTsv(const ImportReport& report);

}  // namespace tonvar
