// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/note_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar {

namespace {

// Decides which entries sound a given note, and which base frequencies have a matching entry for
// every ticked note. An entry must first pass a dominance test that does not depend on the note;
// then its first few peaks are compared with the note's frequency. ListBase asks this entry by
// entry through MatchingPeak, while the base search collects the comparable peaks once in a
// MatchIndex and answers by binary search. Both ways share TestDominance, ComparedPeaks and
// PeakNear and must agree, errors included. The settings have to be read before either runs.
enum class Dominance { Passed, Failed, DivisionByZero, InvalidOperation, RangeCheck };

[[noreturn]] void Raise(Dominance failure) {
  switch (failure) {
    case Dominance::DivisionByZero:
      throw FloatDivisionByZero();
    case Dominance::InvalidOperation:
      throw InvalidFloatOperation();
    // RangeCheck ends here, but so would Passed and Failed, so callers ask IsError first.
    default:
      throw RangeError();
  }
}

bool IsError(Dominance outcome) {
  return outcome != Dominance::Passed && outcome != Dominance::Failed;
}

// Whether the entry takes part at all, whatever the note. Only entries with more peaks than
// MaxPeaks are tested; the others pass. Errors are returned, not thrown, so that the index can
// note where the first one lies.
Dominance TestDominance(const AnalysisRec& rec, const FinderSettings& settings) {
  const int32_t m = settings.MaxPeaks;
  // These checks guard the indexing below: once they and the next line are passed, m - 1 and m are
  // both valid positions below PeakCount.
  if (m < 1 || rec.PeakCount > kMaxPeakLines) return Dominance::RangeCheck;
  // Without a peak after the compared ones there is nothing to dominate. The filter is not looked
  // at, so a zero Filter raises no error for such an entry.
  if (rec.PeakCount <= m) return Dominance::Passed;
  const long double amp = rec.Peaks[static_cast<size_t>(m - 1)].Amp;
  const long double filter = settings.Filter;
  // As the floating-point unit traps them: finite/0, 0/0 and inf/inf; NaN operands just
  // give a NaN.
  if (filter == 0 && amp == 0) return Dominance::InvalidOperation;
  // A zero amplitude has already returned, so this is a nonzero finite value over zero. Infinity
  // over zero goes on and gives infinity.
  if (filter == 0 && std::isfinite(amp)) return Dominance::DivisionByZero;
  const long double quotient = amp / filter;
  // With 0/0 handled above, a NaN from two operands that are not NaN can only come from infinity
  // over infinity.
  if (std::isnan(quotient) && !std::isnan(amp) && !std::isnan(filter))
    return Dominance::InvalidOperation;
  // With MaxPeaks 2 and Filter 2, a second peak of 20 gives 10: a third peak of 10 passes, one of
  // 11 fails. A NaN on either side makes the comparison false, so the entry fails.
  return quotient >= static_cast<long double>(rec.Peaks[static_cast<size_t>(m)].Amp)
             ? Dominance::Passed
             : Dominance::Failed;
}

int ComparedPeaks(const AnalysisRec& rec, const FinderSettings& settings) {
  return std::min(rec.PeakCount, settings.MaxPeaks);
}

bool PeakNear(int32_t freq, long double x) {
  // The limit itself is excluded: a peak at 100 matches 107.9 but not 108.
  return std::fabs(static_cast<long double>(freq) - x) < kMatchDistance;
}

// Answers AnySampleMatches for any x from the sorted frequencies of the peaks that can match.
// Dominance does not depend on x, so the first entry whose test fails with an error is known
// in advance: the literal scan raises it exactly for the x that no earlier entry matches, and
// entries after it are never reached.
class MatchIndex {
 public:
  MatchIndex(const AnalysisDatabase& db, const FinderSettings& settings) {
    for (int entry = 1; entry <= kEntryCount; ++entry) {
      const AnalysisRec& rec = db.Analysis(entry);
      const Dominance outcome = TestDominance(rec, settings);
      if (IsError(outcome)) {
        error_ = outcome;
        // Stopping here keeps in freqs_ just the peaks of entries before the failing one, the only
        // ones that may answer ahead of the error.
        break;
      }
      if (outcome == Dominance::Failed) continue;
      const int compared = ComparedPeaks(rec, settings);
      for (int k = 0; k < compared; ++k) freqs_.push_back(rec.Peaks[static_cast<size_t>(k)].Freq);
    }
    // Matched searches by halving and depends on this order.
    std::sort(freqs_.begin(), freqs_.end());
    freqs_.erase(std::unique(freqs_.begin(), freqs_.end()), freqs_.end());
  }

