// SPDX-License-Identifier: GPL-3.0-or-later
// Computes the analysis database of the note finder and writes it as the loader reads it.
//
// Candidates: every binary Lyndon word of 1 to 14 bits, that is every looping bit pattern of
// up to 14 bits counted once up to rotation (2538 of them). Entry 1 is "0", entry 2 "1", then
// "01", "001", "011", "0001", ...: by length, and within a length by value as a binary number.
//
// Model: the candidate's bits looped forever with the preview pulses (a '0' is 11 samples of
// silence then 10 at the pulse level, a '1' is 21 then 20, at 44100 Hz), so the finder predicts
// what both programs play; the series and its pieces are in pulse/loop_series.h. One loop of N
// samples has harmonics at h * 44100 / N Hz; a harmonic's amplitude is that of its sinusoid,
// 2/N times the magnitude of the loop's exact discrete Fourier coefficient, in sample units.
// Only the band 1..1023 Hz (after rounding to whole Hz, halves to even) is kept, the band the
// spectrum view draws; DC is no tone and is left out of both the peaks and the spectrum.
//
// Peaks: those harmonics, strongest first (equal amplitudes: lower frequency first), at most
// 51. Spectrum value k: the amplitude of the harmonic that rounds to k Hz, 0 elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "notefinder/analysis/analysis_database.h"

namespace tonvar {

constexpr int kMaxCandidateBits = 14;
constexpr int kAnalysedBandTop = kSpectrumSize - 1;  // Hz

struct CandidateAnalysis {
  std::string Bits;
  int LoopSamples = 0;
  std::vector<PeakRec> Peaks;  // strongest first
  Spectrum Values{};
};

// The candidates' bit texts in entry order; element 0 is entry 1.
std::vector<std::string> CandidateBitTexts();

bool IsLyndonWord(std::string_view bits);

// bits holds '0' and '1' only; any other character counts as '1', as in the audition. The
// database writer analyses all candidates with shared tables; this single-loop form stays so
// that one analysis can be checked on its own.
CandidateAnalysis AnalyseCandidate(std::string_view bits);

// Every candidate, in entry order.
std::vector<CandidateAnalysis> AnalyseAllCandidates();

// The tables as a load of the written files fills them.
void FillAnalysisDatabase(AnalysisDatabase& db, const std::vector<CandidateAnalysis>& all);

// The two files of one entry, lines ended by CR LF, numbers with the decimal separator given
// ('.' or ','), written with enough digits to read back as the same doubles.
std::string FormatPeakFile(const CandidateAnalysis& analysis, char separator);
std::string FormatSpectrumFile(const CandidateAnalysis& analysis, char separator);

// The separator of the current locale when it is ',' or '.', else '.'.
char LocaleFileSeparator();

// Writes dir/freqs/1..2538 and dir/fft/1..2538, creating dir when missing. The new database is
// built and synced in a folder beside the old one and swapped in only when whole, so a failed or
// killed run leaves the previous database as it was; the build folder of a killed run is removed
// by the next run.
void WriteAnalysisDatabase(const std::filesystem::path& dir);

}  // namespace tonvar
