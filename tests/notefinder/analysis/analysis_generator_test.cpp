// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/analysis_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>

#include "pulse/loop_pitch.h"
#include "pulse/loop_series.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::TempDir;

// Harmonic amplitudes of the looped pulses from the closed form of a rectangular run:
// sum over n = a..a+L-1 of e^(-2 pi i h n / N) = e^(-pi i h (2a + L - 1) / N) *
// sin(pi h L / N) / sin(pi h / N). Keyed by whole Hz, halves to even.
std::map<int, double> ClosedFormHarmonics(const std::string& bits) {
  // One pass of the loop takes 21 samples for each 0 and 41 for each 1: "01" gives n = 62, and
  // "000001111111" gives 5 * 21 + 7 * 41 = 392.
  int n = 0;
  for (char bit : bits) n += bit == '0' ? 21 : 41;
  std::map<int, double> harmonics;
  const double pi = std::numbers::pi;
  for (int h = 1;; ++h) {
    // Harmonic h lies at h * 44100 / n Hz. Both sides of the division are doubled, so half a Hz
    // leaves a rest of exactly n and ties are found in integers. With n = 392, h = 1 gives 112
    // rest 392 and stays at the even 112, while h = 3 gives 337 rest 392 and goes up to 338.
    const long long twice = 2LL * h * 44100;  // 2 * frequency * n
    long long hz = twice / (2 * n);
    const long long rest = twice % (2 * n);
    if (rest > n || (rest == n && hz % 2 == 1)) ++hz;
    // Frequencies grow with h, so the first one past 1023 ends the loop. For "0" that is already h
    // = 1 at 2100 Hz, and the map stays empty. The bound also keeps h far below n, so sin(pi * h /
    // n) in the divisor is not zero.
    if (hz > 1023) break;
    std::complex<double> sum;
    int start = 0;
    for (char bit : bits) {
      // Each bit is a silent run followed by a loud one. The two add up to the 21 or 41 samples
      // counted above, so start ends at n.
      const int silent = bit == '0' ? 11 : 21;
      const int loud = bit == '0' ? 10 : 20;
      const int a = start + silent;
      sum += std::polar(std::sin(pi * h * loud / n) / std::sin(pi * h / n),
                        -pi * h * (2 * a + loud - 1) / n);
      start += silent + loud;
    }
    // The factor 2 / n turns the sum into the amplitude of a real sine, and 2000 is the height of
    // the loud samples.
    const double amp = 2.0 * 2000 * std::abs(sum) / n;
    // Where the runs cancel, only rounding noise is left and the harmonic gets no key. Candidates
    // cannot put two harmonics on one key: the longest loop, one 0 and thirteen 1s, has 554
    // samples, which still keeps them 79.6 Hz apart.
    if (amp > 1e-6) harmonics[static_cast<int>(hz)] = amp;
  }
  return harmonics;
}

TEST(Candidates, AreTheLyndonWordsByLengthThenValue) {
  const std::vector<std::string> texts = CandidateBitTexts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(kEntryCount));
  const std::vector<std::string> first = {"0", "1", "01", "001", "011", "0001", "0011", "0111"};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), texts.begin()));
  // Aperiodic necklaces per length: (1/n) sum over d | n of mu(d) 2^(n/d).
  const int perLength[] = {0, 2, 1, 2, 3, 6, 9, 18, 30, 56, 99, 186, 335, 630, 1161};
  // Indexed by length, so slot 0 stays unused. For length 6 the formula above gives (64 - 8 - 4 +
  // 2) / 6 = 9; all the expected counts add up to 2538.
  int counted[15] = {};
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& bits = texts[i];
    ASSERT_TRUE(IsLyndonWord(bits)) << bits;
    // Must hold before the next line, which uses the length as an index.
    ASSERT_LE(bits.size(), 14u);
    ++counted[bits.size()];
    if (i > 0) {
      const std::string& before = texts[i - 1];
      // The order is strict, so a text listed twice fails here too.
      ASSERT_TRUE(before.size() < bits.size() || (before.size() == bits.size() && before < bits))
          << before << " then " << bits;
    }
  }
  for (int length = 1; length <= 14; ++length) EXPECT_EQ(counted[length], perLength[length]);
}

TEST(Candidates, LyndonWordsAreStrictlySmallestOfTheirRotations) {
  struct Case {
    const char* bits;
    bool lyndon;
  };
  // "0101" fails because turning it by two gives the same text again, and "0010" because its
  // rotation "0001" is smaller.
  const Case cases[] = {{"0", true},     {"01", true},     {"10", false},    {"", false},
                        {"0101", false}, {"0011", true},   {"0010", false},  {"00101", true},
                        {"0110", false}, {"001011", true}, {"001001", false}};
  for (const Case& c : cases) EXPECT_EQ(IsLyndonWord(c.bits), c.lyndon) << c.bits;
}

