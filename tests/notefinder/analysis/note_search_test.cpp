// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/note_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "common/text_convert.h"
#include "literal_note_search.h"
#include "notefinder/analysis/analysis_generator.h"

namespace tonvar {
namespace {

using testing::LiteralSearchBases;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Stores the peaks in the order given, without sorting, so a test can break the strongest-first
// order on purpose. They must fit into rec.Peaks, as std::copy does not check. Slots past
// PeakCount keep what they held.
void SetPeaks(AnalysisDatabase& db, int entry, const std::vector<PeakRec>& peaks) {
  AnalysisRec& rec = db.Analysis(entry);
  rec.PeakCount = static_cast<int32_t>(peaks.size());
  std::copy(peaks.begin(), peaks.end(), rec.Peaks.begin());
}

// Lines and the error message of an operation that fills lines as it goes.
struct Outcome {
  std::vector<std::string> lines;
  // Empty when the operation ended without an error.
  std::string error;
  bool operator==(const Outcome&) const = default;
};

// The operation gets outcome.lines by reference, so lines added before a throw are kept beside the
// message. Only Error is caught; another exception goes on to the test. Some callers ignore the
// parameter and use Capture just for the message.
template <class Operation>
Outcome Capture(Operation operation) {
  Outcome outcome;
  try {
    operation(outcome.lines);
  } catch (const Error& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// Gives for example "6 lines from 102 to 107", followed by the error if there was one.
std::string Describe(const Outcome& outcome) {
  std::string text = std::to_string(outcome.lines.size()) + " lines";
  if (!outcome.lines.empty())
    text += " from " + outcome.lines.front() + " to " + outcome.lines.back();
  return text + (outcome.error.empty() ? "" : ", then \"" + outcome.error + "\"");
}

Outcome FastSearch(const AnalysisDatabase& db, const FinderSettings& settings,
                   const NoteTicks& ticks) {
  return Capture([&](auto& lines) { SearchBases(db, settings, ticks, lines); });
}

Outcome LiteralSearch(const AnalysisDatabase& db, const FinderSettings& settings,
                      const NoteTicks& ticks) {
  return Capture([&](auto& lines) { LiteralSearchBases(db, settings, ticks, lines); });
}

// Compares the lines and the message together, so two searches that fail alike but after different
// bases count as different. EXPECT lets the remaining cases of a loop run after a mismatch.
void ExpectSameSearch(const AnalysisDatabase& db, const FinderSettings& settings,
                      const NoteTicks& ticks, const std::string& what) {
  const Outcome fast = FastSearch(db, settings, ticks);
  const Outcome literal = LiteralSearch(db, settings, ticks);
  EXPECT_TRUE(fast == literal) << what << ": fast gave " << Describe(fast) << "; literal gave "
                               << Describe(literal);
}

// Takes note numbers from 1 to NoteCount: {1, 5, 8} sets the elements 0, 4 and 7. A 0 would turn
// into a huge index.
NoteTicks Ticks(std::initializer_list<int> notes) {
  NoteTicks ticks{};
  for (int note : notes) ticks[static_cast<size_t>(note - 1)] = true;
  return ticks;
}

TEST(SampleMatchesNote, FollowsTheDominanceAndDistanceRules) {
  struct Case {
    const char* what;
    std::vector<PeakRec> peaks;
    int32_t maxPeaks;
    double filter;
    double x;
    bool matches;
  };
  // With more than maxPeaks peaks, the amplitude of peak maxPeaks divided by the filter must reach
  // that of the next peak, or the sample is out. Amplitudes 9, 1.7 and 1 with 2 and 1.7 give 1.7 /
  // 1.7 = 1, which is just enough. After that, one of the first maxPeaks peaks must lie less than
  // 8 Hz from x. In the far-frequency case the peak is the largest 32-bit integer, so adding 8 to
  // it in 32 bits would overflow.
  const std::vector<Case> cases = {
      {"exactly 8 above", {{100, 1}}, 2, 1.7, 108, false},
      {"exactly 8 below", {{100, 1}}, 2, 1.7, 92, false},
      {"7.9 above", {{100, 1}}, 2, 1.7, 107.9, true},
      {"7.9 below", {{100, 1}}, 2, 1.7, 92.1, true},
      {"just under 8", {{100, 1}}, 2, 1.7, std::nextafter(108.0, 0.0), true},
      {"no peaks", {}, 2, 1.7, 100, false},
      {"count equal to MaxPeaks skips the test", {{100, 1}, {200, 1}}, 2, 1.7, 200, true},
      {"quotient equal to the next peak passes",
       {{100, 9}, {200, 1.7}, {300, 1}},
       2,
       1.7,
       200,
       true},
      {"quotient below the next peak fails",
       {{100, 9}, {200, 1.7}, {300, std::nextafter(1.0, 2.0)}},
       2,
       1.7,
       100,
       false},
      {"the test uses peaks MaxPeaks and MaxPeaks + 1",
       {{100, 1}, {200, 10}, {300, 5}, {400, 0.1}},
       2,
       2,
       100,
       true},
      {"and only those", {{100, 10}, {200, 1}, {300, 5}, {400, 0.1}}, 2, 2, 100, false},
      {"only the first MaxPeaks peaks are compared",
       {{100, 10}, {200, 5}, {300, 1}},
       2,
       1,
       300,
       false},
      {"a third compared peak", {{100, 10}, {200, 5}, {300, 1}}, 3, 1, 300, true},
      // 1 / 10 in 80 bits lies below the double 0.1, which is above the true tenth.
      {"quotient formed in 80 bits", {{100, 1}, {200, 1}, {300, 0.1}}, 2, 10, 100, false},
      {"NaN quotient fails", {{100, kNaN}, {200, 1}}, 1, 1, 100, false},
      {"NaN next peak fails", {{100, 1}, {200, kNaN}}, 1, 1, 100, false},
      {"infinite quotient passes", {{100, kInf}, {200, 1}}, 1, 1, 100, true},
      {"negative base frequency", {{-100, 1}}, 1, 1, -93, true},
      {"NaN frequency", {{100, 1}}, 1, 1, kNaN, false},
      {"far frequency just under 8",
       {{2147483647, 1}},
       1,
       1,
       2147483647.0 + 8 - std::ldexp(1.0, -21),
       true},
      // 8 - 2^-51: a subtraction in doubles rounds it to 8.
      {"a distance only 80 bits hold", {{-5, 1}}, 1, 1, 3 - std::ldexp(1.0, -51), true},
  };
  for (const Case& c : cases) {
    // A new database for each case, so no peaks are left over from the one before.
    AnalysisDatabase db;
    SetPeaks(db, 5, c.peaks);
    const FinderSettings settings{c.maxPeaks, c.filter};
    EXPECT_EQ(SampleMatchesNote(db, settings, 5, c.x), c.matches) << c.what;
    // MatchingPeak must find a peak exactly where SampleMatchesNote says yes.
    EXPECT_EQ(MatchingPeak(db, settings, 5, c.x).has_value(), c.matches) << c.what;
  }

  AnalysisDatabase db;
  std::vector<PeakRec> many;
  // Peaks stand 20 Hz apart, so only the last one, at 1000 + 20 * 50 = 2000, is near the note
  // asked for below. It is also by far the strongest. With MaxPeaks 50 the dominance test compares
  // 1 / 1.7 with 1e9 and fails.
  for (int k = 0; k < kMaxPeakLines; ++k) many.push_back({1000 + 20 * k, k == 50 ? 1e9 : 1.0});
  SetPeaks(db, 1, many);
  EXPECT_TRUE(SampleMatchesNote(db, {51, 1.7}, 1, 2000)) << "51 peaks, no dominance test";
  EXPECT_TRUE(SampleMatchesNote(db, {60, 1.7}, 1, 2000)) << "MaxPeaks above 51";
  EXPECT_FALSE(SampleMatchesNote(db, {50, 1.7}, 1, 2000)) << "peak 51 is stronger than peak 50";
}

TEST(MatchingPeak, IsTheFirstComparedPeakNearTheNote) {
  AnalysisDatabase db;
  // Four peaks with MaxPeaks 3 and Filter 1 pass the dominance test, since 4 / 1 is not below 1.
  // What is left to decide is which of 300, 104 and 98 comes first within 8 Hz.
  SetPeaks(db, 3, {{300, 10}, {104, 5}, {98, 4}, {101, 1}});
  const FinderSettings settings{3, 1};
  EXPECT_EQ(MatchingPeak(db, settings, 3, 100)->Freq, 104);  // not the nearer 98 or 101
  EXPECT_EQ(MatchingPeak(db, settings, 3, 296)->Freq, 300);
  EXPECT_FALSE(MatchingPeak(db, settings, 3, 200).has_value());
  EXPECT_EQ(MatchingPeak(db, settings, 3, 92)->Freq, 98);
  // The dominance test still passes, 5 / 1 against 4, but only 300 and 104 are compared, and 104
  // is 12 from 92.
  EXPECT_FALSE(MatchingPeak(db, {2, 1}, 3, 92).has_value());  // the third is not compared
}

TEST(ForEachListedBase, GivesTheSearchsBasesAsNumbersInOrder) {
  AnalysisDatabase db;
  SetPeaks(db, 1, {{100, 1}});
  SetPeaks(db, 2, {{212, 1}});
  NoteTicks ticks{};
  ticks[0] = ticks[12] = true;  // C1 and C2: a base near 100 with its octave near 200
  std::vector<int> bases;
  ForEachListedBase(db, {}, ticks, [&](int base) { bases.push_back(base); });
  std::vector<std::string> lines;
  SearchBases(db, {}, ticks, lines);
  // The peak at 100 allows bases up to 107, since 108 is exactly 8 away. The peak at 212 sets the
  // lower end. Twice 102 is 204, also exactly 8 away, yet 102 is listed: it depends on twelve
  // steps of the note chain ending slightly above 204. A change to the ratio or its rounding can
  // move this edge.
  ASSERT_EQ(bases, (std::vector<int>{102, 103, 104, 105, 106, 107}));
  for (size_t i = 0; i < bases.size(); ++i) EXPECT_EQ(lines[i], std::to_string(bases[i]));
  EXPECT_EQ(lines.size(), bases.size());
}

TEST(SampleMatchesNote, ZeroFilterFailsOnlyWhereTheTestIsReached) {
  struct Case {
    std::vector<PeakRec> peaks;
    const char* error;  // empty: no error
  };
  // The note is 100 in each case, right on the first peak, and the error still comes: the division
  // precedes the distance check. 2 / 0 is a division by zero and 0 / 0 is invalid, whereas
  // infinity / 0 is simply infinite and raises nothing.
  const Case cases[] = {
      {{{100, 2}, {200, 1}}, "Floating point division by zero"},
      {{{100, 0}, {200, 0}}, "Invalid floating point operation"},
      {{{100, kInf}, {200, 1}}, ""},
      {{{100, 2}}, ""},  // no dominance test with one peak and MaxPeaks 1
  };
  for (const Case& c : cases) {
    AnalysisDatabase db;
    SetPeaks(db, 1, c.peaks);
    const Outcome outcome = Capture([&](auto&) { SampleMatchesNote(db, {1, 0}, 1, 100); });
    EXPECT_EQ(outcome.error, c.error) << c.peaks.size() << " peaks, amp " << c.peaks[0].Amp;
  }
  AnalysisDatabase db;
  // Infinity divided by infinity has no value, so it raises the same error as 0 / 0 even though
  // the filter is not zero.
  SetPeaks(db, 1, {{100, kInf}, {200, 1}});
  const Outcome infinities = Capture([&](auto&) { SampleMatchesNote(db, {1, kInf}, 1, 100); });
  EXPECT_EQ(infinities.error, "Invalid floating point operation");
}

TEST(FinderSettingsText, ReadsMaxPeaksThenFilterAndKeepsWhatFailed) {
  struct Case {
    const char* maxPeaks;
    const char* filter;
    FinderSettings after;
    const char* error;
  };
  // MaxPeaks is stored before Filter is read. From {7, 9.5}, the texts "3" and "1;5" therefore
  // leave {3, 9.5}, while a refused MaxPeaks leaves both values alone. Decimals may be written
  // with a comma or a point.
  const Case cases[] = {
      {"3", "1,5", {3, 1.5}, ""},
      {"3", "1.5", {3, 1.5}, ""},
      {" 1", "2", {1, 2}, ""},
      {"x", "1,5", {7, 9.5}, "'x' is not a valid integer value"},
      {"3", "1;5", {3, 9.5}, "'1;5' is not a valid floating point value"},
      {"0", "1,5", {7, 9.5}, "'0' is not a valid number of peaks to compare: 1 or more"},
      {"-2", "1,5", {7, 9.5}, "'-2' is not a valid number of peaks to compare: 1 or more"},
  };
  for (const Case& c : cases) {
    FinderSettings settings{7, 9.5};
    const Outcome outcome = Capture([&](auto&) { ReadSettings(settings, c.maxPeaks, c.filter); });
    EXPECT_EQ(outcome.error, c.error) << c.maxPeaks << " / " << c.filter;
    EXPECT_EQ(settings.MaxPeaks, c.after.MaxPeaks) << c.maxPeaks << " / " << c.filter;
    EXPECT_EQ(settings.Filter, c.after.Filter) << c.maxPeaks << " / " << c.filter;
  }
  FinderSettings defaults;
  ReadSettings(defaults, DefaultMaxPeaksText(), DefaultFilterText());
  EXPECT_EQ(defaults.MaxPeaks, 2);
  EXPECT_EQ(defaults.Filter, 1.7);
}

// The window's fields refuse numbers outside their hints' ranges by name; texts that are no
// numbers are left to ReadSettings.
TEST(FinderSettingsText, WindowFieldsRefuseNumbersOutsideTheirRanges) {
  const std::string sep = LocaleDecimalSeparator();
  const std::string filterRange = "Filter must lie from 1" + sep + "0 to 5" + sep + "0, not ";
  // Both ends of each range are allowed. Max peaks is checked first, so "-1" with "x" reports the
  // -1. A text that is no number does not end the check: "x" with "9" still reports the filter.
  const struct {
    const char* maxPeaks;
    const char* filter;
    std::string error;
  } cases[] = {
      {"1", "1", ""},
      {"3", "5", ""},
      {"2", "1,7", ""},
      {"2", "1.7", ""},
      {"4", "1,7", "Max peaks must lie from 1 to 3, not '4'"},
      {"0", "1,7", "Max peaks must lie from 1 to 3, not '0'"},
      {"-1", "x", "Max peaks must lie from 1 to 3, not '-1'"},
      {"2", "0,99", filterRange + "'0,99'"},
      {"2", "5.01", filterRange + "'5.01'"},
      {"2", "-3", filterRange + "'-3'"},
      {"x", "9", filterRange + "'9'"},
      {"x", "y", ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Capture([&](auto&) { CheckFinderFields(c.maxPeaks, c.filter); });
    EXPECT_EQ(outcome.error, c.error) << c.maxPeaks << " / " << c.filter;
  }
}

// The exact product of two doubles fits a 113-bit float, so rounding it to 80 bits and then
// to 64 gives the chain independently of the 80-bit multiply.
double ChainStep(double x) {
  const __float128 exact = static_cast<__float128>(x) * static_cast<__float128>(SemitoneRatio);
  // The step through long double has to stay. Rounding to 80 bits and then to 64 can end on a
  // neighbour of the double that a single rounding gives.
  return static_cast<double>(static_cast<long double>(exact));
}

// Follows the 23 steps of each base three ways: NextNoteFrequency, the exact ChainStep, and a
// plain product in doubles. The first two must be equal at each step.
TEST(NoteFrequencies, AreTheChainOf80BitProductsStoredAsDoubles) {
  std::vector<int> differFromDoubleProduct;
  for (int base = 1; base <= kMaxBase; ++base) {
    double x = base;
    double plain = base;
    bool differs = false;
    for (int k = 1; k < NoteCount; ++k) {
      const double next = NextNoteFrequency(x);
      ASSERT_EQ(next, ChainStep(x)) << "base " << base << " note " << k + 1;
      x = next;
      plain *= SemitoneRatio;
      // Compared as printed text, because a difference in the last bits matters here only if it
      // reaches the 15 digits that are shown.
      differs = differs || FrequencyText(x, ".") != FrequencyText(plain, ".");
    }
    if (differs) differFromDoubleProduct.push_back(base);
  }
  // For these two bases the plain product prints at least one different note, so replacing the
  // 80-bit multiply with one in doubles would change listed text.
  for (int base : {499, 929}) {
    EXPECT_NE(std::find(differFromDoubleProduct.begin(), differFromDoubleProduct.end(), base),
              differFromDoubleProduct.end())
        << base;
  }
}

TEST(NoteFrequencies, PrintWith15SignificantDigitsInPlainDecimal) {
  struct Case {
    double x;
    const char* separator;
    const char* text;
  };
  // Leading zeros do not count towards the 15 digits, and trailing zeros after the separator are
  // dropped, so 2.0000000000000004 prints as "2". Large numbers are filled up with zeros instead
  // of taking an exponent.
  const Case cases[] = {
      {100, ",", "100"},
      {NextNoteFrequency(100), ",", "105,94630943593"},
      {NextNoteFrequency(100), ".", "105.94630943593"},
      {200, ",", "200"},
      {57, ".", "57"},
      {0.5, ",", "0,5"},
      {-2.25, ".", "-2.25"},
      {1e-5, ".", "0.00001"},
      {0.000123456789012345678, ".", "0.000123456789012346"},
      {123456789012345678.0, ".", "123456789012346000"},
      {1e15, ".", "1000000000000000"},
      {0, ".", "0"},
      // Exact binary halves at the 16th digit round to even.
      {123456789012.4375, ".", "123456789012.438"},
      {123456789012.5625, ".", "123456789012.562"},
      {2.0000000000000004, ".", "2"},
      {kNaN, ".", "NAN"},
      {-kInf, ".", "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrequencyText(c.x, c.separator), c.text) << c.text;
}

TEST(FindBases, ClearsReadsTheSettingsThenSearches) {
  AnalysisDatabase empty;
  FinderSettings settings;
  std::vector<std::string> lines = {"old"};
  // With no note ticked nothing can reject a base, even though this database has no peaks at all.
  FindBases(empty, settings, "2", "1,7", NoteTicks{}, lines);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kMaxBase)) << "nothing ticked lists every base";
  EXPECT_EQ(lines.front(), "1");
  EXPECT_EQ(lines.back(), "1023");

  FindBases(empty, settings, "2", "1,7", Ticks({24}), lines);
  EXPECT_TRUE(lines.empty()) << "a ticked note needs a match";

  lines = {"old"};
  const Outcome refused =
      Capture([&](auto&) { FindBases(empty, settings, "0", "1,7", NoteTicks{}, lines); });
  EXPECT_EQ(refused.error, "'0' is not a valid number of peaks to compare: 1 or more");
  // The old line is gone although the settings were refused: the list is cleared before they are
  // read.
  EXPECT_TRUE(lines.empty());
}

TEST(FindBases, ListsTheBasesWhoseTickedNotesAllMatch) {
  AnalysisDatabase db;
  SetPeaks(db, 1, {{100, 1}});
  SetPeaks(db, 2, {{126, 1}});
  SetPeaks(db, 3, {{150, 1}});
  FinderSettings settings;
  std::vector<std::string> lines;
  FindBases(db, settings, "2", "1.7", Ticks({1}), lines);
  std::vector<std::string> expected;
  // Note 1 is the base itself, so the expected bases are the whole numbers less than 8 from a
  // peak: 93..107, 119..133 and 143..157. One peak per entry means that the dominance test is not
  // reached.
  for (int base = 1; base <= kMaxBase; ++base)
    if (std::abs(base - 100) < 8 || std::abs(base - 126) < 8 || std::abs(base - 150) < 8)
      expected.push_back(std::to_string(base));
  EXPECT_EQ(lines, expected);

  // C1, E1 and G1 of base b lie near b, 1.26 b and 1.498 b; all three meet a peak for
  // 95..105 only (G1 of 95 is 7.66 from 150, of 94 more than 8).
  FindBases(db, settings, "2", "1.7", Ticks({1, 5, 8}), lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"95", "96", "97", "98", "99", "100", "101", "102",
                                             "103", "104", "105"}));
}

TEST(FastSearch, EqualsTheLiteralSearchOnTheGeneratedDatabase) {
  AnalysisDatabase db;
  FillAnalysisDatabase(db, AnalyseAllCandidates());
  // From no ticks to all of them; the fewer notes are ticked, the further a base can run without a
  // match.
  const std::vector<NoteTicks> tickSets = {
      NoteTicks{}, Ticks({1}), Ticks({1, 5, 8}), Ticks({1, 3, 5, 6, 8, 10, 12}), Ticks({24}), [] {
        NoteTicks all;
        all.fill(true);
        return all;
      }()};
  // The generated candidates have at most 12 peaks, as their harmonics are at least 79.6 Hz apart
  // below 1023.5. MaxPeaks 12 with Filter 0 therefore never divides and ends without an error.
  // MaxPeaks 2 with Filter 0 fails at base 1 before listing anything: no peak lies near 1 Hz, so
  // the walk reaches an entry with more than two peaks.
  for (const FinderSettings settings :
       {FinderSettings{2, 1.7}, FinderSettings{1, 1}, FinderSettings{3, 5}, FinderSettings{51, 1},
        FinderSettings{2, 0}, FinderSettings{12, 0}}) {
    for (size_t t = 0; t < tickSets.size(); ++t) {
      ExpectSameSearch(db, settings, tickSets[t],
                       "MaxPeaks " + std::to_string(settings.MaxPeaks) + ", Filter " +
                           std::to_string(settings.Filter) + ", tick set " + std::to_string(t));
    }
  }
}

// Peaks placed on the boundaries of the note frequencies: whole distances of 7 and 8 around
// them, 7.9 around whole-number notes, amplitudes exactly at the dominance limit, NaNs, and
// zero filters whose first failing entry lies at different depths.
TEST(FastSearch, EqualsTheLiteralSearchOnRandomDatabases) {
  // The fixed seed repeats the same databases on each run with one standard library. Adding,
  // removing or reordering a pick call changes all values drawn after it.
  std::mt19937 random(12);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 24; ++round) {
    AnalysisDatabase db;
    FinderSettings settings{pick(1, 4), round % 6 == 5 ? 0.0 : 2.0};
    // In rounds 3, 11 and 19 no entry has more than 51 peaks, so the dominance test is skipped
    // throughout.
    if (round % 8 == 3) settings.MaxPeaks = 51;
    const int populated = pick(20, 400);
    // In the zero-filter rounds 5, 11, 17 and 23, entries before the last six get at most MaxPeaks
    // peaks and so cannot reach the division. They can match a note first, which lets the search
    // go some way before one of the last six raises the error.
    for (int entry = 1; entry <= populated; ++entry) {
      const int count =
          round % 6 == 5 && entry < populated - 5 ? pick(0, settings.MaxPeaks) : pick(0, 6);
      std::vector<PeakRec> peaks;
      for (int k = 0; k < count; ++k) {
        double x = pick(1, kMaxBase);
        // Walks up the chain from a random base, so x is exactly a frequency that the search will
        // ask for.
        for (int note = pick(0, NoteCount - 1); note > 0; --note) x = NextNoteFrequency(x);
        const int offsets[] = {-9, -8, -7, 7, 8, 9, 0};
        // For x = 105.946 the floor is 105. Offsets -7 and 8 give 98 and 113, which still match at
        // 7.946 and 7.054, while -8 and 9 give 97 and 114, which do not. An index that rounds its
        // limits wrongly by one Hz shows up here.
        int freq = static_cast<int>(std::floor(x)) + offsets[pick(0, 6)];
        // For a whole x, half of the peaks are moved to exactly 8 away, where the strict
        // comparison must say no.
        if (x == std::floor(x) && pick(0, 1)) freq = static_cast<int>(x) + (pick(0, 1) ? 8 : -8);
        // Powers of two divided by the filter 2.0 stay exact, so 2 / 2 against a next peak of 1 is
        // a true tie. Zero and NaN are drawn only in every fourth round, and none of those has a
        // zero filter.
        const double amps[] = {4, 2, 1, 0.5, 0, kNaN};
        peaks.push_back({freq, amps[pick(0, round % 4 == 0 ? 5 : 3)]});
      }
      SetPeaks(db, entry, peaks);
    }
    NoteTicks ticks{};
    const int ticked = pick(0, 4);
    // The same note can be drawn twice, so fewer notes than ticked may end up set.
    for (int t = 0; t < ticked; ++t) ticks[static_cast<size_t>(pick(0, NoteCount - 1))] = true;
    ExpectSameSearch(db, settings, ticks, "round " + std::to_string(round));
    // Without ticks a base cannot be dropped for a missing match, so only an error can shorten the
    // list.
    ExpectSameSearch(db, settings, NoteTicks{}, "round " + std::to_string(round) + " no ticks");
  }
}

TEST(FastSearch, ZeroFilterFailsAtTheFirstNoteNoEarlierEntryMatches) {
  // Entries 1..300 skip the dominance test and cover 0..4000 Hz except a gap; entry 301 is the
  // first to reach the test, so the search fails at the first note that falls in the gap.
  const FinderSettings settings{3, 0};
  for (int gapFrom : {0, 1000, 3500, 5000}) {
    AnalysisDatabase db;
    for (int entry = 1; entry <= 300; ++entry) {
      std::vector<PeakRec> peaks;
      for (int k = 0; k < 3; ++k) {
        // The 900 frequencies run from 0 to 12586 in steps of 14. Each covers less than 8 Hz to
        // either side, so neighbours overlap and only the peaks left out below make a gap. For
        // gapFrom 1000 these are 1008 and 1022, which leaves 1002 to 1028 uncovered.
        const int freq = 14 * (3 * (entry - 1) + k);
        if (freq < gapFrom || freq > gapFrom + 28) peaks.push_back({freq, 1});
      }
      SetPeaks(db, entry, peaks);
    }
    // Four peaks against MaxPeaks 3 bring on the division 3 / 0. It raises the error even though
    // none of these peaks is near the note.
    SetPeaks(db, 301, {{1, 5}, {2, 4}, {3, 3}, {4, 2}});
    // Never reached: it would fill the gap.
    SetPeaks(db, 302, {{gapFrom, 1}, {gapFrom + 14, 1}, {gapFrom + 28, 1}});
    const Outcome fast = FastSearch(db, settings, Ticks({2}));
    EXPECT_TRUE(fast == LiteralSearch(db, settings, Ticks({2}))) << "gap at " << gapFrom;
    // The highest note, the 24th of base 1023, is about 3862 Hz. A gap at 5000 is out of reach, so
    // entries 1 to 300 match every note and entry 301 is not asked.
    if (gapFrom == 5000) {
      EXPECT_EQ(fast.error, "");
      EXPECT_EQ(fast.lines.size(), static_cast<size_t>(kMaxBase));
    } else {
      EXPECT_EQ(fast.error, "Floating point division by zero") << "gap at " << gapFrom;
    }
  }
}

TEST(ListBase, ListsEveryNoteWithItsMatchingSamples) {
  AnalysisDatabase db;
  SetPeaks(db, 1, {{100, 1}});
  db.Analysis(1).Bits = "01";
  SetPeaks(db, 2, {{300, 1}, {106, 1}});
  db.Analysis(2).Bits = "011";
  SetPeaks(db, 3, {{200, 1}});
  db.Analysis(3).Bits = "01";  // the same text is listed again
  FinderSettings settings;
  std::vector<std::string> lines = {"old"};
  ListBase(db, settings, "100", "2", "1,7", lines);

  // Notes of 100: 100, 105.95, 112.25 (6.25 from 106), ..., 200 (note 13), ..., 299.66.
  const std::map<int, std::vector<std::string>> samples = {
      {1, {"01", "011"}}, {2, {"01", "011"}}, {3, {"011"}}, {13, {"01"}}, {20, {"011"}}};
  std::vector<std::string> expected;
  double x = 100;
  for (int k = 1; k <= NoteCount; ++k) {
    // Listed frequencies use a point even though the filter was typed with a comma.
    expected.push_back("Note" + std::to_string(k) + ": (" + FrequencyText(x, ".") + ")");
    if (samples.count(k))
      for (const std::string& bits : samples.at(k)) expected.push_back("   " + bits);
    x = NextNoteFrequency(x);
  }
  EXPECT_EQ(lines, expected);
  // Index 3, because the two samples of note 1 stand between the first two note lines.
  EXPECT_EQ(expected[3], "Note2: (105.94630943593)");
}

TEST(ListBase, StopsAtTheFirstErrorWithTheLinesBeforeIt) {
  AnalysisDatabase db;
  SetPeaks(db, 1, {{57, 1}});
  db.Analysis(1).Bits = "0011";
  // Three peaks against MaxPeaks 2 take this entry to the dominance test, while entry 1 with its
  // single peak skips it.
  SetPeaks(db, 2, {{57, 1}, {60, 1}, {70, 1}});
  FinderSettings settings{5, 5};
  std::vector<std::string> lines = {"old"};

  Outcome outcome = Capture([&](auto&) { ListBase(db, settings, "x57", "2", "0", lines); });
  EXPECT_EQ(outcome.error, "'x57' is not a valid integer value");
  // The base is read before the list is cleared; the settings are read after it, as the next case
  // shows.
  EXPECT_EQ(lines, (std::vector<std::string>{"old"})) << "a bad base changes nothing";

  outcome = Capture([&](auto&) { ListBase(db, settings, "57", "2", "", lines); });
  EXPECT_EQ(outcome.error, "'' is not a valid floating point value");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(settings.MaxPeaks, 2) << "MaxPeaks was read before Filter failed";

  outcome = Capture([&](auto&) { ListBase(db, settings, "57", "2", "0", lines); });
  EXPECT_EQ(outcome.error, "Floating point division by zero");
  // Lines are added as the search goes. Entry 1 was already listed under note 1 when entry 2
  // divided by zero.
  EXPECT_EQ(lines, (std::vector<std::string>{"Note1: (57)", "   0011"}));
}

TEST(ListAllSamples, ListsEveryEntryLoadedOrNot) {
  AnalysisDatabase db;
  db.Analysis(1).Bits = "0";
  db.Analysis(kEntryCount).Bits = "01";
  std::vector<std::string> lines = {"old"};
  ListAllSamples(db, lines);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kEntryCount));
  EXPECT_EQ(lines.front(), "   0");
  // An entry that was not loaded has an empty bit text, so its line is only the three blanks that
  // mark a sample.
  EXPECT_EQ(lines[1], "   ");
  EXPECT_EQ(lines.back(), "   01");
}

}  // namespace
}  // namespace tonvar
