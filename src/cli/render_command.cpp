// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar render / audition: the tracker's play, make and palette audition without a window.
#include <cerrno>
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "common/file_access.h"
#include "tracker/audio/audio_export.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/song/module_file.h"

namespace tonvar::cli {

namespace {

// Renders a module, or auditions one sample of the bank, into the outputs that the options name.
// Both commands refuse outputs that clash with inputs before they load anything into a
// TrackerState, and open their outputs only after that. A preview or tape output becomes a
// RenderOutput: RenderInto puts its write path into the request, runs the render, then commits or
// copies what the report names. The song to share and its stems go through WriteAudioOutputs
// instead, which runs before RenderInto on the same state. Reports go to err and need -v, which
// leaves out to the rendered bytes.
std::filesystem::path BankPath(const CommandLine& line) {
  return SamplesPath(line);
}

// The path comes from BankPath, as it does for RefuseOutputsOverInputs, so the file compared with
// the outputs is the file read here.
void LoadBank(TrackerState& state, const CommandLine& line) {
  LoadSamples(state.bank, BankPath(line));
}

// Every file a render writes, the four stems included, for RefuseOutputsOverInputs: a refused
// command leaves every file as it was.
std::vector<CheckedFile> WrittenFiles(std::initializer_list<std::optional<std::string>> outputs,
                                      const std::optional<std::string>& stemsPath, bool flacStems,
                                      const std::string& title) {
  // The stems first, so that a clash names the output the user named after the stem.
  std::vector<CheckedFile> files;
  // The names are built from the title and the format choice that WriteAudioOutputs works from
  // later. If the two drifted apart, the check would compare other files than those written.
  if (stemsPath)
    for (int channel = 0; channel < kChannelCount; ++channel)
      files.emplace_back(
          std::filesystem::path(*stemsPath) / StemFileName(title, channel, flacStems), "stem");
  // Options that were not given arrive as empty optionals and are skipped, so the caller can pass
  // them all without testing.
  for (const auto& output : outputs)
    if (output) files.emplace_back(*output);
  return files;
}

// With "preview" and "-" this gives "Writing the preview to standard output."; for a file,
// OutputText supplies the file and its folder.
std::string Writing(const char* what, const std::filesystem::path& path) {
  return std::string("Writing the ") + what + " " + OutputText(path) + ".";
}

// A WAV file is finished by writing its sizes into its header, so its output must seek back.
std::unique_ptr<StagedOutput> WavOutput(const char* what, const std::filesystem::path& path) {
  auto output =
      InContext(Writing(what, path), [&] { return std::make_unique<StagedOutput>(path); });
  // Tested as soon as the output is open, so a pipe is refused before the render and not after it.
  if (!output->CanSeek()) {
    InOutError error(ESPIPE, QuoteForMessage(path.string()) + " is not a regular file");
    error.AddContext(Writing(what, path));
    error.AddHint(
        "A WAV file gets its sizes written into its header at the end, which a pipe or a "
        "terminal cannot take back: write the WAV to a file, or name it - to have it written "
        "whole to standard output.");
    throw error;
  }
  return output;
}

// One output of a render: the request names its write path, the report the file written.
// Standard output gets a file in memory, copied to it once the render is done; any other
// output is staged beside its file.
struct RenderOutput {
  const char* what;
  std::filesystem::path named;  // as the user gave it
  // MakeOutput sets exactly one of temporary and staged and leaves the other null. WritePath
  // relies on this: it dereferences staged whenever temporary is null.
  std::unique_ptr<TemporaryFile> temporary;
  std::unique_ptr<StagedOutput> staged;
  // These pointers to members tie the output to its slot in the request and to the matching slot
  // in the report, so that RenderInto can handle every kind of output in the same loops. A
  // mismatched pair would commit one output on the word of another.
  std::optional<std::filesystem::path> RenderRequest::*request;
  std::optional<std::filesystem::path> RenderReport::*report;

