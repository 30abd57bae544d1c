// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/song/sample_bank.h"

#include <optional>

#include "common/errors.h"
#include "common/file_access.h"
#include "common/text_convert.h"
#include "common/text_lines.h"
#include "common/working_folder.h"

namespace tonvar {

namespace {

// Only this many characters behind the comma are read as the loop: from "01,123456" StrToInt gets
// "12345".
constexpr size_t kLoopTextLength = 5;

// When the text has run out, the line counts as empty, and SetSample turns it into the zero
// sample.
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

std::string ReadBankText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path, kTextFileLimit);
  return std::string(bytes.begin(), bytes.end());
}

// Runs read; an error names the bank file, and where a bank of the default name was looked for
// when it is missing.
template <class Read>
void ReadingBank(const std::filesystem::path& path, Read&& read) {
  // The error is caught by reference and extended in place, so the bare throw passes on the same
  // object with its own type.
  try {
    read();
  } catch (Error& error) {
    error.AddContext("Reading the sample bank " + FileAndFolder(path) + ".");
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing inside the handler, and !ec
    // drops the hint when the lookup itself failed.
    if (path == kSamplesFileName && !std::filesystem::exists(path, ec) && !ec)
      error.AddHint(LookedForHint("The sample bank \"samples\"", DefaultDataPlaces()));
    throw;
  }
}

void WriteBankText(const std::filesystem::path& path, const std::string& text) {
  WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// text with line `index` (from 0) replaced, as TextLines reads lines: every other line keeps
// its bytes and its end. Missing lines before it are added empty, and a line without an end
// that is followed by another one gets CR LF.
std::string WithLineReplaced(std::string_view text, int index, std::string_view line) {
  std::string out;
  size_t pos = 0;
  // Each round copies one line with its end, CR or CR LF. With text "1", index 2 and line "01",
  // the first round gives "1" and CR LF, the second a bare CR LF, and then "01" follows with a CR
  // LF of its own.
  for (int i = 0; i < index; ++i) {
    const size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos) {
      out.append(text.substr(pos)).append("\r\n");
      pos = text.size();
      continue;
    }
    size_t next = cr + 1;
    if (next < text.size() && text[next] == '\n') ++next;
    out.append(text.substr(pos, next - pos));
    pos = next;
  }
  out.append(line);
  // The old line is dropped by going on at its CR, which keeps its end and everything behind it.
  const size_t cr = text.find('\r', pos);
  if (cr == std::string_view::npos) return out.append("\r\n");
  return out.append(text.substr(cr));
}

}  // namespace

void SetSample(SampleBank& bank, int index, std::string text, int32_t loop) {
  SmpRec& sample = bank[index];
  if (loop != kNoLoop) {
    sample.Data = std::move(text);
    sample.Loop = loop;
    return;
  }
  // "0101" becomes "01010" with loop 4, "0110" stays as it is with loop 3, and an empty text
  // becomes "0" with loop 0.
  if (text.empty() || text.back() != '0') text += '0';
  // The size has to be read before the move below, after which text no longer has a known length.
  sample.Loop = static_cast<int32_t>(text.size()) - 1;
  sample.Data = std::move(text);
}

void ParseSamples(SampleBank& bank, std::string_view text) {
  TextLines lines(text);
  // The loop counts samples, not lines, so lines behind the 48th are not looked at.
  for (int index = 0; index < kSampleCount; ++index)
    InContext("Line " + std::to_string(index + 1) + " (sample " + std::to_string(index) + ").",
              [&] { ParseSampleLine(bank, index, lines); });
}

void LoadSamples(SampleBank& bank, const std::filesystem::path& path) {
  ReadingBank(path, [&] { ParseSamples(bank, ReadBankText(path)); });
}

std::string FormatSamples(const SampleBank& bank) {
  std::string text;
  for (const SmpRec& sample : bank.samples) text.append(FormatSampleLine(sample)).append("\r\n");
  return text;
}

std::string FormatSampleLine(const SmpRec& sample) {
  std::string line = sample.Data;
  // "010" with loop 2 is written as "010", and with loop 0 as "010,0".
  if (sample.Loop != static_cast<int32_t>(sample.Data.size()) - 1)
    line += ',' + std::to_string(sample.Loop);
  return line;
}

void SaveSamples(const SampleBank& bank, const std::filesystem::path& path) {
  // Formatted ahead of the lock, which then covers only the write.
  const std::string text = FormatSamples(bank);
  InContext("Writing the sample bank " + FileAndFolder(path) + ".", [&] {
    const FolderLock lock(FolderOf(ResolveLinks(path)));
    WriteBankText(path, text);
  });
}

SampleBank StoreSampleInFile(const std::filesystem::path& path, int index, const SmpRec& sample) {
  if (index < 0 || index >= kSampleCount)
    throw OutOfRange("The sample", index, "0.." + std::to_string(kSampleCount - 1));
  if (sample.Data.find_first_of(",\r\n") != std::string::npos)
    throw Error(
        "A sample cannot hold a comma or a line break: the samples file keeps one sample "
        "per line, with its loop behind a comma");
  // Declared outside the lambda so that the lock lives until the function returns. If it ended
  // with the read, another program could store its sample before the write below, and that store
  // would be lost.
  std::optional<FolderLock> lock;
  std::string text;
  ReadingBank(path, [&] {
    lock.emplace(FolderOf(ResolveLinks(path)));
    text = ReadBankText(path);
    // Parsed only to refuse a damaged file; the result is dropped.
    SampleBank current;
    ParseSamples(current, text);
  });
  text = WithLineReplaced(text, index, FormatSampleLine(sample));
  SampleBank stored;
  // Parsing the new text before it is written means that a line that cannot be read back fails
  // with the file still untouched.
  ParseSamples(stored, text);
  InContext("Writing the sample bank " + FileAndFolder(path) + ".",
            [&] { WriteBankText(path, text); });
  return stored;
}

}  // namespace tonvar