  bool MayFail() const { return error_.has_value(); }

  bool AnyMatch(double x) const {
    // The match must be tried first: an earlier entry that matches hides the stored error, as it
    // would in the entry-by-entry walk.
    if (Matched(x)) return true;
    if (error_) Raise(*error_);
    return false;
  }

 private:
  // The rounded distance grows with the distance, so only the nearest peak on either side of
  // x can be the closest match.
  bool Matched(double x) const {
    if (std::isnan(x)) return false;
    const long double lx = x;
    // Finds the first peak not below x. With peaks 100 and 120 and x = 107, that is 120, too far
    // away, and the one before it, 100, matches at distance 7. The end and begin tests cover an x
    // beyond either end and an empty list.
    auto above = std::lower_bound(freqs_.begin(), freqs_.end(), lx,
                                  [](int32_t f, long double v) { return f < v; });
    if (above != freqs_.end() && PeakNear(*above, lx)) return true;
    return above != freqs_.begin() && PeakNear(*(above - 1), lx);
  }

  std::vector<int32_t> freqs_;
  std::optional<Dominance> error_;
};

}  // namespace

std::string DefaultMaxPeaksText() {
  return "2";
}

std::string DefaultFilterText() {
  std::string text = "1";
  text += LocaleDecimalSeparator();
  text += '7';
  return text;
}

void ReadSettings(FinderSettings& settings, std::string_view maxPeaksText,
                  std::string_view filterText) {
  const int32_t maxPeaks = StrToInt(maxPeaksText);
  if (maxPeaks < 1) {
    throw Error(QuoteForMessage(maxPeaksText) +
                " is not a valid number of peaks to compare: 1 or more");
  }
  // Stored before the filter text is read, so a bad filter text still leaves the new MaxPeaks in
  // force.
  settings.MaxPeaks = maxPeaks;
  settings.Filter = static_cast<double>(StrToFloat(filterText));
}

void CheckFinderFields(std::string_view maxPeaksText, std::string_view filterText) {
  const auto number = [](auto read) -> std::optional<long double> {
    try {
      return read();
    } catch (const ConvertError&) {
      return std::nullopt;
    }
  };
  const std::optional<long double> peaks = number([&] { return StrToInt(maxPeaksText); });
  if (peaks && (*peaks < 1 || *peaks > kFieldMaxPeaks))
    throw Error("Max peaks must lie from 1 to " + std::to_string(kFieldMaxPeaks) + ", not " +
                QuoteForMessage(maxPeaksText));
  const std::optional<long double> filter = number([&] { return StrToFloat(filterText); });
  // Written as a negated range so that a NaN is refused too.
  if (filter && !(*filter >= kFieldFilterLow && *filter <= kFieldFilterHigh)) {
    const std::string separator = LocaleDecimalSeparator();
    throw Error("Filter must lie from 1" + separator + "0 to 5" + separator + "0, not " +
                QuoteForMessage(filterText));
  }
}

double NextNoteFrequency(double x) {
  return static_cast<double>(static_cast<long double>(x) * static_cast<long double>(SemitoneRatio));
}

bool SampleMatchesNote(const AnalysisDatabase& db, const FinderSettings& settings, int entry,
                       double x) {
  return MatchingPeak(db, settings, entry, x).has_value();
}

std::optional<PeakRec> MatchingPeak(const AnalysisDatabase& db, const FinderSettings& settings,
                                    int entry, double x) {
  const AnalysisRec& rec = db.Analysis(entry);
  const Dominance outcome = TestDominance(rec, settings);
  if (IsError(outcome)) Raise(outcome);
  if (outcome == Dominance::Failed) return std::nullopt;
  const int compared = ComparedPeaks(rec, settings);
  for (int k = 0; k < compared; ++k) {
    const PeakRec& peak = rec.Peaks[static_cast<size_t>(k)];
    // Returns the first near peak in the entry's order, even if a later compared one lies closer.
    if (PeakNear(peak.Freq, x)) return peak;
  }
  return std::nullopt;
}