  const std::filesystem::path& WritePath() const {
    return temporary ? temporary->Path() : staged->WritePath();
  }
};

// Opens the target at once, so that a path that cannot be opened fails before any rendering. The
// wav flag matters only for a named file: the file in memory can seek, so a WAV for standard
// output needs no check.
RenderOutput MakeOutput(const char* what, bool wav, const std::filesystem::path& named,
                        std::optional<std::filesystem::path> RenderRequest::*request,
                        std::optional<std::filesystem::path> RenderReport::*report) {
  std::unique_ptr<TemporaryFile> temporary;
  std::unique_ptr<StagedOutput> staged;
  if (IsStandardStream(named))
    temporary = InContext(Writing(what, named), [] { return std::make_unique<TemporaryFile>(); });
  else if (wav)
    staged = WavOutput(what, named);
  else
    staged = InContext(Writing(what, named), [&] { return std::make_unique<StagedOutput>(named); });
  // This is aggregate initialisation: the order here must follow the order of the fields in
  // RenderOutput.
  return {what, named, std::move(temporary), std::move(staged), request, report};
}

// Runs a render into the outputs' write paths, then renames those the report names into place:
// a failed render leaves every output as it was. Messages name the files the user gave.
template <class Render>
RenderReport RenderInto(RenderRequest& request, const std::vector<RenderOutput>& outputs,
                        std::ostream& out, Render&& render) {
  // The paths must be in place before render() runs. The callable takes no arguments and sees them
  // only because it captured this same request by reference.
  for (const RenderOutput& output : outputs) request.*output.request = output.WritePath();
  RenderReport report;
  try {
    report = render();
  } catch (Error& error) {
    // An error from the render may speak of the write path, which the user never typed; the name
    // given on the command line takes its place.
    for (const RenderOutput& output : outputs)
      error.ReplaceInDetail(FileAndFolder(output.WritePath()), OutputText(output.named));
    // A bare throw passes on the same object, with the replaced text and its derived type; "throw
    // error" would cut it down to Error.
    throw;
  }
  for (const RenderOutput& output : outputs) {
    // An output that the report leaves empty was not written, so it is neither committed nor
    // copied to out.
    if (!(report.*output.report)) continue;
    InContext(Writing(output.what, output.named), [&] {
      if (output.staged) output.staged->Commit();
      if (output.temporary) CopyToStream(output.temporary->Path(), out);
    });
    // From here on the report holds the path as the user gave it, which is what ReportWav and
    // ReportTape print.
    report.*output.report = output.named;
  }
  return report;
}

void LoadModuleNamed(SongData& song, const std::filesystem::path& module) {
  if (!IsStandardStream(module)) return LoadModule(song, module);
  // At most kModuleSize bytes are asked of standard input. Reading and decoding share one context,
  // so a failure in either is reported as a failed load.
  InContext("Loading the module from standard input.",
            [&] { DecodeModule(song, ReadStandardInput(kModuleSize)); });
}

// The sign is tested before the cast: a negative from would turn into a huge size_t.
void RefuseStartOutsideOrderList(int from, const std::vector<int>& orderList) {
  // An empty order list renders nothing from any entry and touches no file.
  if (from >= 0 && (orderList.empty() || static_cast<size_t>(from) < orderList.size())) return;
  // With three entries, 3 is refused and the message says 0..2. With none, only a negative value
  // gets this far, and size() - 1 would wrap around, hence the separate text.
  throw OutOfRange("--from", from,
                   orderList.empty() ? std::string("the entries of the order list, which has none")
                                     : "0.." + std::to_string(orderList.size() - 1) +
                                           ", the entries of the order list");
}

// The preview path is dereferenced without a test, so it must be set in the report.
void ReportWav(std::ostream& err, const RenderReport& report) {
  err << report.preview->string() << ": " << report.previewBytes << " bytes, "
      << report.previewSeconds << " s of preview\n";
}

// Prints nothing when the report names no file, so the caller need not test each tape format. The
// song's length is shared by them all; only path and size differ.
void ReportTape(std::ostream& err, const std::optional<std::filesystem::path>& file, uint64_t bytes,
                const RenderReport& report) {
  if (file)
    err << file->string() << ": " << bytes << " bytes, " << report.tapeSeconds << " s of song\n";
}

AudioRequest AudioRequestOf(const CommandLine& line) {
  AudioRequest request;
  request.loops = line.IntValue("--loops", 1);
  request.fadeSeconds = DecimalOption(line, "--fade", 0);
  // The range is written as a negation so that a NaN, for which both comparisons are false, is
  // refused as well.
  if (!(request.fadeSeconds >= 0 && request.fadeSeconds <= kMaxFadeSeconds)) {
    // The number as typed: a value just past the end, rounded, would look inside.
    RangeError error;
    // The option is present whenever this line is reached, since the default of 0 passes the
    // check; that is why its value can be dereferenced.
    error.AddContext("--fade " + *line.Value("--fade") + " lies outside 0..60 seconds.");
    throw error;
  }
  return request;
}

void ReportAudio(std::ostream* err, const AudioReport& report, const AudioRequest& request) {
  // RunRender passes null when -v is absent, and WriteAudioOutputs hands the pointer on untested.
  if (!err) return;
  *err << report.file.string() << ": " << report.Seconds() << " s of audio, the song of "
       << static_cast<double>(report.songFrames) / kSampleRate << " s played " << request.loops
       << (request.loops == 1 ? " time" : " times");
  if (request.fadeSeconds > 0) *err << " and faded out over " << request.fadeSeconds << " s";
  *err << "\n";
}

// Anything but a folder where the stems go is refused.
void RefuseStemsFolder(const std::filesystem::path& folder) {
  const std::filesystem::file_status status = std::filesystem::status(folder);
  // A folder that does not exist passes, since MakeStemsFolder creates it later. A symbolic link
  // to a folder passes too, because status follows links.
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return;
  InOutError error(ENOTDIR, QuoteForMessage(folder.string()) + " is not a folder");
  error.AddContext("Writing the stems into " + FileAndFolder(folder) + ".");
  throw error;
}

void MakeStemsFolder(const std::filesystem::path& folder) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  // A folder that already exists sets no error, and missing parent folders are made along the way.
  if (!made) return;
  InOutError error = InOutErrorFromErrno(made.value());
  error.AddContext("Making the folder for the stems, " + FolderText(folder) + ".");
  throw error;
}

// The song to share and its stems; each file is written whole or not at all. Every output
// that cannot take its file is refused before any is written.
void WriteAudioOutputs(TrackerState& state, const AudioRequest& request,
                       const std::optional<std::string>& audioPath,
                       const std::optional<std::string>& stemsPath, const std::string& name,
                       std::ostream& out, std::ostream* err) {
  const bool toOutput = audioPath && IsStandardStream(*audioPath);
  // The stems follow the format of the song file: they are FLAC only when --audio names a FLAC
  // file. With "-" or without --audio the flag is false for them too.
  const bool flac = audioPath && !toOutput && IsFlacName(*audioPath);
  if (audioPath && !toOutput) RefuseAudioOutput(*audioPath, flac);
  if (stemsPath) {
    RefuseStemsFolder(*stemsPath);
    // Only an existing folder can hold files that stand in the way of the stems. They are checked
    // before MakeStemsFolder, so a refusal up to here creates no folder.
    if (std::filesystem::exists(*stemsPath))
      for (const std::filesystem::path& stem : StemFiles(*stemsPath, name, flac))
        RefuseAudioOutput(stem, flac);
    MakeStemsFolder(*stemsPath);
  }
  if (toOutput) {
    // A WAV's sizes are known before its first sample: it goes out as it is made.
    StreamAudio(state, request, [&](std::span<const uint8_t> bytes) { WriteToStream(out, bytes); });
    // WriteToStream notices a write that fails at once, but bytes still in the stream's buffer can
    // fail only when they are flushed.
    CheckWritten(out);
  } else if (audioPath) {
    ReportAudio(err, ExportAudio(state, request, *audioPath), request);
  }
  if (!stemsPath) return;
  for (const AudioReport& stem : ExportStems(state, request, *stemsPath, name, flac))
    ReportAudio(err, stem, request);
}

}  // namespace

