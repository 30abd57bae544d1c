// tonvar render / audition: the tracker's play, make and palette audition without a window.
#include <cerrno>
#include <memory>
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

std::string Writing(const char* what, const std::filesystem::path& path) {
  return std::string("Writing the ") + what + " " + FileAndFolder(path) + ".";
}

// A WAV file is finished by writing its sizes into its header, so its output must seek back.
std::unique_ptr<StagedOutput> PreviewOutput(const std::filesystem::path& path) {
  auto output =
      InContext(Writing("preview", path), [&] { return std::make_unique<StagedOutput>(path); });
  if (!output->CanSeek()) {
    InOutError error(ESPIPE, QuoteForMessage(path.string()) + " is not a regular file");
    error.AddContext(Writing("preview", path));
    error.AddHint(
        "A WAV file gets its sizes written into its header at the end, which a pipe or a "
        "terminal cannot take back: write the preview to a file, or the binary (--bin) to the "
        "pipe.");
    throw error;
  }
  return output;
}

std::unique_ptr<StagedOutput> BinaryOutput(const std::filesystem::path& path) {
  return InContext(Writing("binary", path), [&] { return std::make_unique<StagedOutput>(path); });
}

// Runs a render into the outputs' write paths, then renames those the report names into place:
// a failed render leaves every output as it was. Messages name the files the user gave.
template <class Render>
RenderReport RenderInto(StagedOutput* preview, StagedOutput* binary, Render&& render) {
  RenderReport report;
  try {
    report = render();
  } catch (Error& error) {
    for (StagedOutput* output : {preview, binary})
      if (output)
        error.ReplaceInDetail(FileAndFolder(output->WritePath()), FileAndFolder(output->Target()));
    throw;
  }
  if (report.preview) {
    InContext(Writing("preview", preview->Target()), [&] { preview->Commit(); });
    report.preview = preview->Target();
  }
  if (report.binary) {
    InContext(Writing("binary", binary->Target()), [&] { binary->Commit(); });
    report.binary = binary->Target();
  }
  return report;
}

void RefuseStartOutsideOrderList(int from, const std::vector<int>& orderList) {
  // An empty order list renders nothing from any entry and touches no file.
  if (from >= 0 && (orderList.empty() || static_cast<size_t>(from) < orderList.size())) return;
  throw OutOfRange("--from", from,
                   orderList.empty() ? std::string("the entries of the order list, which has none")
                                     : "0.." + std::to_string(orderList.size() - 1) +
                                           ", the entries of the order list");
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
  if (onePattern && (pattern < 0 || pattern >= kPatternCount))
    throw OutOfRange("--pattern", pattern,
                     "0.." + std::to_string(kPatternCount - 1) + ", the patterns of a module");
  RefuseOutputsOverInputs({wavPath, binPath}, {line.Operands()[0], BankPath(line)});

  TrackerState state;
  LoadBank(state, line);
  LoadModule(state.song, line.Operands()[0]);
  if (!onePattern) RefuseStartOutsideOrderList(from, state.song.orderList);
  const std::unique_ptr<StagedOutput> preview = wavPath ? PreviewOutput(*wavPath) : nullptr;
  const std::unique_ptr<StagedOutput> binary = binPath ? BinaryOutput(*binPath) : nullptr;
  RenderRequest request =
      onePattern ? RenderRequest::OnePattern(pattern) : RenderRequest::OrderList(from);
  if (preview) request.preview = preview->WritePath();
  if (binary) request.binary = binary->WritePath();
  const RenderReport report =
      RenderInto(preview.get(), binary.get(), [&] { return Render(state, request); });
  if (line.Has("-v") && report.preview) ReportWav(err, report);
  if (line.Has("-v") && report.binary) err << report.binary->string() << ": compiled\n";
  return 0;
}

int RunAudition(const CommandLine& line, std::ostream&, std::ostream& err) {
  if (line.Operands().size() != 1) throw UsageError("audition takes one sample number S");
  const int sample = ParseIntArgument(line.Operands()[0], "S");
  if (sample < 0 || sample >= kSampleCount)
    throw OutOfRange("The sample", sample,
                     "0.." + std::to_string(kSampleCount - 1) + ", the samples of the bank");
  TrackerState state;
  state.song.tempo = line.IntValue("--tempo", 0);
  if (state.song.tempo < 0 || state.song.tempo > kMaxTempo)
    throw OutOfRange("--tempo", state.song.tempo, "0.." + std::to_string(kMaxTempo));
  const std::string wavPath = line.Value("--wav").value_or(kPreviewFileName);
  RefuseOutputsOverInputs({wavPath}, {BankPath(line)});
  LoadBank(state, line);
  const std::unique_ptr<StagedOutput> preview = PreviewOutput(wavPath);
  const RenderReport report = RenderInto(
      preview.get(), nullptr, [&] { return AuditionSample(state, sample, preview->WritePath()); });
  if (line.Has("-v")) ReportWav(err, report);
  return 0;
}

}  // namespace tonvar::cli
