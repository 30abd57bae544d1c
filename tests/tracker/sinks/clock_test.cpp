#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "support/temp_dir.h"
#include "tracker/sinks/tape_binary_sink.h"
#include "tracker/sinks/wav_preview_sink.h"

namespace tonvar {
namespace {

// The fast clock step must give exactly what the 80-bit addition gives.
void ExpectSameStep(double clock, const ClockStep& step) {
  double fast = clock;
  double reference = clock;
  AdvanceClock(fast, step);
  AdvanceClock(reference, step.seconds);
  ASSERT_EQ(fast, reference) << std::hexfloat << "clock " << clock;
}

// Within one binade of the clock the step's bits below the last place are the same for every
// clock, so each binade is sampled on its own, from the first bit of a pattern to past its end.
TEST(ClockStep, MatchesTheExtendedAdditionInEveryBinade) {
  std::mt19937_64 random(12345);
  for (int exponent = -14; exponent <= 2; ++exponent) {
    std::uniform_real_distribution<double> clocks(std::ldexp(1.0, exponent),
                                                  std::ldexp(1.0, exponent + 1));
    for (int i = 0; i < 100000; ++i) {
      const double clock = clocks(random);
      ExpectSameStep(clock, kZeroBitStep);
      ExpectSameStep(clock, kOneBitStep);
    }
  }
  ExpectSameStep(0.0, kZeroBitStep);
  ExpectSameStep(0.0, kOneBitStep);
}

TEST(ClockStep, MatchesWhereTheSumCrossesAPowerOfTwo) {
  for (int exponent = -12; exponent <= 3; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (const ClockStep& step : {kZeroBitStep, kOneBitStep}) {
      double clock = power - step.high;
      for (int k = 0; k < 2000; ++k, clock = std::nextafter(clock, 0.0))
        ExpectSameStep(clock, step);
      clock = power - step.high;
      for (int k = 0; k < 2000; ++k, clock = std::nextafter(clock, 10.0))
        ExpectSameStep(clock, step);
      ExpectSameStep(power, step);
    }
  }
}

TEST(ClockStep, MatchesAlongRenderedSequences) {
  std::mt19937 random(99);
  for (int run = 0; run < 200; ++run) {
    double fast = 0.0, reference = 0.0;
    while (reference < 5.0) {
      const bool one = random() & 1;
      AdvanceClock(fast, one ? kOneBitStep : kZeroBitStep);
      AdvanceClock(reference, one ? kOneBitSeconds : kZeroBitSeconds);
      ASSERT_EQ(fast, reference);
    }
  }
}

// Both sinks advance the renderer's clock in place by the same steps, so a song gives the same
// bits whether it is previewed or compiled.
TEST(SinkClock, EachBitAdvancesTheClockByItsStepInExtendedPrecision) {
  testing::TempDir dir;
  std::unique_ptr<BitSink> sinks[] = {std::make_unique<WavPreviewSink>("out.wav"),
                                      std::make_unique<TapeBinarySink>("out.bin")};
  for (auto& sink : sinks) {
    double clock = 0.0;
    sink->Open();
    sink->EmitZero(clock);
    EXPECT_EQ(clock, static_cast<double>(19.0L / 44100));
    sink->EmitOne(clock);
    sink->EmitZero(clock);
    sink->Close();
    double expected = 0.0;
    for (long double step : {19.0L / 44100, 39.0L / 44100, 19.0L / 44100})
      expected = static_cast<double>(static_cast<long double>(expected) + step);
    EXPECT_EQ(clock, expected);
  }
}

}  // namespace
}  // namespace tonvar
