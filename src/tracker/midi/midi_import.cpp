// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/midi/midi_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "pulse/loop_pitch.h"
#include "tracker/engine/renderer.h"

namespace tonvar {

namespace {

// Turns parsed MIDI notes into pattern cells and words the report on the result. ImportMidi runs
// its steps in a fixed order, because each leaves in the shared ImportReport what a later one
// reads: ReadTempo gives the beat length, rows per beat and the tempo position follow from it, and
// the bank's range must be known before a transposition is chosen. PlaceNotes comes last, since it
// needs both the rows per beat and the transposition, and it writes the cells, the order list and
// the counts together. The two formatters only read the finished report.
constexpr int kMaxRows = kUserPatternCount * kRowsPerPattern;
// Ten octaves either way are enough: the next shift, 132 semitones, would carry every key of
// 0..127 out of that range.
constexpr int kOctaveShifts = 10;

// Keeps the order of midi.notes, by start, on which the channel search in PlaceNotes depends.
std::vector<MidiNote> SelectedNotes(const MidiSong& midi, const ImportSettings& settings,
                                    ImportReport& report) {
  std::vector<MidiNote> selected;
  for (const MidiNote& note : midi.notes) {
    // Naming tracks replaces the drum rule: a named track brings in its channel 10 notes too, and
    // notes of unnamed tracks are passed over without being counted.
    if (!settings.tracks.empty()) {
      if (std::find(settings.tracks.begin(), settings.tracks.end(), note.track) !=
          settings.tracks.end())
        selected.push_back(note);
    } else if (note.channel == kDrumChannel) {
      ++report.leftOutDrums;
    } else {
      selected.push_back(note);
    }
  }
  return selected;
}

// Position 0 gives the shortest row and kMaxTempo the longest, both ends included.
bool RowFits(double seconds) {
  return seconds >= RowDuration(0) && seconds <= RowDuration(kMaxTempo);
}

// How far a row length lies outside what the tempo bar holds; 0 inside.
double OutsideTempoBar(double seconds) {
  // At most one of the two differences is positive, so the maximum with 0 is the distance to the
  // nearer end.
  return std::max({0.0, RowDuration(0) - seconds, seconds - RowDuration(kMaxTempo)});
}

// A beat of 0.5 s is tried as rows of 0.25, 0.125, 0.0625 and 0.03125 s, and the first that fits
// is returned. If none fits, the choice closest to the bar wins; the strict comparison leaves a
// tie with the fewer rows.
int ChooseRowsPerBeat(double beatSeconds) {
  int best = kRowsPerBeatChoices[0];
  for (int rows : kRowsPerBeatChoices) {
    if (RowFits(beatSeconds / rows)) return rows;
    if (OutsideTempoBar(beatSeconds / rows) < OutsideTempoBar(beatSeconds / best)) best = rows;
  }
  return best;
}

// Tries every position, so the result stays within 0..kMaxTempo even for a row length the bar
// cannot hold. A tie keeps the lower position.
int NearestTempo(double rowSeconds) {
  int best = 0;
  for (int tempo = 1; tempo <= kMaxTempo; ++tempo)
    if (std::abs(RowDuration(tempo) - rowSeconds) < std::abs(RowDuration(best) - rowSeconds))
      best = tempo;
  return best;
}

void ReadTempo(const MidiSong& midi, ImportReport& report) {
  const uint32_t first =
      midi.tempos.empty() ? kDefaultMicrosecondsPerBeat : midi.tempos.front().microsecondsPerBeat;
  report.beatSeconds = first / 1e6;
  uint32_t current = first;
  for (const MidiTempo& tempo : midi.tempos) {
    // Only a differing value counts as a change: 500000, 500000, 400000, 500000 makes two. The
    // first event is compared with itself and so is never counted.
    if (tempo.microsecondsPerBeat == current) continue;
    // The increment comes after the test, so the beat is stored for the first change only. Tick
    // 1920 at 480 ticks a beat is beat 4, counted from 0.
    if (report.tempoChanges++ == 0)
      report.firstChangeBeat = static_cast<double>(tempo.tick) / midi.ticksPerBeat;
    current = tempo.microsecondsPerBeat;
  }
}

int InRange(const std::vector<MidiNote>& notes, int shift, const KeyRange& range) {
  return static_cast<int>(std::count_if(notes.begin(), notes.end(), [&](const MidiNote& note) {
    return range.Holds(note.key + shift);
  }));
}

// The octave shift that puts the most notes in range, ties to the one nearest zero (the lower
// of two).
void ChooseTranspose(const std::vector<MidiNote>& notes, ImportReport& report) {
  // Set before the early return: without a bank range the shift stays 0 and still counts as
  // chosen, not as given by the user.
  report.transposeChosen = true;
  if (!report.bankRange) return;
  int best = 0;
  int bestCount = InRange(notes, 0, *report.bankRange);
  for (int octaves = 1; octaves <= kOctaveShifts; ++octaves)
    for (int shift : {-12 * octaves, 12 * octaves}) {
      const int count = InRange(notes, shift, *report.bankRange);
      // Shifts are tried outward from zero, and only a strictly higher count replaces the best.
      // With a bank of 60..71 and keys 48, 50 and 72, shift 0 holds none, -12 holds one and +12
      // holds two, so +12 wins.
      if (count > bestCount) best = shift, bestCount = count;
    }
  report.transpose = best;
}

// The row nearest to a tick, halves rounded up.
uint64_t RowOf(uint64_t tick, int rowsPerBeat, int ticksPerBeat) {
  const auto ticks = static_cast<uint64_t>(ticksPerBeat);
  // Adding half the divisor before the integer division does the rounding. At 4 rows and 480 ticks
  // a beat, tick 59 gives 952 / 960 = row 0 and tick 60 gives 960 / 960 = row 1. ticksPerBeat must
  // not be 0.
  return (2 * tick * static_cast<uint64_t>(rowsPerBeat) + ticks) / (2 * ticks);
}

// Writes the notes onto the channels.
void PlaceNotes(const std::vector<MidiNote>& notes, const MidiSong& midi,
                std::span<const PitchedSample> pitched, const ImportSettings& settings,
                MidiImport& result) {
  ImportReport& report = result.report;
  // For each channel, the first row at which it is free again.
  std::array<uint64_t, kChannelCount> busyUntil{};
  std::map<int, KeyChoice> keys;
  uint64_t lastRow = 0;
  for (const MidiNote& note : notes) {
    const uint64_t start = RowOf(note.start, report.rowsPerBeat, midi.ticksPerBeat);
    // Tested before anything is written, so that every row used below lies inside the patterns.
    if (start >= kMaxRows) {
      ++report.droppedPastEnd;
      continue;
    }
    // A note whose start and end round to the same row still gets one row, and a long one is cut
    // at the last pattern. As start is below kMaxRows, end is always greater than start.
    const uint64_t end = std::min<uint64_t>(
        std::max(start + 1, RowOf(note.end, report.rowsPerBeat, midi.ticksPerBeat)), kMaxRows);
    // The test is <=, so a note may start on the very row where the channel's last one ends. It
    // works because notes come by ascending start: a channel free now stays free for later notes.
    const auto channel = std::find_if(busyUntil.begin(), busyUntil.end(),
                                      [&](uint64_t until) { return until <= start; });
    if (channel == busyUntil.end()) {
      ++report.droppedVoices;
      continue;
    }
    *channel = end;
    // The sample is looked up once for each key of the file, at its first placed note; later notes
    // reuse the entry. Dropped notes never get here, so they add no key to the report.
    auto [entry, added] = keys.try_emplace(note.key);
    KeyChoice& key = entry->second;
    if (added) {
      const int played = note.key + report.transpose;
      // The optional always holds a value here, because ImportMidi refuses an empty pitched list
      // and NearestSample finds a sample in any other.
      const SampleChoice choice = *NearestSample(pitched, played, settings.tuningCents);
      key = {note.key, played, choice.sample, choice.cents, 0};
    }
    ++key.notes;
    const int block = static_cast<int>(channel - busyUntil.begin());
    for (uint64_t row = start; row < end; ++row)
      result.song.patterns.Cell(static_cast<int>(row / kRowsPerPattern), block,
                                static_cast<int>(row % kRowsPerPattern)) =
          static_cast<uint8_t>(key.sample);
    // The end is exclusive, so lastRow is the number of rows used, not the index of the last.
    lastRow = std::max(lastRow, end);
    ++report.notesImported;
  }
  // The map iterates by ascending key, which gives report.keys its order.
  for (const auto& [number, key] : keys) report.keys.push_back(key);
  // Rounds up: exactly kRowsPerPattern rows need one pattern, one row more needs two.
  report.patterns = static_cast<int>((lastRow + kRowsPerPattern - 1) / kRowsPerPattern);
  for (int pattern = 0; pattern < report.patterns; ++pattern)
    result.song.orderList.push_back(pattern);
}

// to_chars ignores the locale, so the decimal separator is always a point. It writes no
// terminating zero, hence the string is built from the end pointer.
std::string Fixed(double value, int decimals) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, end);
}

