// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/analysis_database.h"

#include <cmath>
#include <string>

#include "common/file_access.h"
#include "common/text_convert.h"
#include "common/text_lines.h"

namespace tonvar {

namespace {

constexpr int kMaxFastDigits = 19;  // every 19-digit mantissa fits 64 bits
constexpr int kMaxFastScale = 27;   // 10^27 = 5^27 * 2^27 and 5^27 < 2^64: exact in 80 bits

constexpr std::array<long double, kMaxFastScale + 1> PowersOfTen() {
  std::array<long double, kMaxFastScale + 1> powers{};
  long double power = 1;
  for (long double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}
constexpr auto kPowersOfTen = PowersOfTen();

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Runs read; an error names the file, its folder and the line being read.
template <class Read>
void ReadAnalysisFile(const std::filesystem::path& path, Read&& read) {
  int line = 0;
  try {
    read(line);
  } catch (Error& error) {
    std::string where = "Reading the analysis file " + FileAndFolder(path);
    if (line > 0) where += ", line " + std::to_string(line);
    error.AddContext(where + ".");
    throw;
  }
}

// A line without its end is where the file was cut: "851;4" may be what is left of
// "851;4.25".
std::string_view EndedLine(TextLines& lines) {
  const std::string_view line = lines.Next();
  if (!lines.Ended()) throw ReadBeyondEndOfFile();
  return line;
}

void LoadPeakLines(AnalysisRec& rec, const std::filesystem::path& path, int& lineNumber) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path, kTextFileLimit);
  TextLines lines(AsText(bytes));
  lineNumber = 1;
  rec.Bits = EndedLine(lines);
  lineNumber = 2;
  EndedLine(lines);
  int count = 0;
  for (; count < kMaxPeakLines && !lines.AtEnd(); ++count) {
    lineNumber = count + 3;
    const std::string_view line = EndedLine(lines);
    const size_t semicolon = line.find(';');
    PeakRec& peak = rec.Peaks[count];
    // Without a ';' the frequency text is empty and fails as such.
    peak.Freq = StrToInt(semicolon == std::string_view::npos ? std::string_view{}
                                                             : line.substr(0, semicolon));
    if (peak.Freq < 0) {
      RangeError error;
      error.AddContext("A peak's frequency is 0 Hz or more, not " + std::to_string(peak.Freq) +
                       ".");
      throw error;
    }
    peak.Amp = ReadAnalysisNumber(line.substr(semicolon + 1));
  }
  rec.PeakCount = count;
}

void LoadPeaks(AnalysisRec& rec, const std::filesystem::path& path) {
  ReadAnalysisFile(path, [&](int& lineNumber) { LoadPeakLines(rec, path, lineNumber); });
}

void LoadSpectrum(std::string& fftBits, Spectrum& spectrum, const std::filesystem::path& path) {
  ReadAnalysisFile(path, [&](int& lineNumber) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kTextFileLimit);
    TextLines lines(AsText(bytes));
    fftBits = lines.Next();
    lines.Next();
    lineNumber = 3;
    // No end test: a missing line reads as empty and fails its conversion; one cut short
    // fails for its missing end.
    for (double& value : spectrum) {
      const std::string_view line = lines.Next();
      if (!lines.Ended() && !line.empty()) throw ReadBeyondEndOfFile();
      value = ReadAnalysisNumber(line);
      ++lineNumber;
    }
  });
}

}  // namespace

std::filesystem::path PeakFilePath(const std::filesystem::path& dir, int entry) {
  return dir / kPeakDirName / std::to_string(entry);
}

std::filesystem::path SpectrumFilePath(const std::filesystem::path& dir, int entry) {
  return dir / kSpectrumDirName / std::to_string(entry);
}

void LoadAnalysisEntry(AnalysisDatabase& db, const std::filesystem::path& dir, int entry) {
  LoadPeaks(db.Analysis(entry), PeakFilePath(dir, entry));
  LoadSpectrum(db.FftBitsOf(entry), db.SpectrumOf(entry), SpectrumFilePath(dir, entry));
}

void LoadAnalysisDatabase(AnalysisDatabase& db, const std::filesystem::path& dir) {
  try {
    for (int entry = 1; entry <= kEntryCount; ++entry) LoadAnalysisEntry(db, dir, entry);
  } catch (Error& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir / kPeakDirName, ec) ||
        !std::filesystem::is_directory(dir / kSpectrumDirName, ec))
      error.AddHint(
          "There is no analysis database in this folder: create it with `tonvar analyze`.");
    throw;
  }
}

double ReadAnalysisNumber(std::string_view text) {
  // Fast form: [sign] digits [separator digits], at most 19 significant digits and 27
  // fraction digits. Mantissa and power of ten are then exact 80-bit values, so one 80-bit
  // division rounds exactly as the general conversion does; anything else takes that path.
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  uint64_t mantissa = 0;
  int significant = 0;
  int scale = 0;
  size_t digits = 0;
  bool inFraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (inFraction) ++scale;
      if (mantissa != 0 || c != '0') {
        ++significant;
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      }
      if (significant > kMaxFastDigits) break;
    } else if ((c == '.' || c == ',') && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (i != text.size() || digits == 0 || scale > kMaxFastScale) {
    const double value = static_cast<double>(StrToFloat(text));
    // "1e999" overflows a double as "inf" would, which the conversion refuses.
    if (!std::isfinite(value)) throw NotAValidFloat(text);
    return value;
  }
  long double value = static_cast<long double>(mantissa) / kPowersOfTen[scale];
  return static_cast<double>(negative ? -value : value);
}

}  // namespace tonvar