TEST(CandidateAnalysis, KnownLoops) {
  // "0" (2100 Hz) and "1" (1075.6 Hz) have no harmonic in the band.
  for (const char* bits : {"0", "1"}) {
    const CandidateAnalysis analysis = AnalyseCandidate(bits);
    EXPECT_TRUE(analysis.Peaks.empty()) << bits;
    EXPECT_TRUE(std::all_of(analysis.Values.begin(), analysis.Values.end(), [](double v) {
      return v == 0;
    })) << bits;
  }
  // "01" loops every 62 samples: 711.29 Hz, its second harmonic is out of the band.
  const CandidateAnalysis loop01 = AnalyseCandidate("01");
  EXPECT_EQ(loop01.LoopSamples, 62);
  ASSERT_EQ(loop01.Peaks.size(), 1u);
  EXPECT_EQ(loop01.Peaks[0].Freq, 711);
  EXPECT_NEAR(loop01.Peaks[0].Amp, ClosedFormHarmonics("01").at(711), 1e-9);
  // Values is indexed by whole Hz and must hold the very same double as the peak, hence no
  // tolerance.
  EXPECT_EQ(loop01.Values[711], loop01.Peaks[0].Amp);

  // 392 samples a loop: harmonics every 112.5 Hz, so the odd ones round halves to even.
  const CandidateAnalysis halves = AnalyseCandidate("000001111111");
  std::vector<int> freqs;
  for (const PeakRec& peak : halves.Peaks) freqs.push_back(peak.Freq);
  // Peaks come strongest first, so the frequencies are sorted before they are compared.
  std::sort(freqs.begin(), freqs.end());
  EXPECT_EQ(freqs, (std::vector<int>{112, 225, 338, 450, 562, 675, 788, 900, 1012}));
}

TEST(CandidateAnalysis, EveryCandidateHasItsInBandHarmonicsStrongestFirst) {
  const std::vector<CandidateAnalysis> all = AnalyseAllCandidates();
  ASSERT_EQ(all.size(), static_cast<size_t>(kEntryCount));
  for (const CandidateAnalysis& analysis : all) {
    const std::map<int, double> expected = ClosedFormHarmonics(analysis.Bits);
    ASSERT_EQ(analysis.Peaks.size(), expected.size()) << analysis.Bits;
    for (size_t k = 0; k < analysis.Peaks.size(); ++k) {
      const PeakRec& peak = analysis.Peaks[k];
      ASSERT_TRUE(expected.count(peak.Freq)) << analysis.Bits << " peak at " << peak.Freq;
      ASSERT_NEAR(peak.Amp, expected.at(peak.Freq), 1e-9) << analysis.Bits << " " << peak.Freq;
      if (k > 0) {
        const PeakRec& before = analysis.Peaks[k - 1];
        ASSERT_TRUE(before.Amp > peak.Amp || (before.Amp == peak.Amp && before.Freq < peak.Freq))
            << analysis.Bits;
      }
    }
    // The slots between the harmonics are checked as well: they must hold exactly 0, not a small
    // remainder.
    for (int hz = 0; hz < kSpectrumSize; ++hz) {
      const auto it = expected.find(hz);
      const double value = analysis.Values[static_cast<size_t>(hz)];
      if (it == expected.end()) {
        ASSERT_EQ(value, 0) << analysis.Bits << " at " << hz;
      } else {
        ASSERT_NEAR(value, it->second, 1e-9) << analysis.Bits << " at " << hz;
      }
    }
  }
}

// Splits text in which each line ends with CR LF, dropping the line ends. Text after the last CR
// LF replaces the whole result by one marker line, so the callers' size checks fail. An empty text
// gives no lines.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return {"(last line without CR LF)"};
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(AnalysisFiles, HaveTheLoadersLineFormats) {
  const CandidateAnalysis analysis = AnalyseCandidate("0111");
  for (char separator : {'.', ','}) {
    const std::vector<std::string> peakLines = CrLfLines(FormatPeakFile(analysis, separator));
    // Two lines come before the peaks. The first is the bit text; the second is only counted here,
    // not read.
    ASSERT_EQ(peakLines.size(), 2 + analysis.Peaks.size());
    EXPECT_EQ(peakLines[0], "0111");
    for (size_t k = 0; k < analysis.Peaks.size(); ++k) {
      const std::string& line = peakLines[2 + k];
      const size_t semicolon = line.find(';');
      ASSERT_NE(semicolon, std::string::npos) << line;
      EXPECT_EQ(line.substr(0, semicolon), std::to_string(analysis.Peaks[k].Freq));
      const std::string amp = line.substr(semicolon + 1);
      EXPECT_EQ(amp.find(separator == '.' ? ',' : '.'), std::string::npos) << amp;
      // Compared exactly, so the text needs enough digits to give back the same double.
      EXPECT_EQ(ReadAnalysisNumber(amp), analysis.Peaks[k].Amp) << amp;
    }
    const std::vector<std::string> spectrumLines =
        CrLfLines(FormatSpectrumFile(analysis, separator));
    ASSERT_EQ(spectrumLines.size(), 2u + kSpectrumSize);
    EXPECT_EQ(spectrumLines[0], "0111");
    for (int v = 0; v < kSpectrumSize; ++v)
      ASSERT_EQ(ReadAnalysisNumber(spectrumLines[2 + static_cast<size_t>(v)]),
                analysis.Values[static_cast<size_t>(v)]);
  }
}