int RunRender(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.Operands().size() != 1) throw UsageError("render takes one MODULE");
  if (line.Has("--from") && line.Has("--pattern"))
    throw UsageError("--from and --pattern exclude each other");
  const int from = line.IntValue("--from", 0);
  const bool onePattern = line.Has("--pattern");
  const int pattern = line.IntValue("--pattern", 0);
  auto wavPath = line.Value("--wav");
  const auto binPath = line.Value("--bin");
  const auto tzxPath = line.Value("--tzx");
  const auto tapPath = line.Value("--tap");
  const auto tapeWavPath = line.Value("--tape-wav");
  const auto audioPath = line.Value("--audio");
  const auto stemsPath = line.Value("--stems");
  const bool audio = audioPath || stemsPath;
  if (stemsPath && IsStandardStream(*stemsPath))
    throw UsageError("--stems takes a folder; - is no folder");
  if (!audio && (line.Has("--loops") || line.Has("--fade")))
    throw UsageError("--loops and --fade go with --audio or --stems");
  // Parsed even when no audio is wanted. The refusal above then leaves just the defaults, one loop
  // and no fade.
  const AudioRequest audioRequest = AudioRequestOf(line);
  // The preview under its default name is the fallback when no output is asked for. --audio or
  // --stems counts as an output, so with either of them alone no preview is written.
  if (!wavPath && !binPath && !tzxPath && !tapPath && !tapeWavPath && !audio)
    wavPath = kPreviewFileName;
  const TimingProfile& timing = TimingOption(line);
  if (onePattern && (pattern < 0 || pattern >= kPatternCount))
    throw OutOfRange("--pattern", pattern,
                     "0.." + std::to_string(kPatternCount - 1) + ", the patterns of a module");
  const std::filesystem::path module = line.Operands()[0];
  // A module named songs/tune.mod gets the title "tune". The title also goes into the names of the
  // stem files, so it is needed before the check below.
  const std::string title = IsStandardStream(module) ? "stdin" : module.stem().string();
  RefuseOutputsOverInputs(WrittenFiles({wavPath, binPath, tzxPath, tapPath, tapeWavPath, audioPath},
                                       stemsPath, audioPath && IsFlacName(*audioPath), title),
                          {module, BankPath(line)});

  TrackerState state;
  LoadBank(state, line);
  LoadModuleNamed(state.song, module);
  // This has to wait until the module is loaded, as only then is the length of the order list
  // known. A single pattern is played without the list.
  if (!onePattern) RefuseStartOutsideOrderList(from, state.song.orderList);
  // The song to share refuses an empty order list; the other outputs have nothing to write.
  if (!onePattern && state.song.orderList.empty() && !audio) {
    // Shown without -v as well, because the exit status of 0 does not tell that nothing was
    // written.
    err << "The order list is empty: no file was written.\n";
    return 0;
  }
  // These outputs are opened before WriteAudioOutputs runs, so one that cannot be opened stops the
  // command before any song or stem is written.
  std::vector<RenderOutput> outputs;
  if (wavPath)
    outputs.push_back(
        MakeOutput("preview", true, *wavPath, &RenderRequest::preview, &RenderReport::preview));
  if (binPath)
    outputs.push_back(
        MakeOutput("binary", false, *binPath, &RenderRequest::binary, &RenderReport::binary));
  if (tzxPath)
    outputs.push_back(
        MakeOutput("TZX image", false, *tzxPath, &RenderRequest::tzx, &RenderReport::tzx));
  if (tapPath)
    outputs.push_back(
        MakeOutput("TAP image", false, *tapPath, &RenderRequest::tap, &RenderReport::tap));
  if (tapeWavPath)
    outputs.push_back(MakeOutput("tape WAV", true, *tapeWavPath, &RenderRequest::tapeWav,
                                 &RenderReport::tapeWav));
  RenderRequest request =
      onePattern ? RenderRequest::OnePattern(pattern) : RenderRequest::OrderList(from);
  // Entries are counted from 0, as --from counts them.
  request.Timing(timing).Title(title).NumberEntriesFrom(0);
  if (audio) {
    // The options were parsed before the module was loaded; the range can be filled in only now.
    // It makes the audio cover the same pattern or order list entries as the other outputs.
    AudioRequest played = audioRequest;
    played.range = request;
    WriteAudioOutputs(state, played, audioPath, stemsPath, request.title, out,
                      line.Has("-v") ? &err : nullptr);
  }
  // With only --audio or --stems the work is done, and no second render is needed.
  if (outputs.empty()) return 0;
  const RenderReport report =
      RenderInto(request, outputs, out, [&] { return Render(state, request); });
  if (!line.Has("-v")) return 0;
  if (report.preview) ReportWav(err, report);
  if (report.binary) err << report.binary->string() << ": compiled\n";
  ReportTape(err, report.tzx, report.tzxBytes, report);
  ReportTape(err, report.tap, report.tapBytes, report);
  ReportTape(err, report.tapeWav, report.tapeWavBytes, report);
  return 0;
}

