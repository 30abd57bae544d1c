// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/analysis_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <span>
#include <system_error>

#include "common/folder_swap.h"
#include "common/output_file.h"
#include "common/text_convert.h"
#include "pulse/loop_pitch.h"
#include "pulse/loop_series.h"
#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

// Harmonics of a loop lie 44100 / N Hz apart; with N below 44100 two of them never round to
// the same whole Hz, so every spectrum value belongs to at most one harmonic.
static_assert(kMaxCandidateBits * kOnePulse.Samples() < kSampleRate);
// The pitch line's strongest harmonic is then the strongest peak the database lists.
static_assert(kPitchBandTopHz == kAnalysedBandTop);

// cos and sin of 2 pi m / n for m = 0..n-1. Loops of one length and number of ones share a
// length, so a few hundred tables serve all candidates.
struct UnitCircle {
  std::vector<long double> cosines;
  std::vector<long double> sines;
};
using UnitCircleCache = std::map<int, UnitCircle>;

const UnitCircle& CircleOf(int n, UnitCircleCache& cache) {
  auto [it, added] = cache.try_emplace(n);
  if (added) {
    for (int m = 0; m < n; ++m) {
      const long double angle = 2 * std::numbers::pi_v<long double> * m / n;
      it->second.cosines.push_back(std::cos(angle));
      it->second.sines.push_back(std::sin(angle));
    }
  }
  return it->second;
}

CandidateAnalysis Analyse(std::string_view bits, UnitCircleCache& cache) {
  CandidateAnalysis analysis;
  analysis.Bits = bits;
  const PulseLoop loud = PulsesOf(bits);
  const int n = loud.samples;
  analysis.LoopSamples = n;
  if (n == 0) return analysis;

  // Summed sample by sample in extended precision rather than run by run as
  // LoopHarmonicsInBand does: the written database keeps every digit it has always had.
  const UnitCircle& circle = CircleOf(n, cache);
  for (int h = 1;; ++h) {
    const int64_t hz = RoundedHarmonicHz(h, n);
    if (hz > kAnalysedBandTop) break;
    long double re = 0;
    long double im = 0;
    for (const auto& [first, length] : loud.loudRuns) {
      // m = h * s mod n for s = first, first + 1, ...
      int m = static_cast<int>(int64_t{h} * first % n);
      for (int s = 0; s < length; ++s) {
        re += circle.cosines[static_cast<size_t>(m)];
        im -= circle.sines[static_cast<size_t>(m)];
        m += h;
        if (m >= n) m -= n;
      }
    }
    const double amp = HarmonicAmplitude(re, im, n);
    if (amp < kCancelledBound) continue;
    analysis.Peaks.push_back({static_cast<int32_t>(hz), amp});
    analysis.Values[static_cast<size_t>(hz)] = amp;
  }
  std::stable_sort(analysis.Peaks.begin(), analysis.Peaks.end(),
                   [](const PeakRec& a, const PeakRec& b) { return a.Amp > b.Amp; });
  if (analysis.Peaks.size() > kMaxPeakLines) analysis.Peaks.resize(kMaxPeakLines);
  return analysis;
}

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

// 17 significant digits always read back as the same double, even through the loader's
// rounding to 80 bits first, which the shortest form does not guarantee.
void AppendNumber(std::string& out, double value, char separator) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  std::replace(buffer, end, '.', separator);
  out.append(buffer, end);
}

std::string LoopLine(const CandidateAnalysis& analysis) {
  return std::to_string(analysis.LoopSamples) + " samples per loop";
}

std::error_code CreateDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec;
}

