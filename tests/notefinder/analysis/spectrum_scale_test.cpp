// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum's scale and the marker's place, without drawing.
#include "notefinder/analysis/spectrum_scale.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "common/errors.h"
#include "support/expect_error.h"

namespace tonvar::notefinder {
namespace {

using testing::RaisesMessage;

// Checks the arithmetic that turns spectrum values and frequencies into pixel positions. Rounding
// to a 32-bit integer is tested first, with halves going to the even neighbour, since that rule
// decides which column or row a value lands on. The marker and scale tests then share one mapping,
// two hertz to a column, and the last tests fill a fresh database entry by hand and compare the
// row where each column ends.
TEST(RoundToInt32, RoundsHalvesToEven) {
  struct Case {
    long double value;
    int32_t rounded;
  };
  for (Case c : {Case{52.5L, 52},
                 {53.5L, 54},
                 {-0.5L, 0},
                 {-1.5L, -2},
                 {52.97315471797L, 53},
                 {2147483647.4L, INT32_MAX},
                 {-2147483648.5L, INT32_MIN}})
    EXPECT_EQ(RoundToInt32(c.value), c.rounded) << static_cast<double>(c.value);
}

// The limit applies after rounding: 2147483647.5 goes to the even 2147483648, one too many, while
// 2147483647.4 above still fits. 1e30 exceeds even a 64-bit integer and gets the same message as
// infinity and NaN.
TEST(RoundToInt32, RefusesWhatNoInt32Holds) {
  struct Case {
    long double value;
    const char* message;
  };
  for (Case c :
       {Case{2147483647.5L, "Range check error"},
        {-2147483649.0L, "Range check error"},
        {1e30L, "Invalid floating point operation"},
        {std::numeric_limits<long double>::infinity(), "Invalid floating point operation"},
        {std::numeric_limits<long double>::quiet_NaN(), "Invalid floating point operation"}})
    EXPECT_TRUE(RaisesMessage<Error>([&] { RoundToInt32(c.value); }, c.message))
        << static_cast<double>(c.value);
}

TEST(MarkerColumn, HalvesTheFrequencyToTheNearestEvenColumn) {
  EXPECT_EQ(MarkerColumn(105.94630943593L), 53);
  // 105 / 2 = 52.5 goes down to 52, while 107 / 2 = 53.5 goes up to 54.
  EXPECT_EQ(MarkerColumn(105), 52);
  EXPECT_EQ(MarkerColumn(107), 54);
  EXPECT_EQ(MarkerColumn(0), 0);
}

// The scale's marks stand over the columns that show their frequencies, as the note marker
// does: 100 Hz at column 50, the last at 1000 Hz, numbered every 200 Hz.
TEST(FrequencyTicks, StandOverTheColumnsOfTheirFrequencies) {
  const std::vector<ScaleTick> ticks = FrequencyTicks();
  // Must stop the test on failure, because back() below needs a non-empty list.
  ASSERT_EQ(ticks.size(), 11u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].hz, static_cast<int>(i) * 100);
    EXPECT_EQ(ticks[i].column, static_cast<int>(i) * 50);
    EXPECT_EQ(ticks[i].numbered, i % 2 == 0) << ticks[i].hz;
  }
  EXPECT_LT(ticks.back().column, kViewWidth);
}

class SpectrumColumnEndsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so values written by one test never reach
  // another.
  std::unique_ptr<AnalysisDatabase> db_ = std::make_unique<AnalysisDatabase>();
};

// Full scale 64: each unit of the spectrum is two rows. All cases sit in entry 5 at once.
TEST_F(SpectrumColumnEndsTest, ScaleTheLargerValueOfEachColumnToTheFirstPeak) {
  struct Case {
    const char* name;
    int column;
    double a, b;
    int32_t end;
  };
  const Case cases[] = {
      {"equal to the full scale", 0, 64.0, 0.0, 0},
      {"zero", 1, 0.0, 0.0, 128},
      {"negative: below the baseline", 2, -2.0, -3.0, 132},
      {"far below, not cut", 3, -1000.0, -1000.0, 2128},
      {"above the full scale, not cut", 4, 0.0, 100.0, -72},
      {"equal pair", 5, 16.0, 16.0, 96},
      {"first larger", 6, 16.0, 8.0, 96},
      {"second larger", 7, 8.0, 16.0, 96},
      {"half a row rounds to even 128", 8, 0.25, 0.0, 128},
      {"half a row rounds to even 126", 9, 0.75, 0.0, 126},
      {"last column", 511, 32.0, 0.0, 64},
  };
  db_->Analysis(5).PeakCount = 1;
  // The amplitude 64 sets the scale even though column 4 holds 100, which therefore ends at 128 -
  // 2 * 100 = -72.
  db_->Analysis(5).Peaks[0] = {100, 64.0};
  for (const Case& c : cases) {
    // Column c shows values 2c and 2c + 1, so column 511 uses 1022 and 1023.
    db_->SpectrumOf(5)[static_cast<size_t>(2 * c.column)] = c.a;
    db_->SpectrumOf(5)[static_cast<size_t>(2 * c.column + 1)] = c.b;
  }
  const ColumnEnds ends = SpectrumColumnEnds(*db_, 5);
  for (const Case& c : cases) EXPECT_EQ(ends[static_cast<size_t>(c.column)], c.end) << c.name;
  EXPECT_EQ(ends[10], kBaseline);  // untouched values are 0
}

TEST_F(SpectrumColumnEndsTest, AZeroFullScaleIsADivisionByZero) {
  // Entry 3 gets no peak, so its full scale stays 0. The non-zero 5 makes this 5 / 0; 0 / 0 would
  // be an invalid operation instead.
  db_->SpectrumOf(3)[0] = 5;
  EXPECT_TRUE(RaisesMessage<MathError>([&] { SpectrumColumnEnds(*db_, 3); },
                                       "Floating point division by zero"));
}

}  // namespace
}  // namespace tonvar::notefinder