bool AnySampleMatches(const AnalysisDatabase& db, const FinderSettings& settings, double x) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    if (SampleMatchesNote(db, settings, entry, x)) return true;
  }
  return false;
}

void FindBases(const AnalysisDatabase& db, FinderSettings& settings, std::string_view maxPeaksText,
               std::string_view filterText, const NoteTicks& ticks,
               std::vector<std::string>& lines) {
  // Cleared before the settings are read, so a bad settings text leaves an empty list and not the
  // previous results.
  lines.clear();
  ReadSettings(settings, maxPeaksText, filterText);
  SearchBases(db, settings, ticks, lines);
}

void SearchBases(const AnalysisDatabase& db, const FinderSettings& settings, const NoteTicks& ticks,
                 std::vector<std::string>& lines) {
  ForEachListedBase(db, settings, ticks, [&](int base) { lines.push_back(std::to_string(base)); });
}

void ForEachListedBase(const AnalysisDatabase& db, const FinderSettings& settings,
                       const NoteTicks& ticks, const std::function<void(int base)>& listed) {
  // Building the index does not raise a dominance error; it surfaces at the first note without a
  // match, after earlier bases have been handed out.
  const MatchIndex index(db, settings);
  for (int base = 1; base <= kMaxBase; ++base) {
    double x = base;
    bool allMatch = true;
    // Ends at the first ticked note without a match. With no note ticked and no error in the
    // index, every base is listed.
    for (int k = 0; k < NoteCount && allMatch; ++k) {
      const bool ticked = ticks[static_cast<size_t>(k)];
      // An unticked note can only matter by raising the index's error.
      if ((ticked || index.MayFail()) && !index.AnyMatch(x) && ticked) allMatch = false;
      // Each note is stepped from the rounded previous one, as in ListBase, so both test identical
      // doubles for the same base.
      x = NextNoteFrequency(x);
    }
    if (allMatch) listed(base);
  }
}

void ListBase(const AnalysisDatabase& db, FinderSettings& settings, std::string_view baseText,
              std::string_view maxPeaksText, std::string_view filterText,
              std::vector<std::string>& lines) {
  double x = StrToInt(baseText);
  lines.clear();
  ReadSettings(settings, maxPeaksText, filterText);
  for (int k = 1; k <= NoteCount; ++k) {
    // Added before the entries are tested, so the note's line remains if a test throws.
    lines.push_back("Note" + std::to_string(k) + ": (" + FrequencyText(x) + ")");
    for (int entry = 1; entry <= kEntryCount; ++entry) {
      // The leading spaces of the added line are what IsSampleLine recognises a sample line by.
      if (SampleMatchesNote(db, settings, entry, x))
        lines.push_back("   " + db.Analysis(entry).Bits);
    }
    x = NextNoteFrequency(x);
  }
}

void ListAllSamples(const AnalysisDatabase& db, std::vector<std::string>& lines) {
  lines.clear();
  for (int entry = 1; entry <= kEntryCount; ++entry)
    lines.push_back("   " + db.Analysis(entry).Bits);
}

std::string FrequencyText(double x) {
  return FrequencyText(x, LocaleDecimalSeparator());
}

std::string FrequencyText(double x, std::string_view separator) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0 and so loses its sign.
  if (x == 0) return "0";
  // to_chars rounds the exact binary value correctly, halves to even, as printf does.
  char buffer[64];
  // One digit before the point and 14 after it make the 15 significant digits.
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
  const std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string result = x < 0 ? "-" : "";
  // For 0.05 the digits are "5" and the exponent -2, so one zero goes between the separator and
  // the 5.
  if (exponent < 0) {
    result += "0";
    result += separator;
    result.append(static_cast<size_t>(-exponent - 1), '0');
    result += digits;
    return result;
  }
  // For 105.94630943593 the exponent 2 gives three integer digits, and the separator goes after
  // "105". For 200 the digits have shrunk to "2", and two zeros are put back.
  const size_t integerDigits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= integerDigits) {
    result += digits;
    result.append(integerDigits - digits.size(), '0');
  } else {
    result += digits.substr(0, integerDigits);
    result += separator;
    result += digits.substr(integerDigits);
  }
  return result;
}

}  // namespace tonvar
