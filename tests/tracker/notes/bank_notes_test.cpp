// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/notes/bank_notes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "common/errors.h"

namespace tonvar {
namespace {

// The frequency of a key moved by cents in standard pitch.
double Hz(int key, double cents = 0) {
  return 440 * std::exp2((key - 69 + cents / 100) / 12);
}

// The tuning moves all the keys, and cents is the distance from the moved key. Hz(70, -45) reads
// as A#4 -45 in standard pitch; at -60 the keys lie 60 cents lower, so the same frequency is 15
// cents above A#4.
TEST(NoteOfHz, NamesTheNearestKeyInTheTuning) {
  struct Case {
    double hz, tuning;
    const char* name;
    double cents;
  } cases[] = {
      {440, 0, "A4", 0},
      {Hz(69, 30), 30, "A4", 0},
      {Hz(69, 30), 0, "A4", 30},
      {Hz(60, -20), 0, "C4", -20},
      {Hz(61, 10), 0, "C#4", 10},
      {Hz(70, -45), 0, "A#4", -45},
      {Hz(70, -45), -60, "A#4", 15},
      {148, 0, "D3", 13.71},
      {Hz(11), 0, "B-1", 0},
  };
  for (const Case& c : cases) {
    const TunedNote note = NoteOfHz(c.hz, c.tuning);
    EXPECT_EQ(note.Name(), c.name) << c.hz << " Hz at " << c.tuning;
    EXPECT_NEAR(note.cents, c.cents, 0.05) << c.hz << " Hz at " << c.tuning;
  }
}

// Ties go to the lower sample number, not to the earlier entry: samples 9 and 4 lie 50 cents
// either side of key 69, and 4 wins though it is listed second. In the case where tuning changes
// the choice, the key moves up 40 cents, which puts sample 1 at 85 cents from it and sample 2 at
// 10.
TEST(NearestSample, TakesTheNearestInCentsWithTiesToTheLowerNumber) {
  struct Case {
    const char* what;
    std::vector<PitchedSample> bank;
    int key;
    double tuning;
    std::optional<int> sample;
    double cents;
  } cases[] = {
      {"exact", {{1, Hz(57)}, {2, Hz(69)}, {3, Hz(81)}}, 69, 0, 2, 0},
      {"nearest of two", {{1, Hz(69, 20)}, {2, Hz(70, -70)}}, 70, 0, 2, -70},
      {"far, still chosen", {{1, Hz(57)}, {2, Hz(81)}}, 72, 0, 2, 900},
      {"same loop twice", {{7, Hz(69, 5)}, {3, Hz(69, 5)}}, 69, 0, 3, 5},
      {"equally far either side", {{9, Hz(69, 50)}, {4, Hz(68, 50)}}, 69, 0, 4, -50},
      {"tuning moves the keys", {{1, Hz(69, 30)}}, 69, 30, 1, 0},
      {"tuning changes the choice", {{1, Hz(69, -45)}, {2, Hz(69, 50)}}, 69, 40, 2, 10},
      {"no pitched sample", {}, 60, 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto choice = NearestSample(c.bank, c.key, c.tuning);
    // Ends the test on a mismatch, because the checks below read both optionals.
    ASSERT_EQ(choice.has_value(), c.sample.has_value()) << c.what;
    if (!choice) continue;
    EXPECT_EQ(choice->sample, *c.sample) << c.what;
    EXPECT_NEAR(choice->cents, c.cents, 1e-6) << c.what;
    // Exactly 50 cents still counts as in tune, as the case at -50 requires.
    EXPECT_EQ(choice->InTune(), std::abs(c.cents) <= 50) << c.what;
  }
}

TEST(BankNotes, KeepsSamplesWithinHalfASemitoneOfAKeyAndGivesTheirRange) {
  // 0.3 Hz is an effect loop; 7.9 Hz lies more than half a semitone below the lowest key and
  // 8.0 Hz less; 13000 Hz lies above G9 by more than half a semitone.
  const std::vector<PitchedSample> bank = {{1, 0.3}, {2, Hz(45, 20)},  {3, 7.9},
                                           {4, 8.0}, {5, Hz(81, -49)}, {6, 13000}};
  const std::vector<BankNote> notes = BankNotes(bank, 0);
  // Key 0 is 8.18 Hz: 8.0 Hz lies 38 cents below it and stays, 7.9 Hz lies 59 below and goes. G9
  // is 12544 Hz, so 13000 Hz lies 62 cents above it and goes too.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].sample, 2);
  EXPECT_EQ(notes[0].key, 45);
  EXPECT_NEAR(notes[0].cents, 20, 1e-6);
  EXPECT_EQ(notes[1].sample, 4);
  EXPECT_EQ(notes[1].key, 0);
  EXPECT_EQ(notes[2].sample, 5);
  EXPECT_EQ(notes[2].key, 81);
  // The notes keep the bank's order, here keys 45, 0 and 81, so the range has to come from all of
  // them and not from the two ends of the list.
  const auto range = RangeOf(notes);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->lowest, 0);
  EXPECT_EQ(range->highest, 81);
  EXPECT_FALSE(RangeOf(BankNotes(std::vector<PitchedSample>{{1, 0.3}}, 0)));
}

TEST(PitchedSamples, LeaveOutTheEmptySampleAndLoopsWithoutPitch) {
  SampleBank bank;
  bank[0] = {"01", 0};     // the empty cell, even when it has a pitch
  bank[1] = {"0", 0};      // one bit value repeated
  bank[2] = {"1101", 2};   // loops "01": 21 + 41 preview samples
  bank[3] = {"01", 5};     // a loop outside the text
  bank[47] = {"0001", 0};  // 3 * 21 + 41
  const std::vector<PitchedSample> pitched = PitchedSamples(bank, kPreviewTiming);
  // Samples 0, 1 and 3 are left out without an error. The others carry their sample numbers along,
  // as their places in the list no longer give them.
  ASSERT_EQ(pitched.size(), 2u);
  EXPECT_EQ(pitched[0].sample, 2);
  EXPECT_DOUBLE_EQ(pitched[0].hz, 44100.0 / 62);
  EXPECT_EQ(pitched[1].sample, 47);
  EXPECT_DOUBLE_EQ(pitched[1].hz, 44100.0 / 104);
}

// The result is the offset, in whole cents, at which the samples lie closest to keys. In the
// spread case 10, 20 and 30 have 20 as mean, median and midpoint alike, so it does not tell these
// apart. A loop too low for any key takes no part: with 0.3 Hz in the bank the answer is still
// -12.
TEST(FitTuning, FindsTheOffsetThatPutsTheSamplesOnKeys) {
  struct Case {
    const char* what;
    std::vector<PitchedSample> bank;
    int tuning;
  } cases[] = {
      {"in tune", {{1, Hz(60)}, {2, Hz(64)}, {3, Hz(67)}}, 0},
      {"all sharp", {{1, Hz(60, 30)}, {2, Hz(64, 30)}, {3, Hz(67, 30)}}, 30},
      {"all flat", {{1, Hz(50, -20)}, {2, Hz(62, -20)}}, -20},
      {"spread", {{1, Hz(60, 10)}, {2, Hz(64, 20)}, {3, Hz(67, 30)}}, 20},
      {"effect loops do not count", {{1, 0.3}, {2, Hz(60, -12)}}, -12},
      {"no samples", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FitTuning(c.bank), c.tuning) << c.what;
}

TEST(FitTuning, PutsTheShippedBankCloserToKeysThanStandardPitch) {
  SampleBank bank;
  LoadSamples(bank, TONVAR_SHIPPED_BANK);
  const std::vector<PitchedSample> pitched = PitchedSamples(bank, kPreviewTiming);
  const int tuning = FitTuning(pitched);
  // The largest distance of a sample from its key at an offset. BankNotes leaves out samples
  // beyond the keys, so effect loops can't set the result.
  auto worst = [&](double offset) {
    double far = 0;
    for (const BankNote& note : BankNotes(pitched, offset))
      far = std::max(far, std::abs(note.cents));
    return far;
  };
  EXPECT_NE(tuning, 0);
  EXPECT_LT(worst(tuning), worst(0));
}

// A leading space or plus sign is accepted, but text after the number is not. 99999999999 does not
// fit a 32-bit int and must be refused, not wrapped to some other number.
TEST(ParseTuningCents, TakesWholeCentsWithinASemitoneAndNamesTheFieldOtherwise) {
  struct Case {
    const char* text;
    std::optional<int> cents;
  } cases[] = {
      {"30", 30},
      {"+30", 30},
      {"-12", -12},
      {"0", 0},
      {"-100", -100},
      {"100", 100},
      {" 7", 7},
      {"101", std::nullopt},
      {"-101", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1.5", std::nullopt},
      {"30 cents", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.cents) {
      EXPECT_EQ(ParseTuningCents(c.text), *c.cents) << c.text;
      continue;
    }
    try {
      ParseTuningCents(c.text);
      ADD_FAILURE() << "'" << c.text << "' was taken";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("Tuning offset in cents must be a whole number from -100 to +100, "
                            "not '") +
                    c.text + "'");
    }
  }
}

}  // namespace
}  // namespace tonvar
