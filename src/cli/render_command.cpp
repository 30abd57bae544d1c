// tonvar render / audition: the tracker's play, make and palette audition without a window.
#include <ostream>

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

void ReportWav(std::ostream& err, const RenderReport& report) {
  err << report.preview->string() << ": " << report.previewBytes << " bytes, "
      << report.previewSeconds << " s of preview\n";
}

}  // namespace

int RunRender(const CommandLine& line, std::ostream&, std::ostream& err) {
  if (line.Operands().size() != 1) throw UsageError("render takes one MODULE");
  if (line.Has("--from") && line.Has("--pattern"))
    throw UsageError("--from and --pattern exclude each other");
  const int from = line.IntValue("--from", 0);
  const bool onePattern = line.Has("--pattern");
  const int pattern = line.IntValue("--pattern", 0);
  auto wavPath = line.Value("--wav");
  auto binPath = line.Value("--bin");
  if (!wavPath && !binPath) wavPath = kPreviewFileName;
  if (from < 0 || (onePattern && (pattern < 0 || pattern >= kPatternCount))) throw RangeError();
  RefuseOutputsOverInputs({wavPath, binPath}, {line.Operands()[0], BankPath(line)});

  TrackerState state;
  LoadBank(state, line);
  LoadModule(state.song, line.Operands()[0]);
  RenderRequest request =
      onePattern ? RenderRequest::OnePattern(pattern) : RenderRequest::OrderList(from);
  request.preview = wavPath;
  request.binary = binPath;
  const RenderReport report = Render(state, request);
  if (line.Has("-v") && report.preview) ReportWav(err, report);
  if (line.Has("-v") && report.binary) err << report.binary->string() << ": compiled\n";
  return 0;
}

int RunAudition(const CommandLine& line, std::ostream&, std::ostream& err) {
  if (line.Operands().size() != 1) throw UsageError("audition takes one sample number S");
  const int sample = ParseIntArgument(line.Operands()[0], "S");
  TrackerState state;
  state.song.tempo = line.IntValue("--tempo", 0);
  if (state.song.tempo < 0 || state.song.tempo > kMaxTempo) throw RangeError();
  const std::string wavPath = line.Value("--wav").value_or(kPreviewFileName);
  RefuseOutputsOverInputs({wavPath}, {BankPath(line)});
  LoadBank(state, line);
  const RenderReport report = AuditionSample(state, sample, wavPath);
  if (line.Has("-v")) ReportWav(err, report);
  return 0;
}

}  // namespace tonvar::cli