// The sign is taken after rounding, so -0.4 becomes "+0"; to_string supplies the minus of negative
// values.
std::string SignedCents(double cents) {
  const long rounded = std::lround(cents);
  return (rounded < 0 ? "" : "+") + std::to_string(rounded);
}

// The width is compared first because the subtraction is unsigned; text already wide enough is
// returned whole.
std::string Padded(const std::string& text, size_t width, bool right) {
  const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

MidiImport ImportMidi(const MidiSong& midi, const SampleBank& bank,
                      const ImportSettings& settings) {
  MidiImport result;
  ImportReport& report = result.report;
  report.tracks = midi.tracks;
  report.ticksPerBeat = midi.ticksPerBeat;
  report.tuningCents = settings.tuningCents;
  const std::vector<MidiNote> notes = SelectedNotes(midi, settings, report);
  if (notes.empty()) {
    Error error("The MIDI file holds no notes to import");
    if (report.leftOutDrums > 0)
      error.AddHint("Its " + std::to_string(report.leftOutDrums) +
                    " notes are on the drum channel 10, which --tracks takes in with its track.");
    throw error;
  }
  const std::vector<PitchedSample> pitched = PitchedSamples(bank, settings.timing);
  if (pitched.empty()) throw Error("The bank has no sample with a pitch to play the notes");

  ReadTempo(midi, report);
  report.rowsPerBeatChosen = !settings.rowsPerBeat;
  report.rowsPerBeat = settings.rowsPerBeat.value_or(ChooseRowsPerBeat(report.beatSeconds));
  report.tempo = NearestTempo(report.beatSeconds / report.rowsPerBeat);
  // The length of the position found, which may differ from the exact beatSeconds / rowsPerBeat.
  report.rowSeconds = RowDuration(report.tempo);
  result.song.tempo = report.tempo;

  // Used for the range only. PlaceNotes gets the full pitched list, so notes can still be placed
  // when no sample lies in the range of keys.
  const std::vector<BankNote> bankNotes = BankNotes(pitched, settings.tuningCents);
  report.bankRange = RangeOf(bankNotes);
  if (settings.transpose) {
    report.transpose = *settings.transpose;
  } else {
    ChooseTranspose(notes, report);
  }
  report.notesConsidered = static_cast<int>(notes.size());
  report.notesInRange = report.bankRange ? InRange(notes, report.transpose, *report.bankRange) : 0;
  PlaceNotes(notes, midi, pitched, settings, result);
  return result;
}

std::string FormatImportReport(const ImportReport& report) {
  std::string text;
  auto line = [&](const std::string& name, const std::string& value) {
    text.append(name).append(": ").append(value).append("\n");
  };
  line("notes imported", std::to_string(report.notesImported));
  std::string dropped = std::to_string(report.NotesDropped());
  if (report.droppedVoices > 0)
    dropped += ", " + std::to_string(report.droppedVoices) + " with four notes sounding";
  if (report.droppedPastEnd > 0)
    dropped += ", " + std::to_string(report.droppedPastEnd) + " after the last pattern";
  line("notes dropped", dropped);
  if (report.leftOutDrums > 0)
    line("notes left out", std::to_string(report.leftOutDrums) +
                               " on the drum channel 10 (--tracks takes in their track)");
  line("rows per beat",
       std::to_string(report.rowsPerBeat) +
           (report.rowsPerBeatChosen ? " (the first of 2, 4, 8, 16 whose rows the tempo bar holds)"
                                     : ""));
  line("tempo", std::to_string(report.tempo) + " (rows of " + Fixed(report.rowSeconds, 4) +
                    " s for a beat of " + Fixed(report.beatSeconds, 3) + " s)");
  if (report.tempoChanges > 0)
    line("tempo changes not followed", std::to_string(report.tempoChanges) +
                                           ", the first at beat " +
                                           Fixed(report.firstChangeBeat, 2));
  std::string transpose = std::to_string(report.transpose) + " semitones";
  if (report.bankRange)
    transpose += " (" + std::string(report.transposeChosen ? "chosen: " : "") +
                 std::to_string(report.notesInRange) + " of " +
                 std::to_string(report.notesConsidered) + " notes within the bank's notes " +
                 KeyName(report.bankRange->lowest) + ".." + KeyName(report.bankRange->highest) +
                 ")";
  line("transpose", transpose);
  line("tuning", SignedCents(report.tuningCents) + " cents" +
                     (report.tuningFitted ? " (the offset that fits the bank best)" : ""));
  line("patterns", std::to_string(report.patterns) + ", in order from 0 to " +
                       std::to_string(report.patterns - 1));
  // The widths 6, 5, 8 and 7 below line the values up under this heading; change them together.
  text += "note  plays  sample  cents\n";
  for (const KeyChoice& key : report.keys) {
    text += Padded(KeyName(key.key), 6, false) + Padded(KeyName(key.played), 5, false) +
            Padded(std::to_string(key.sample), 8, true) + Padded(SignedCents(key.cents), 7, true);
    if (!key.InTune()) text += "  more than 50 cents from any sample";
    text += "\n";
  }
  return text;
}

// Unlike the readable report, it writes its summary lines even when a count is 0, so a script can
// rely on each name.
std::string FormatImportReportTsv(const ImportReport& report) {
  std::string text;
  auto line = [&](const char* name, const std::string& value) {
    text.append(name).append("\t").append(value).append("\n");
  };
  line("notes_imported", std::to_string(report.notesImported));
  line("notes_dropped", std::to_string(report.NotesDropped()));
  line("notes_left_out", std::to_string(report.leftOutDrums));
  line("rows_per_beat", std::to_string(report.rowsPerBeat));
  line("tempo", std::to_string(report.tempo));
  line("tempo_changes", std::to_string(report.tempoChanges));
  line("transpose", std::to_string(report.transpose));
  line("tuning", Fixed(report.tuningCents, 1));
  line("patterns", std::to_string(report.patterns));
  // Each note line has eight fields; the last is left empty for a key in tune, which keeps the
  // number of columns constant.
  for (const KeyChoice& key : report.keys)
    text += "note\t" + std::to_string(key.key) + "\t" + KeyName(key.key) + "\t" +
            std::to_string(key.played) + "\t" + KeyName(key.played) + "\t" +
            std::to_string(key.sample) + "\t" + SignedCents(key.cents) + "\t" +
            (key.InTune() ? "" : "far") + "\n";
  return text;
}

}  // namespace tonvar