// Entries are numbered from 1. A failed ASSERT leaves only this function, so the calling test goes
// on. PeakCount is compared first because it bounds the loop over both peak lists.
void ExpectSameTables(const AnalysisDatabase& got, const AnalysisDatabase& expected) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const AnalysisRec& a = got.Analysis(entry);
    const AnalysisRec& b = expected.Analysis(entry);
    ASSERT_EQ(a.Bits, b.Bits) << entry;
    ASSERT_EQ(a.PeakCount, b.PeakCount) << entry;
    for (int k = 0; k < a.PeakCount; ++k) {
      ASSERT_EQ(a.Peaks[static_cast<size_t>(k)].Freq, b.Peaks[static_cast<size_t>(k)].Freq);
      ASSERT_EQ(a.Peaks[static_cast<size_t>(k)].Amp, b.Peaks[static_cast<size_t>(k)].Amp);
    }
    ASSERT_EQ(got.FftBitsOf(entry), expected.FftBitsOf(entry)) << entry;
    ASSERT_TRUE(got.SpectrumOf(entry) == expected.SpectrumOf(entry)) << entry;
  }
}

TEST(AnalysisFiles, WrittenDatabaseLoadsBackExactlyWithEitherSeparator) {
  TempDir dir;
  const std::vector<CandidateAnalysis> all = AnalyseAllCandidates();
  // Filled straight from memory, so the reference does not depend on the files being tested.
  AnalysisDatabase expected;
  FillAnalysisDatabase(expected, all);

  WriteAnalysisDatabase("missing/db");  // the directories are created
  AnalysisDatabase loaded;
  LoadAnalysisDatabase(loaded, "missing/db");
  ExpectSameTables(loaded, expected);
  LoadAnalysisDatabase(loaded, "missing/db");  // a second load changes nothing
  ExpectSameTables(loaded, expected);

  // WriteAnalysisDatabase takes no separator, so the comma files are put together here, in
  // directories made beforehand.
  std::filesystem::create_directories("comma/freqs");
  std::filesystem::create_directories("comma/fft");
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const CandidateAnalysis& analysis = all[static_cast<size_t>(entry - 1)];
    testing::WriteBytes(PeakFilePath("comma", entry), FormatPeakFile(analysis, ','));
    testing::WriteBytes(SpectrumFilePath("comma", entry), FormatSpectrumFile(analysis, ','));
  }
  AnalysisDatabase fromComma;
  LoadAnalysisDatabase(fromComma, "comma");
  ExpectSameTables(fromComma, expected);
}

TEST(AnalysisFiles, DirectoryBlockedByAFileFailsWithTheIoMessage) {
  TempDir dir;
  testing::WriteBytes("taken", std::string("a file, not a directory"));
  EXPECT_TRUE(
      testing::RaisesMessage<InOutError>([] { WriteAnalysisDatabase("taken"); }, "File not found"));
  // The failed write must leave the blocking file as it was.
  EXPECT_EQ(testing::ReadText("taken"), "a file, not a directory");
}

TEST(LoopHarmonicsInBand, AgreeWithEveryCandidateOfTheDatabase) {
  for (const CandidateAnalysis& analysis : AnalyseAllCandidates()) {
    std::map<int, double> peaks;
    for (const PeakRec& peak : analysis.Peaks) peaks[peak.Freq] = peak.Amp;
    std::map<int, double> lines;
    for (const LoopHarmonic& harmonic : LoopHarmonicsInBand(analysis.Bits, 1023)) {
      // Cancelled harmonics are in the returned list too, while Peaks leaves them out.
      if (harmonic.amp < kCancelledBound) continue;
      lines[static_cast<int>(RoundedHarmonicHz(harmonic.number, analysis.LoopSamples))] =
          harmonic.amp;
    }
    ASSERT_EQ(lines.size(), peaks.size()) << analysis.Bits;
    for (const auto& [hz, amp] : peaks) {
      ASSERT_TRUE(lines.count(hz)) << analysis.Bits << " at " << hz;
      ASSERT_NEAR(lines[hz], amp, 1e-9) << analysis.Bits << " at " << hz;
    }

    const auto pitch = PitchOfLoop(analysis.Bits, 0);
    if (!pitch) continue;  // "0" and "1"
    ASSERT_TRUE(pitch->strongest) << analysis.Bits;
    // Peaks[0] is the strongest peak, so both ways of finding the strongest harmonic must agree on
    // its rounded frequency.
    EXPECT_EQ(RoundedHarmonicHz(pitch->strongest->number, analysis.LoopSamples),
              analysis.Peaks[0].Freq)
        << analysis.Bits;
  }
}

}  // namespace
}  // namespace tonvar
