// tonvar render / audition: the tracker's play, make and palette audition without a window.
#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "common/file_access.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/song/module_file.h"

namespace tonvar::cli {

namespace {

std::filesystem::path BankPath(const CommandLine& line) {
  return line.Value("--samples").value_or(kSamplesFileName);
}

void LoadBank(TrackerState& state, const CommandLine& line) {
  LoadSamples(state.bank, BankPath(line));
}

// Runs before anything is opened: a refused command leaves every file as it was.
void RefuseOutputsOverInputs(std::initializer_list<std::optional<std::string>> outputs,
                             const std::vector<std::filesystem::path>& inputs) {
  std::vector<std::filesystem::path> written;
  for (const auto& output : outputs)
    if (output) written.emplace_back(*output);
  tonvar::RefuseOutputsOverInputs(written, inputs);
}

void ReportWav(std::ostream& err, const WavPreviewSink& wav) {
  const uint64_t frames = wav.DataBytes() / 2;
  err << wav.Path().string() << ": " << (wav.DataBytes() + kWavHeaderSize) << " bytes, "
      << static_cast<double>(frames) / kSampleRate << " s of preview\n";
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  CommandLine line(args, {"--from", "--pattern", "--wav", "--bin", "--samples"}, {"-v"});
  if (line.Positional().size() != 1) throw UsageError("render takes one MODULE");
  if (line.Has("--from") && line.Has("--pattern"))
    throw UsageError("--from and --pattern exclude each other");
  const int from = line.IntValue("--from", 0);
  const bool onePattern = line.Has("--pattern");
  const int pattern = line.IntValue("--pattern", 0);
  auto wavPath = line.Value("--wav");
  auto binPath = line.Value("--bin");
  if (!wavPath && !binPath) wavPath = kPreviewFileName;
  if (from < 0 || (onePattern && (pattern < 0 || pattern >= kPatternCount))) throw RangeError();
  RefuseOutputsOverInputs({wavPath, binPath}, {line.Positional()[0], BankPath(line)});

  TrackerState state;
  LoadBank(state, line);
  LoadModule(state.song, line.Positional()[0]);
  const ChannelSet freshChannels = state.channels;

  if (wavPath) {
    state.sinks.wav.SetPath(*wavPath);
    if (onePattern) {
      state.editing.currentPattern = pattern;
      PlayPattern(state);
    } else {
      PlaySong(state, from);
    }
    if (line.Has("-v")) ReportWav(err, state.sinks.wav);
  }
  if (binPath) {
    state.channels = freshChannels;
    state.sinks.tape.SetPath(*binPath);
    if (onePattern) {
      RenderPatterns(state, SinkKind::TapeBinary, std::span(&pattern, 1));
    } else {
      MakeBinary(state, from);
    }
    if (line.Has("-v")) err << *binPath << ": compiled\n";
  }
  return 0;
}

int RunAudition(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  CommandLine line(args, {"--wav", "--samples", "--tempo"}, {"-v"});
  if (line.Positional().size() != 1) throw UsageError("audition takes one sample number S");
  const int sample = ParseIntArgument(line.Positional()[0], "S");
  TrackerState state;
  state.song.tempo = line.IntValue("--tempo", 0);
  if (state.song.tempo < 0 || state.song.tempo > kMaxTempo) throw RangeError();
  const std::string wavPath = line.Value("--wav").value_or(kPreviewFileName);
  RefuseOutputsOverInputs({wavPath}, {BankPath(line)});
  LoadBank(state, line);
  state.sinks.wav.SetPath(wavPath);
  AuditionSample(state, sample);
  if (line.Has("-v")) ReportWav(err, state.sinks.wav);
  return 0;
}

}  // namespace tonvar::cli
