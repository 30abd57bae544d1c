// SPDX-License-Identifier: GPL-3.0-or-later
#include "bank/bank_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "notefinder/analysis/analysis_generator.h"

namespace tonvar {
namespace {

// Checks the noise sequences, a bank planned from a full analysis, and the pitch arithmetic. The
// TunedBank tests share one database and one plan, built once for the suite because both start
// from the analysis of all candidates. One of them looks up a matching database entry for each
// note's loop; the other writes the bank as text and parses it again.
TEST(ShiftRegisterNoise, HasMaximalPeriodAndBalance) {
  for (int n = 5; n <= 11; ++n) {
    const std::string bits = ShiftRegisterNoise(n);
    ASSERT_EQ(bits.size(), (1u << n) - 1) << n;
    // A maximal sequence holds 2^(n-1) ones and every nonzero n-bit window exactly once.
    EXPECT_EQ(std::count(bits.begin(), bits.end(), '1'), 1 << (n - 1)) << n;
    // Doubling the text lets a window run past the end: for n = 5, with 31 bits, the window at 30
    // takes the last bit and the first four. The set drops repeats, so its size reaches 31 only if
    // all windows differ.
    std::set<std::string> windows;
    for (size_t i = 0; i < bits.size(); ++i)
      windows.insert((bits + bits).substr(i, static_cast<size_t>(n)));
    EXPECT_EQ(windows.size(), bits.size()) << n;
  }
}

class TunedBank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new AnalysisDatabase;
    FillAnalysisDatabase(*db_, AnalyseAllCandidates());
    // The plan is computed from the database, so the database must be filled first.
    plan_ = new BankPlan(PlanTunedBank(*db_));
  }
  static void TearDownTestSuite() {
    delete plan_;
    delete db_;
  }
  static AnalysisDatabase* db_;
  static BankPlan* plan_;
};
AnalysisDatabase* TunedBank::db_ = nullptr;
BankPlan* TunedBank::plan_ = nullptr;

TEST_F(TunedBank, EveryNoteHasALoopThatTheFinderMatches) {
  double x = plan_->base;
  // The note number and its frequency advance together from the plan's base, which belongs to note
  // 1.
  for (int note = 1; note <= NoteCount; ++note, x = NextNoteFrequency(x)) {
    const PlannedSample& tone = plan_->samples[static_cast<size_t>(note)];
    bool matched = false;
    for (int entry = 1; entry <= kEntryCount && !matched; ++entry)
      matched = db_->Analysis(entry).Bits == tone.bits &&
                SampleMatchesNote(*db_, plan_->settings, entry, x);
    EXPECT_TRUE(matched) << "note " << note << " " << tone.bits;
    EXPECT_LT(std::abs(tone.matchCents), 100.0) << note;
    EXPECT_NEAR(tone.harmonic * FundamentalHz(tone.bits), x, kMatchDistance + 0.5) << note;
  }
}

TEST_F(TunedBank, EveryLineIsUsableAndSurvivesTheBankFile) {
  const SampleBank bank = BankFromPlan(*plan_);
  EXPECT_EQ(bank[0].Data, "0");
  for (int i = 0; i < kSampleCount; ++i) {
    const SmpRec& s = bank[i];
    EXPECT_FALSE(s.Data.empty()) << i;
    EXPECT_EQ(s.Data.find_first_not_of("01"), std::string::npos) << i;
    EXPECT_GE(s.Loop, 0) << i;
    EXPECT_LT(s.Loop, static_cast<int32_t>(s.Data.size())) << i;
  }
  SampleBank reread;
  ParseSamples(reread, FormatSamples(bank));
  for (int i = 0; i < kSampleCount; ++i) {
    EXPECT_EQ(reread[i].Data, bank[i].Data) << i;
    EXPECT_EQ(reread[i].Loop, bank[i].Loop) << i;
  }
}

TEST(FundamentalHz, FollowsThePreviewPulses) {
  // A 0 lasts 21 samples and a 1 lasts 41, so one period of "01" lasts 62, about 711.29 Hz.
  EXPECT_DOUBLE_EQ(FundamentalHz("0"), 44100.0 / 21);
  EXPECT_DOUBLE_EQ(FundamentalHz("01"), 44100.0 / 62);
  EXPECT_DOUBLE_EQ(FundamentalHz("1"), 44100.0 / 41);
  EXPECT_NEAR(Cents(880, 440), 1200.0, 1e-9);
}

}  // namespace
}  // namespace tonvar
