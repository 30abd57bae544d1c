#include "tracker/song/sample_bank.h"

#include "common/file_access.h"
#include "common/text_convert.h"
#include "common/text_lines.h"

namespace tonvar {

namespace {

constexpr size_t kLoopTextLength = 5;

void ParseSampleLine(SampleBank& bank, int index, TextLines& lines) {
  const std::string_view line = lines.AtEnd() ? std::string_view{} : lines.Next();
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    SetSample(bank, index, std::string(line), kNoLoop);
    return;
  }
  const int32_t loop = StrToInt(line.substr(comma + 1, kLoopTextLength));
  SetSample(bank, index, std::string(line.substr(0, comma)), loop);
}

}  // namespace

void SetSample(SampleBank& bank, int index, std::string text, int32_t loop) {
  SmpRec& sample = bank[index];
  if (loop != kNoLoop) {
    sample.Data = std::move(text);
    sample.Loop = loop;
    return;
  }
  if (text.empty() || text.back() != '0') text += '0';
  sample.Loop = static_cast<int32_t>(text.size()) - 1;
  sample.Data = std::move(text);
}

void ParseSamples(SampleBank& bank, std::string_view text) {
  TextLines lines(text);
  for (int index = 0; index < kSampleCount; ++index)
    InContext("Line " + std::to_string(index + 1) + " (sample " + std::to_string(index) + ").",
              [&] { ParseSampleLine(bank, index, lines); });
}

void LoadSamples(SampleBank& bank, const std::filesystem::path& path) {
  try {
    std::vector<uint8_t> bytes = ReadFileBytes(path, kTextFileLimit);
    ParseSamples(bank, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (Error& error) {
    error.AddContext("Reading the sample bank " + FileAndFolder(path) + ".");
    if (!std::filesystem::exists(path))
      error.AddHint(
          "The tracker reads its bank from the folder it works in; the shipped bank is "
          "data/samples in the project's folder.");
    throw;
  }
}

std::string FormatSamples(const SampleBank& bank) {
  std::string text;
  for (const SmpRec& sample : bank.samples) {
    text += sample.Data;
    if (sample.Loop != static_cast<int32_t>(sample.Data.size()) - 1)
      text += ',' + std::to_string(sample.Loop);
    text += "\r\n";
  }
  return text;
}

void SaveSamples(const SampleBank& bank, const std::filesystem::path& path) {
  std::string text = FormatSamples(bank);
  InContext("Writing the sample bank " + FileAndFolder(path) + ".", [&] {
    WriteFileAtomically(path,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  });
}

}  // namespace tonvar
