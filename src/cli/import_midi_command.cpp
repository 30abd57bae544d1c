// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar import-midi: a Standard MIDI File into a module of the bank's samples, with a report
// of what each note became.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "common/file_access.h"
#include "tracker/midi/midi_file.h"
#include "tracker/midi/midi_import.h"
#include "tracker/song/module_file.h"

namespace tonvar::cli {

namespace {

// SettingsOf spells this limit out as "-127..127" in its message, and TuningOption does the same
// with the 1200 cents below, which is one octave. Changing a number means changing its message
// too.
constexpr int kMaxTranspose = 127;
constexpr double kMaxTuningCents = 1200;

double TuningOption(const CommandLine& line) {
  // The 0 for "fit" is only a placeholder: the fitted offset depends on the bank, which is not
  // loaded yet, and RunImportMidi fills it in later. An absent option does not equal "fit" and
  // gets 0 from DecimalOption.
  if (line.Value("--tuning") == "fit") return 0;
  const double cents = DecimalOption(line, "--tuning", 0);
  if (std::abs(cents) > kMaxTuningCents)
    throw OutOfRange("--tuning", std::lround(cents), "-1200..1200 cents");
  return cents;
}

// An empty result means that no tracks were chosen. Otherwise the order and any repeats are kept
// as typed.
std::vector<int> TracksOption(const CommandLine& line) {
  std::vector<int> tracks;
  const std::optional<std::string> list = line.Value("--tracks");
  if (!list) return tracks;
  size_t from = 0;
  while (from <= list->size()) {
    // The last number has no comma after it, so npos is cut down to the text's size. For "2,3" the
    // rounds cover 0..1 and 2..3, then from is 4 and the loop ends.
    const size_t comma = std::min(list->find(',', from), list->size());
    const int track = ParseIntArgument(list->substr(from, comma - from), "--tracks");
    if (track < 1) throw UsageError("--tracks counts tracks from 1, not " + std::to_string(track));
    tracks.push_back(track);
    from = comma + 1;
  }
  return tracks;
}

ImportSettings SettingsOf(const CommandLine& line) {
  ImportSettings settings;
  // The setting stays unset unless the option is given, which leaves the choice to the import.
  // Testing Has keeps an explicit "--transpose 0" apart from no --transpose at all.
  if (line.Has("--rows-per-beat")) {
    settings.rowsPerBeat = line.IntValue("--rows-per-beat", 0);
    if (*settings.rowsPerBeat < 1 || *settings.rowsPerBeat > kMaxRowsPerBeat)
      throw OutOfRange("--rows-per-beat", *settings.rowsPerBeat,
                       "1.." + std::to_string(kMaxRowsPerBeat));
  }
  if (line.Has("--transpose")) {
    settings.transpose = line.IntValue("--transpose", 0);
    if (std::abs(*settings.transpose) > kMaxTranspose)
      throw OutOfRange("--transpose", *settings.transpose, "-127..127 semitones");
  }
  settings.tuningCents = TuningOption(line);
  settings.tracks = TracksOption(line);
  settings.timing = TimingOption(line);
  return settings;
}

// Runs after loading, because only the file tells how many tracks it has. An empty list passes.
void RefuseMissingTracks(const std::vector<int>& tracks, const MidiSong& midi) {
  for (int track : tracks)
    if (track > midi.tracks)
      throw OutOfRange("--tracks", track,
                       "1.." + std::to_string(midi.tracks) + ", the tracks of the file");
}

MidiSong LoadMidiNamed(const std::filesystem::path& midiPath) {
  if (!IsStandardStream(midiPath)) return LoadMidi(midiPath);
  return InContext("Loading the MIDI file from standard input.",
                   [] { return ReadMidi(ReadStandardInput(kMidiFileLimit), "standard input"); });
}

// The module to a file, replaced whole, or to standard output.
void WriteModule(SongData& song, const std::filesystem::path& outPath, std::ostream& out) {
  if (!IsStandardStream(outPath)) return SaveModule(song, outPath);
  // The whole module is encoded before the first byte goes out, so a failure to encode leaves
  // standard output untouched.
  const std::vector<uint8_t> bytes = EncodeModule(song);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Checked here and not just at the end of RunTonvar, so that the report on err follows only
  // after this check.
  CheckWritten(out);
}

}  // namespace

int RunImportMidi(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.Operands().size() != 1) throw UsageError("import-midi takes one FILE");
  const std::optional<std::string> outPath = line.Value("--out");
  if (!outPath) throw UsageError("import-midi needs --out SONG.tnv");
  const ImportSettings settings = SettingsOf(line);
  const std::filesystem::path midiPath = line.Operands()[0];
  const std::filesystem::path bankPath = SamplesPath(line);
  // The report goes to standard output, unless the module does.
  const bool moduleToOutput = IsStandardStream(*outPath);
  std::vector<CheckedFile> outputs = {CheckedFile(*outPath)};
  // The report is an output as well, so standard output joins the files that must not overwrite
  // the MIDI file or the bank. The check comes before anything is read or written.
  if (!moduleToOutput) outputs.emplace_back(kStandardStream);
  RefuseOutputsOverInputs(outputs, {midiPath, bankPath});

  const MidiSong midi = LoadMidiNamed(midiPath);
  RefuseMissingTracks(settings.tracks, midi);
  SampleBank bank;
  LoadSamples(bank, bankPath);
  const bool fit = line.Value("--tuning") == "fit";
  ImportSettings tuned = settings;
  // Needs the loaded bank and the chosen timing, since both decide the loop pitches that are
  // fitted.
  if (fit) tuned.tuningCents = FitTuning(PitchedSamples(bank, settings.timing));
  MidiImport result = ImportMidi(midi, bank, tuned);
  result.report.tuningFitted = fit;
  // The module is written before the report, so a failed write leaves no report of an import that
  // did not happen.
  WriteModule(result.song, *outPath, out);
  (moduleToOutput ? err : out) << (line.Has("--tsv") ? FormatImportReportTsv(result.report)
                                                     : FormatImportReport(result.report));
  return 0;
}

}  // namespace tonvar::cli
