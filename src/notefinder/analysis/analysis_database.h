// SPDX-License-Identifier: GPL-3.0-or-later
// The note finder's tables of candidate analyses (peaks, spectra) and their loader.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"

namespace tonvar {

constexpr int kEntryCount = 2538;
constexpr int kMaxPeakLines = 51;
constexpr int kSpectrumSize = 1024;

inline constexpr const char* kPeakDirName = "freqs";
inline constexpr const char* kSpectrumDirName = "fft";

struct PeakRec {
  int32_t Freq = 0;
  double Amp = 0;
};

struct AnalysisRec {
  int32_t PeakCount = 0;  // how many of Peaks are valid, strongest first
  std::string Bits;       // the candidate's bit text, as the listings show it
  std::array<PeakRec, kMaxPeakLines> Peaks{};
};

using Spectrum = std::array<double, kSpectrumSize>;

// Entries are numbered 1..kEntryCount; the accessors check the number.
struct AnalysisDatabase {
  std::vector<AnalysisRec> Analyses = std::vector<AnalysisRec>(kEntryCount);
  std::vector<std::string> FftBits = std::vector<std::string>(kEntryCount);
  std::vector<Spectrum> Spectra = std::vector<Spectrum>(kEntryCount);

  AnalysisRec& Analysis(int entry) { return Analyses[Index(entry)]; }
  const AnalysisRec& Analysis(int entry) const { return Analyses[Index(entry)]; }
  std::string& FftBitsOf(int entry) { return FftBits[Index(entry)]; }
  const std::string& FftBitsOf(int entry) const { return FftBits[Index(entry)]; }
  Spectrum& SpectrumOf(int entry) { return Spectra[Index(entry)]; }
  const Spectrum& SpectrumOf(int entry) const { return Spectra[Index(entry)]; }

  static size_t Index(int entry) {
    if (entry < 1 || entry > kEntryCount) throw RangeError();
    return static_cast<size_t>(entry - 1);
  }
};

std::filesystem::path PeakFilePath(const std::filesystem::path& dir, int entry);
std::filesystem::path SpectrumFilePath(const std::filesystem::path& dir, int entry);

// Rereads entries 1..kEntryCount from dir/freqs/N and dir/fft/N, overwriting the tables in
// place. The first failure ends the load: earlier entries hold the new data, the failing
// entry the fields stored before the failure (its old PeakCount when its peak list fails),
// later entries their old data. Damage is refused with the file and its line: a line that the
// file ends in before its CR (the file was cut: an empty peak file has no line 1), a negative
// frequency ("Range check error"), a number beyond a double's range.
void LoadAnalysisDatabase(AnalysisDatabase& db, const std::filesystem::path& dir);

// One entry of the load, for callers that read a single entry.
void LoadAnalysisEntry(AnalysisDatabase& db, const std::filesystem::path& dir, int entry);

// An analysis file's number text as the loader converts it: exactly the double nearest to
// StrToFloat's 80-bit value, with the same failures and one more, a value beyond a double's
// range ("1e999"), but without its allocations for the plain decimal forms that fill the files.
double ReadAnalysisNumber(std::string_view text);

}  // namespace tonvar