void WriteText(OutputFile& file, const std::filesystem::path& path, const std::string& text) {
  file.Create(path);
  file.Append(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  file.Close();
}

// A new database is built in a folder of this name beside the live one, then swapped in.
constexpr const char* kBuildPrefix = ".tonvar-analysis-";

void WriteEntries(const std::filesystem::path& build) {
  for (const char* sub : {kPeakDirName, kSpectrumDirName}) {
    if (std::error_code ec = CreateDirectory(build / sub)) throw InOutErrorFromErrno(ec.value());
  }
  const char separator = LocaleFileSeparator();
  const std::vector<std::string> texts = CandidateBitTexts();
  UnitCircleCache circles;
  OutputFile file;
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const CandidateAnalysis analysis = Analyse(texts[static_cast<size_t>(entry - 1)], circles);
    WriteText(file, PeakFilePath(build, entry), FormatPeakFile(analysis, separator));
    WriteText(file, SpectrumFilePath(build, entry), FormatSpectrumFile(analysis, separator));
  }
}

}  // namespace

bool IsLyndonWord(std::string_view bits) {
  if (bits.empty()) return false;
  // Strictly smaller than each of its proper rotations.
  for (size_t shift = 1; shift < bits.size(); ++shift) {
    for (size_t i = 0; i < bits.size(); ++i) {
      const char rotated = bits[(i + shift) % bits.size()];
      if (bits[i] < rotated) break;
      if (bits[i] > rotated || i + 1 == bits.size()) return false;
    }
  }
  return true;
}

std::vector<std::string> CandidateBitTexts() {
  std::vector<std::string> texts;
  for (int length = 1; length <= kMaxCandidateBits; ++length) {
    for (uint32_t value = 0; value < (1u << length); ++value) {
      std::string bits(static_cast<size_t>(length), '0');
      for (int i = 0; i < length; ++i)
        if (value & (1u << (length - 1 - i))) bits[static_cast<size_t>(i)] = '1';
      if (IsLyndonWord(bits)) texts.push_back(std::move(bits));
    }
  }
  return texts;
}

CandidateAnalysis AnalyseCandidate(std::string_view bits) {
  UnitCircleCache circles;
  return Analyse(bits, circles);
}

std::vector<CandidateAnalysis> AnalyseAllCandidates() {
  UnitCircleCache circles;
  const std::vector<std::string> texts = CandidateBitTexts();
  std::vector<CandidateAnalysis> all;
  all.reserve(texts.size());
  for (const std::string& bits : texts) all.push_back(Analyse(bits, circles));
  return all;
}

void FillAnalysisDatabase(AnalysisDatabase& db, const std::vector<CandidateAnalysis>& all) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const CandidateAnalysis& analysis = all.at(static_cast<size_t>(entry - 1));
    AnalysisRec& rec = db.Analysis(entry);
    rec.Bits = analysis.Bits;
    rec.PeakCount = static_cast<int32_t>(analysis.Peaks.size());
    std::copy(analysis.Peaks.begin(), analysis.Peaks.end(), rec.Peaks.begin());
    db.FftBitsOf(entry) = analysis.Bits;
    db.SpectrumOf(entry) = analysis.Values;
  }
}

std::string FormatPeakFile(const CandidateAnalysis& analysis, char separator) {
  std::string text;
  AppendLine(text, analysis.Bits);
  AppendLine(text, LoopLine(analysis));
  for (const PeakRec& peak : analysis.Peaks) {
    text += std::to_string(peak.Freq);
    text += ';';
    AppendNumber(text, peak.Amp, separator);
    text += "\r\n";
  }
  return text;
}

std::string FormatSpectrumFile(const CandidateAnalysis& analysis, char separator) {
  std::string text;
  AppendLine(text, analysis.Bits);
  AppendLine(text, LoopLine(analysis));
  for (double value : analysis.Values) {
    AppendNumber(text, value, separator);
    text += "\r\n";
  }
  return text;
}

char LocaleFileSeparator() {
  return LocaleDecimalSeparator() == "," ? ',' : '.';
}

void WriteAnalysisDatabase(const std::filesystem::path& dir) {
  if (std::error_code ec = CreateDirectory(dir)) throw InOutErrorFromErrno(ec.value());
  FolderSwap swap(dir, kBuildPrefix);
  WriteEntries(swap.BuildFolder());
  // The peak folder first: a kill between the two swaps leaves new peak files beside the old
  // spectra.
  swap.SwapIn({kPeakDirName, kSpectrumDirName});
}

}  // namespace tonvar
