// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/loop_pitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "pulse/loop_series.h"

namespace tonvar {
namespace {

// The preview's samples of one pass of the loop: 11 silent and 10 loud for a 0 bit, 21 and
// 20 for a 1 bit, loud at 2000.
std::vector<int> PreviewSamples(const std::string& bits) {
  std::vector<int> samples;
  for (char bit : bits) {
    const int silent = bit == '1' ? 21 : 11;
    samples.insert(samples.end(), static_cast<size_t>(silent), 0);
    samples.insert(samples.end(), static_cast<size_t>(silent - 1), 2000);
  }
  return samples;
}

// Amplitudes of harmonics 1..count of the looped samples, from the discrete Fourier sum taken
// sample by sample with a table of the N-th roots of unity.
std::vector<double> BruteForceAmplitudes(const std::string& bits, int count) {
  const std::vector<int> samples = PreviewSamples(bits);
  const size_t n = samples.size();
  std::vector<double> cosines(n), sines(n);
  for (size_t m = 0; m < n; ++m) {
    const long double angle = 2 * std::numbers::pi_v<long double> * m / n;
    cosines[m] = static_cast<double>(std::cos(angle));
    sines[m] = static_cast<double>(std::sin(angle));
  }
  std::vector<double> amps;
  for (size_t h = 1; h <= static_cast<size_t>(count); ++h) {
    double re = 0, im = 0;
    for (size_t s = 0, m = 0; s < n; ++s, m = m + h < n ? m + h : m + h - n) {
      re += samples[s] * cosines[m];
      im -= samples[s] * sines[m];
    }
    amps.push_back(2 * std::sqrt(re * re + im * im) / static_cast<double>(n));
  }
  return amps;
}

// Harmonics whose frequency h * 44100 / n rounds (halves to even) to at most 1023 Hz.
int HarmonicsInBand(int n) {
  int h = 0;
  while (std::nearbyint((h + 1) * 44100.0 / n) <= 1023) ++h;
  return h;
}

// A reproducible loop with both kinds of pulse in irregular order.
std::string ScrambledLoop(int length, unsigned seed) {
  std::string bits;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    bits += (seed >> 16) & 1 ? '1' : '0';
  }
  return bits;
}

TEST(ShortestCyclicPeriod, KnownTextsAndEveryShortTextAgainstRotations) {
  const std::map<std::string, int> known = {
      {"", 0},       {"0", 1},    {"1111", 1},      {"01", 2},   {"0101", 2},     {"010", 3},
      {"001001", 3}, {"0110", 4}, {"011011011", 3}, {"0100", 4}, {"10101010", 2}, {"1101101", 7}};
  for (const auto& [bits, period] : known) EXPECT_EQ(ShortestCyclicPeriod(bits), period) << bits;

  for (int length = 1; length <= 12; ++length) {
    for (unsigned value = 0; value < (1u << length); ++value) {
      std::string bits;
      for (int i = 0; i < length; ++i) bits += (value >> i) & 1 ? '1' : '0';
      int expected = length;
      for (int p = 1; p < length; ++p) {
        if (length % p == 0 && bits.substr(p) + bits.substr(0, p) == bits) {
          expected = p;
          break;
        }
      }
      ASSERT_EQ(ShortestCyclicPeriod(bits), expected) << bits;
    }
  }
}

TEST(NearestNote, StandardPitchNamesAndCents) {
  struct Case {
    double hz;
    const char* name;
    int cents;
  };
  // Cents worked out as 1200 log2(hz / note), the notes as 440 * 2^(k / 12).
  const Case cases[] = {{440, "A4", 0},      {261.6256, "C4", 0}, {466.1638, "A#4", 0},
                        {27.5, "A0", 0},     {8.1758, "C-1", 0},  {4.0879, "C-2", 0},
                        {445, "A4", 20},     {430, "A4", -40},    {1000, "B5", 21},
                        {0.5, "C-5", -38},   {711.290, "F5", 32}, {424.038, "G#4", 36},
                        {191.739, "G3", -38}};
  for (const Case& c : cases) {
    const NearestNote note = NearestNoteOf(c.hz);
    EXPECT_EQ(note.name, c.name) << c.hz;
    EXPECT_EQ(note.cents, c.cents) << c.hz;
  }
}

TEST(PitchOfLoop, PeriodRateAndNoteOfTheLoopedPart) {
  struct Case {
    const char* data;
    int32_t loop;
    int periodBits;
    int periodSamples;
    const char* note;
    int cents;
  };
  const Case cases[] = {
      {"01", 0, 2, 62, "F5", 32},          // 44100 / 62 = 711.290 Hz
      {"0101", 0, 2, 62, "F5", 32},        // a loop of two periods
      {"110", 1, 2, 62, "F5", 32},         // "10" is a rotation of "01"
      {"1x1x", 0, 2, 62, "F5", 32},        // the mixer plays 'x' as a 0 bit
      {"0001", 0, 4, 104, "G#4", 36},      // 424.038 Hz
      {"11110001", 4, 4, 104, "G#4", 36},  // the part before the loop plays once
      {"0000000001", 0, 10, 230, "G3", -38},
  };
  for (const Case& c : cases) {
    const auto pitch = PitchOfLoop(c.data, c.loop);
    ASSERT_TRUE(pitch) << c.data;
    EXPECT_EQ(pitch->periodBits, c.periodBits) << c.data;
    EXPECT_EQ(pitch->periodSamples, c.periodSamples) << c.data;
    EXPECT_DOUBLE_EQ(pitch->hz, 44100.0 / c.periodSamples) << c.data;
    EXPECT_EQ(pitch->note.name, c.note) << c.data;
    EXPECT_EQ(pitch->note.cents, c.cents) << c.data;
  }
}

TEST(PitchOfLoop, NoneForOneBitValueRepeatedOrALoopOutsideTheText) {
  struct Case {
    const char* data;
    int32_t loop;
  };
  const Case cases[] = {{"0", 0}, {"1", 0}, {"0000", 0}, {"1111", 2}, {"0111", 1},  {"xx0", 0},
                        {"", 0},  {"", 5},  {"01", 2},   {"01", -1},  {"01", 99999}};
  for (const Case& c : cases)
    EXPECT_FALSE(PitchOfLoop(c.data, c.loop)) << '"' << c.data << "\" loop " << c.loop;
}

TEST(PitchOfLoop, StrongestHarmonicOfTheSmallestLoopByHand) {
  // "01": loud samples 11..20 and 42..61 of 62. Each run sums in closed form to
  // sin(pi L / 62) / sin(pi / 62) turned to its centre, 15.5 and 51.5: the two are 36 samples
  // apart. 711.29 Hz is the only harmonic in the band.
  const double pi = std::numbers::pi;
  const double a = std::sin(pi * 10 / 62) / std::sin(pi / 62);
  const double b = std::sin(pi * 20 / 62) / std::sin(pi / 62);
  const double magnitude = std::sqrt(a * a + b * b + 2 * a * b * std::cos(2 * pi * 36 / 62));
  const auto pitch = PitchOfLoop("01", 0);
  ASSERT_TRUE(pitch && pitch->strongest);
  EXPECT_EQ(pitch->strongest->number, 1);
  EXPECT_DOUBLE_EQ(pitch->strongest->hz, 44100.0 / 62);
  EXPECT_NEAR(pitch->strongest->amp, 2 * 2000 * magnitude / 62, 1e-9);
}

TEST(PitchOfLoop, StrongestHarmonicOfLongLoopsMatchesTheSampleBySampleSum) {
  std::string maximalLength;  // x^11 + x^9 + 1: 2047 bits without a shorter period
  for (unsigned state = 1, i = 0; i < 2047; ++i) {
    maximalLength += (state & 1) ? '1' : '0';
    state = (state >> 1) | ((((state >> 0) ^ (state >> 2)) & 1) << 10);
  }
  const std::string loops[] = {ScrambledLoop(257, 7), ScrambledLoop(1000, 3), maximalLength,
                               "0" + std::string(2046, '1')};
  for (const std::string& bits : loops) {
    const auto pitch = PitchOfLoop(bits, 0);
    ASSERT_TRUE(pitch && pitch->strongest) << bits.size();
    ASSERT_EQ(pitch->periodBits, static_cast<int>(bits.size()));
    const int n = static_cast<int>(PreviewSamples(bits).size());
    const std::vector<double> amps = BruteForceAmplitudes(bits, HarmonicsInBand(n));
    const auto strongest = std::max_element(amps.begin(), amps.end());
    EXPECT_EQ(pitch->strongest->number, strongest - amps.begin() + 1) << bits.size();
    EXPECT_NEAR(pitch->strongest->amp, *strongest, 1e-9) << bits.size();
    EXPECT_DOUBLE_EQ(pitch->strongest->hz, pitch->strongest->number * 44100.0 / n);

    const std::vector<LoopHarmonic> harmonics = LoopHarmonicsInBand(bits, 1023);
    ASSERT_EQ(harmonics.size(), amps.size()) << bits.size();
    for (size_t h = 0; h < amps.size(); ++h) {
      ASSERT_EQ(harmonics[h].number, static_cast<int>(h + 1));
      ASSERT_NEAR(harmonics[h].amp, amps[h], 1e-9) << bits.size() << " harmonic " << h + 1;
    }
  }
}

// At the 48K machine's timing a loop is heard as each bit's two pulses of 855 or 1710
// T-states: its rate is 3.5 MHz over its T-states.
TEST(PitchOfLoop, AtTheMachinesTimingTheRateIsThatOfItsTStates) {
  struct Case {
    const char* data;
    int32_t loop;
    int periodBits;
    int tStates;
  };
  const Case cases[] = {{"01", 0, 2, 5130},   {"0101", 0, 2, 5130}, {"110", 1, 2, 5130},
                        {"0001", 0, 4, 8550}, {"1x1x", 0, 2, 5130}, {"0000000001", 0, 10, 18810}};
  for (const Case& c : cases) {
    const auto pitch = PitchOfLoop(c.data, c.loop, k48kTiming);
    ASSERT_TRUE(pitch) << c.data;
    const double hz = 3500000.0 / c.tStates;
    EXPECT_EQ(pitch->periodBits, c.periodBits) << c.data;
    EXPECT_DOUBLE_EQ(pitch->hz, hz) << c.data;
    EXPECT_EQ(pitch->periodSamples, static_cast<int>(std::lround(c.tStates * 44100.0 / 3500000)));
    EXPECT_EQ(pitch->note.name, NearestNoteOf(hz).name) << c.data;
    EXPECT_EQ(pitch->note.cents, NearestNoteOf(hz).cents) << c.data;
  }
  // The same loop sounds lower at the machine's timing than in the preview: 682 Hz, not 711.
  EXPECT_EQ(PitchOfLoop("01", 0, k48kTiming)->note.name, "F5");
  EXPECT_EQ(PitchOfLoop("01", 0, k48kTiming)->note.cents, -41);
  EXPECT_FALSE(PitchOfLoop("1111", 0, k48kTiming));
}

// The strongest harmonic of the square wave against its Fourier integral taken T-state by
// T-state (the midpoint of each, far finer than any harmonic in the band).
TEST(PitchOfLoop, AtTheMachinesTimingTheStrongestHarmonicIsThatOfTheSquareWave) {
  for (const std::string bits : {"01", "0001", "011010", "1110100100", "0011"}) {
    std::vector<int> level;
    for (char bit : bits) {
      const size_t pulse = bit == '1' ? 1710 : 855;
      level.insert(level.end(), pulse, 0);
      level.insert(level.end(), pulse, 2000);
    }
    const auto period = static_cast<long double>(level.size());
    const auto pitch = PitchOfLoop(bits, 0, k48kTiming);
    ASSERT_TRUE(pitch && pitch->strongest) << bits;
    int best = 0;
    long double bestAmp = 0;
    for (int h = 1; std::nearbyint(h * 3500000.0L / period) <= 1023; ++h) {
      long double re = 0, im = 0;
      for (size_t t = 0; t < level.size(); ++t) {
        if (level[t] == 0) continue;
        const long double angle = 2 * std::numbers::pi_v<long double> * h * (t + 0.5L) / period;
        re += level[t] * std::cos(angle);
        im -= level[t] * std::sin(angle);
      }
      const long double amp = 2 * std::sqrt(re * re + im * im) / period;
      if (amp > bestAmp) best = h, bestAmp = amp;
    }
    EXPECT_EQ(pitch->strongest->number, best) << bits;
    EXPECT_NEAR(pitch->strongest->amp, static_cast<double>(bestAmp), 1e-6 * 2000) << bits;
    EXPECT_DOUBLE_EQ(pitch->strongest->hz, best * pitch->hz) << bits;
  }
}

// Long loops, whose bits are gathered a chunk at a time, against each loud run's integral in
// closed form, bit by bit in long double.
TEST(PitchOfLoop, AtTheMachinesTimingLongLoopsMatchTheRunByRunSum) {
  const long double pi = std::numbers::pi_v<long double>;
  for (const std::string& bits : {ScrambledLoop(257, 7), ScrambledLoop(1001, 3)}) {
    const auto pitch = PitchOfLoop(bits, 0, k48kTiming);
    ASSERT_TRUE(pitch && pitch->strongest && pitch->periodBits == static_cast<int>(bits.size()));
    long double period = 0;
    for (char bit : bits) period += bit == '1' ? 3420 : 1710;
    int best = 0;
    long double bestAmp = 0;
    for (int h = 1; std::nearbyint(h * 3500000.0L / period) <= 1023; ++h) {
      const long double omega = 2 * pi * h / period;
      long double re = 0, im = 0, at = 0;
      for (char bit : bits) {
        const long double pulse = bit == '1' ? 1710 : 855;
        // The integral of e^(-i omega t) from at + pulse to at + 2 pulse, times omega.
        re += std::sin(omega * (at + 2 * pulse)) - std::sin(omega * (at + pulse));
        im += std::cos(omega * (at + 2 * pulse)) - std::cos(omega * (at + pulse));
        at += 2 * pulse;
      }
      const long double amp = 2000 * std::sqrt(re * re + im * im) / (pi * h);
      if (amp > bestAmp) best = h, bestAmp = amp;
    }
    EXPECT_EQ(pitch->strongest->number, best) << bits.size();
    EXPECT_NEAR(pitch->strongest->amp, static_cast<double>(bestAmp), 1e-9) << bits.size();
  }
}

}  // namespace
}  // namespace tonvar
