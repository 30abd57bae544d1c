// tonvar render / audition: the tracker's play, make and palette audition without a window.
#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/song/module_file.h"

namespace tonvar::cli {

namespace {

void LoadBank(TrackerState& state, const CommandLine& line) {
  LoadSamples(state.bank, line.Value("--samples").value_or(kSamplesFileName));
}

void ReportWav(std::ostream& err, const RenderReport& report) {
  err << report.preview->string() << ": " << report.previewBytes << " bytes, "
      << report.previewSeconds << " s of preview\n";
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  CommandLine line("render", args, {"--from", "--pattern", "--wav", "--bin", "--samples"}, {"-v"});
  if (line.Positional().size() != 1) throw UsageError("render takes one MODULE");
  if (line.Has("--from") && line.Has("--pattern"))
    throw UsageError("--from and --pattern exclude each other");
  const int from = line.IntValue("--from", 0);
  const bool onePattern = line.Has("--pattern");
  const int pattern = line.IntValue("--pattern", 0);
  auto wavPath = line.Value("--wav");
  auto binPath = line.Value("--bin");
  if (!wavPath && !binPath) wavPath = kPreviewFileName;

  TrackerState state;
  LoadBank(state, line);
  LoadModule(state.song, line.Positional()[0]);
  RenderRequest request =
      onePattern ? RenderRequest::OnePattern(pattern) : RenderRequest::OrderList(from);
  request.preview = wavPath;
  request.binary = binPath;
  const RenderReport report = Render(state, request);
  if (line.Has("-v") && report.preview) ReportWav(err, report);
  if (line.Has("-v") && report.binary) err << report.binary->string() << ": compiled\n";
  return 0;
}

int RunAudition(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  CommandLine line("audition", args, {"--wav", "--samples", "--tempo"}, {"-v"});
  if (line.Positional().size() != 1) throw UsageError("audition takes one sample number S");
  const int sample = ParseIntArgument(line.Positional()[0], "S");
  TrackerState state;
  state.song.tempo = line.IntValue("--tempo", 0);
  if (state.song.tempo < 0 || state.song.tempo > kMaxTempo) throw RangeError();
  LoadBank(state, line);
  const RenderReport report =
      AuditionSample(state, sample, line.Value("--wav").value_or(kPreviewFileName));
  if (line.Has("-v")) ReportWav(err, report);
  return 0;
}

}  // namespace tonvar::cli