int RunAudition(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.Operands().size() != 1) throw UsageError("audition takes one sample number S");
  const int sample = ParseIntArgument(line.Operands()[0], "S");
  if (sample < 0 || sample >= kSampleCount)
    throw OutOfRange("The sample", sample,
                     "0.." + std::to_string(kSampleCount - 1) + ", the samples of the bank");
  TrackerState state;
  // No module is loaded here: the song stays as TrackerState creates it, apart from this tempo.
  state.song.tempo = line.IntValue("--tempo", 0);
  if (state.song.tempo < 0 || state.song.tempo > kMaxTempo)
    throw OutOfRange("--tempo", state.song.tempo, "0.." + std::to_string(kMaxTempo));
  const std::string wavPath = line.Value("--wav").value_or(kPreviewFileName);
  const TimingProfile& timing = TimingOption(line);
  RefuseOutputsOverInputs({CheckedFile(wavPath)}, {BankPath(line)});
  LoadBank(state, line);
  std::vector<RenderOutput> outputs;
  outputs.push_back(
      MakeOutput("preview", true, wavPath, &RenderRequest::preview, &RenderReport::preview));
  RenderRequest request = RenderRequest::OnePattern(kAuditionPattern);
  const RenderReport report = RenderInto(request, outputs, out, [&] {
    // The preview path is read inside the lambda because RenderInto sets it just before the call.
    // Read any earlier, the optional would not yet hold the write path.
    return AuditionSample(state, sample, *request.preview, timing);
  });
  if (line.Has("-v")) ReportWav(err, report);
  return 0;
}

}  // namespace tonvar::cli
