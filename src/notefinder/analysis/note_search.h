// SPDX-License-Identifier: GPL-3.0-or-later
// Note matching over the analysis tables: the base-frequency search and the listings, as the
// lines the finder window shows.
//
// The operations take the settings texts as typed and fill a line vector as they go. When
// one fails part-way it throws with the lines produced so far left in place, for the caller
// to show them as they stand.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notefinder/analysis/analysis_database.h"

namespace tonvar {

constexpr int NoteCount = 24;
constexpr int kMaxBase = 1023;                        // the search tries bases 1..kMaxBase
constexpr double SemitoneRatio = 1.0594630943592953;  // the double nearest 2^(1/12)
static_assert(std::bit_cast<uint64_t>(SemitoneRatio) == 0x3FF0F38F92D97963);
// A peak matches a note strictly closer than this.
constexpr int kMatchDistance = 8;

// Note k (1..NoteCount) is kNoteNames[k - 1]; note 1 sounds at the base frequency.
constexpr std::array<const char*, NoteCount> kNoteNames = {
    "C1", "C1#", "D1", "D1#", "E1", "F1", "F1#", "G1", "G1#", "A1", "A1#", "B1",
    "C2", "C2#", "D2", "D2#", "E2", "F2", "F2#", "G2", "G2#", "A2", "A2#", "B2"};

// ticks[k - 1] is note k.
using NoteTicks = std::array<bool, NoteCount>;

struct FinderSettings {
  int32_t MaxPeaks = 2;  // how many of an entry's first peaks are compared with a note
  double Filter = 1.7;   // how far those must stand above the next peak
};

std::string DefaultMaxPeaksText();
// 1.7 with the locale's decimal separator.
std::string DefaultFilterText();

// Reads MaxPeaks, then Filter. A failing text leaves its setting as it was, and a failing
// MaxPeaks text leaves Filter unread. MaxPeaks below 1 is refused before it is stored.
void ReadSettings(FinderSettings& settings, std::string_view maxPeaksText,
                  std::string_view filterText);

// The finder window's fields in the ranges their hints give: max peaks 1..3, filter 1.0..5.0.
// A number outside is an Error that names the field; a text that is no number is left to
// ReadSettings, which refuses it as before.
constexpr int32_t kFieldMaxPeaks = 3;
constexpr double kFieldFilterLow = 1.0;
constexpr double kFieldFilterHigh = 5.0;
void CheckFinderFields(std::string_view maxPeaksText, std::string_view filterText);

// The next semitone: the product formed in 80 bits, then stored as a double.
double NextNoteFrequency(double x);

// Entry (1..kEntryCount) matches the note frequency x: its strongest peaks dominate the next
// one (amplitude of peak MaxPeaks / Filter >= amplitude of the peak after it, formed and
// compared in 80 bits; a NaN quotient fails), and one of its first min(PeakCount, MaxPeaks)
// peaks lies less than kMatchDistance from x. A quotient that divides a finite amplitude by
// 0 raises "Floating point division by zero"; 0/0 and infinity/infinity raise "Invalid
// floating point operation". MaxPeaks below 1 and PeakCount above 51 are range errors.
bool SampleMatchesNote(const AnalysisDatabase& db, const FinderSettings& settings, int entry,
                       double x);
// The same test, answering with the first compared peak that lies near x, or nothing when the
// entry does not match.
std::optional<PeakRec> MatchingPeak(const AnalysisDatabase& db, const FinderSettings& settings,
                                    int entry, double x);
// Tries the entries in order and stops at the first match, or the first error. The search
// answers through an index instead; this literal walk stays as the definition that the tests
// hold the index to.
bool AnySampleMatches(const AnalysisDatabase& db, const FinderSettings& settings, double x);

// The search: clears lines, reads the settings, then appends every base 1..kMaxBase whose
// ticked notes all have a matching entry. Same lines and same errors, at the same point, as
// trying AnySampleMatches for every note of every base in order (the ticks are consulted only
// when no entry matches), but answered from an index of the peaks that can match.
void FindBases(const AnalysisDatabase& db, FinderSettings& settings, std::string_view maxPeaksText,
               std::string_view filterText, const NoteTicks& ticks,
               std::vector<std::string>& lines);
// The search proper, with settings already read; appends to lines.
void SearchBases(const AnalysisDatabase& db, const FinderSettings& settings, const NoteTicks& ticks,
                 std::vector<std::string>& lines);
// The search proper as numbers: hands each listed base to listed, in increasing order, as it
// is found.
void ForEachListedBase(const AnalysisDatabase& db, const FinderSettings& settings,
                       const NoteTicks& ticks, const std::function<void(int base)>& listed);

// The listing for a base: reads the base (a bad one changes nothing), clears lines, reads the
// settings, then for each note appends "Notek: (frequency)" and a line "   Bits" per
// matching entry, in entry order.
void ListBase(const AnalysisDatabase& db, FinderSettings& settings, std::string_view baseText,
              std::string_view maxPeaksText, std::string_view filterText,
              std::vector<std::string>& lines);

// Replaces lines with "   Bits" of every entry, loaded or not.
void ListAllSamples(const AnalysisDatabase& db, std::vector<std::string>& lines);

// x with 15 significant digits in plain decimal notation, trailing fraction zeros dropped,
// separator only when a fraction remains. The first form uses the locale's separator.
std::string FrequencyText(double x);
std::string FrequencyText(double x, std::string_view separator);

}  // namespace tonvar
