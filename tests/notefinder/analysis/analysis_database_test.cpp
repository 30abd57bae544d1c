// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/analysis_database.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

#include "common/text_convert.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// The path is relative to the current folder, so a TempDir must be alive in the calling test; the
// folder is created on demand and may already exist.
void WritePeakFile(int entry, const std::string& text) {
  std::filesystem::create_directories(kPeakDirName);
  WriteBytes(PeakFilePath(".", entry), text);
}

void WriteSpectrumFile(int entry, const std::string& text) {
  std::filesystem::create_directories(kSpectrumDirName);
  WriteBytes(SpectrumFilePath(".", entry), text);
}

// A spectrum file whose value v is v + 0.5, written with a comma.
std::string SpectrumText(const std::string& bits, int values = kSpectrumSize) {
  std::string text = bits + "\r\nignored\r\n";
  // Value 3 is written as "3,5" and must load as 3.5, so a value stored at the wrong index shows.
  // A smaller count makes a file that ends early, but on a whole line.
  for (int v = 0; v < values; ++v) text += std::to_string(v) + ",5\r\n";
  return text;
}

// The single peak has the frequency 100 + entry, 117 for entry 17, which tells whose file was
// loaded. Both files get the same first line.
void WriteEntry(int entry, const std::string& bits) {
  WritePeakFile(entry, bits + "\r\nignored\r\n" + std::to_string(100 + entry) + ";1\r\n");
  WriteSpectrumFile(entry, SpectrumText(bits));
}

// Every field holds a value that no fixture file writes, so leftovers show.
void FillWithOldValues(AnalysisDatabase& db) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    AnalysisRec& rec = db.Analysis(entry);
    rec.PeakCount = 7;
    rec.Bits = "old";
    // The loader refuses a negative frequency, so a -1 found later can only be this filler.
    rec.Peaks.fill(PeakRec{-1, -1});
    db.FftBitsOf(entry) = "old";
    db.SpectrumOf(entry).fill(-1);
  }
}

// The database belongs to the caller, who can then check what a failed load had already stored.
// Only Error is turned into text; another exception fails the test.
std::string LoadError(AnalysisDatabase& db) {
  try {
    LoadAnalysisDatabase(db, ".");
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(AnalysisLoader, ReadsBothFilesOfAnEntryWithTheirLineRules) {
  TempDir dir;
  // A lone LF stays inside a line; blanks around a number are tolerated; either separator.
  WritePeakFile(1, "01\n10\r\nsecond line\r\n440;0,25\r\n3;1.5e2\r\n 7; 2 \r");
  // The first value has a comma and a sign, the others equal their index, and the line added after
  // the last one must be ignored.
  std::string spectrum = "0110\r\nignored\r\n-0,5\r\n";
  for (int v = 1; v < kSpectrumSize; ++v) spectrum += std::to_string(v) + "\r\n";
  WriteSpectrumFile(1, spectrum + "not read\r\n");
  AnalysisDatabase db;
  FillWithOldValues(db);

  // Entries load in order, so this error for entry 2 means that entry 1 was read to its end and
  // can be checked below.
  EXPECT_EQ(LoadError(db), "File not found");  // entry 2 has no files

  const AnalysisRec& rec = db.Analysis(1);
  EXPECT_EQ(rec.Bits, "01\n10");
  ASSERT_EQ(rec.PeakCount, 3);
  EXPECT_EQ(rec.Peaks[0].Freq, 440);
  EXPECT_EQ(rec.Peaks[0].Amp, 0.25);
  EXPECT_EQ(rec.Peaks[1].Freq, 3);
  EXPECT_EQ(rec.Peaks[1].Amp, 150);
  // The third peak's line ends in a lone CR at the end of the file, and that is enough to complete
  // it. Without the CR it would be refused as cut short.
  EXPECT_EQ(rec.Peaks[2].Freq, 7);
  EXPECT_EQ(rec.Peaks[2].Amp, 2);
  EXPECT_EQ(db.FftBitsOf(1), "0110");
  EXPECT_EQ(db.SpectrumOf(1)[0], -0.5);
  EXPECT_EQ(db.SpectrumOf(1)[1023], 1023);
  EXPECT_EQ(db.Analysis(2).Bits, "old");
  EXPECT_EQ(db.Analysis(2).PeakCount, 7);
}

TEST(AnalysisLoader, CountsAtMost51PeakLines) {
  struct Case {
    int peakLines;
    int expectedCount;
  };
  // The cases are no peaks, one, exactly the limit, and nine lines past it, where the count must
  // stay 51.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{51, 51}, Case{60, 51}}) {
    TempDir dir;
    std::string text = "1\r\nignored\r\n";
    for (int k = 1; k <= c.peakLines; ++k) {
      // Lines after the 51st peak line are never read, so they may hold anything.
      text += k <= kMaxPeakLines ? std::to_string(k) + ";" + std::to_string(100 - k) + "\r\n"
                                 : "never read\r\n";
    }
    WritePeakFile(1, text);
    WriteSpectrumFile(1, SpectrumText("1"));
    AnalysisDatabase db;
    EXPECT_EQ(LoadError(db), "File not found") << c.peakLines;
    const AnalysisRec& rec = db.Analysis(1);
    EXPECT_EQ(rec.PeakCount, c.expectedCount) << c.peakLines;
    // With no peaks the index below would be -1. With 51 the last peak is 51 Hz with amplitude 49.
    if (c.expectedCount > 0) {
      EXPECT_EQ(rec.Peaks[c.expectedCount - 1].Freq, c.expectedCount);
      EXPECT_EQ(rec.Peaks[c.expectedCount - 1].Amp, 100 - c.expectedCount);
    }
  }
}

TEST(AnalysisLoader, StopsAtTheFirstBadNumberKeepingWhatWasStored) {
  struct Case {
    const char* peakFile;
    const char* message;
    int32_t firstFreq;  // peak 1 after the failure
  };
  // A line splits at its first separator, so "440;7;9" leaves "7;9" as the amplitude. The
  // frequency is stored before the amplitude is converted, which is why 440 remains when only the
  // amplitude is bad. With no separator the frequency text is empty and the old -1 stays.
  const Case cases[] = {
      {"1\r\nx\r\n440;7;9\r\n", "'7;9' is not a valid floating point value", 440},
      {"1\r\nx\r\n440\r\n", "'' is not a valid integer value", -1},
      {"1\r\nx\r\n4x0;1\r\n", "'4x0' is not a valid integer value", -1},
      {"1\r\nx\r\n440;1\r\n\r\n", "'' is not a valid integer value", 440},
      {"1\r\nx\r\n440;\r\n", "'' is not a valid floating point value", 440},
      {"1\r\nx\r\n440;1.2.3\r\n", "'1.2.3' is not a valid floating point value", 440},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WritePeakFile(1, c.peakFile);
    WriteSpectrumFile(1, SpectrumText("1"));
    AnalysisDatabase db;
    FillWithOldValues(db);
    EXPECT_EQ(LoadError(db), c.message) << c.peakFile;
    const AnalysisRec& rec = db.Analysis(1);
    EXPECT_EQ(rec.Bits, "1") << c.peakFile;
    EXPECT_EQ(rec.PeakCount, 7) << "a failed peak list keeps the old count: " << c.peakFile;
    EXPECT_EQ(rec.Peaks[0].Freq, c.firstFreq) << c.peakFile;
    // The spectrum file is valid, yet its first line was not stored: a bad peak file ends the load
    // before the spectrum's turn.
    EXPECT_EQ(db.FftBitsOf(1), "old") << c.peakFile;
  }
}

// Damage that a loader which reads on to the end would take for data: the file, its line and
// what is wrong are named, and the entry's peak count stays as it was.
TEST(AnalysisLoader, RefusesDamagedPeakFilesWithTheirLine) {
  struct Case {
    const char* name;
    std::string peakFile;
    const char* message;
    const char* where;  // the detail after the file and folder
  };
  const Case cases[] = {
      {"empty", "", "Read beyond end of file", ", line 1."},
      {"cut in line 2", "1\r\nx", "Read beyond end of file", ", line 2."},
      {"cut in a number", "1\r\nx\r\n851;4.25\r\n851;4", "Read beyond end of file", ", line 4."},
      {"overflowing amplitude", "1\r\nx\r\n851;1e999\r\n",
       "'1e999' is not a valid floating point value", ", line 3."},
      {"amplitude inf", "1\r\nx\r\n851;inf\r\n", "'inf' is not a valid floating point value",
       ", line 3."},
      {"negative frequency", "1\r\nx\r\n440;2\r\n-5;1\r\n", "Range check error",
       ", line 4. A peak's frequency is 0 Hz or more, not -5."},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WritePeakFile(1, c.peakFile);
    WriteSpectrumFile(1, SpectrumText("1"));
    AnalysisDatabase db;
    FillWithOldValues(db);
    try {
      LoadAnalysisDatabase(db, ".");
      // The expectations sit in the handler, so a load that succeeds would otherwise pass
      // unnoticed.
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
      // The load was given ".", but the message must spell out the full folder.
      EXPECT_EQ(e.detail(), "Reading the analysis file \"1\" in the folder " +
                                (dir.path() / kPeakDirName).string() + c.where)
          << c.name;
    }
    EXPECT_EQ(db.Analysis(1).PeakCount, 7) << c.name;
  }
  // A spectrum cut in its last value is refused as well.
  TempDir dir;
  WritePeakFile(1, "1\r\nx\r\n");
  const std::string spectrum = SpectrumText("1");
  // Dropping three characters removes the last digit and its CR LF, so the file stops just after
  // the comma.
  WriteSpectrumFile(1, spectrum.substr(0, spectrum.size() - 3));
  AnalysisDatabase db;
  EXPECT_EQ(LoadError(db), "Read beyond end of file");
}

TEST(AnalysisLoader, ShortOrBadSpectrumFailsAfterStoringTheValuesBeforeIt) {
  struct Case {
    std::string spectrumFile;
    const char* message;
    int storedValues;
  };
  // These files end on a whole line, unlike a cut one: the missing value reads as an empty text
  // and fails as a number, not as an end of file.
  const Case cases[] = {
      {SpectrumText("1", 1023), "'' is not a valid floating point value", 1023},
      {SpectrumText("1", 10) + "1,2,3\r\n", "'1,2,3' is not a valid floating point value", 10},
      {"1\r\n", "'' is not a valid floating point value", 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WritePeakFile(1, "1\r\nx\r\n");
    WriteSpectrumFile(1, c.spectrumFile);
    AnalysisDatabase db;
    FillWithOldValues(db);
    EXPECT_EQ(LoadError(db), c.message);
    // The peak file has no peaks, so its count of 0 replaces the old 7 even though the spectrum
    // fails later.
    EXPECT_EQ(db.Analysis(1).PeakCount, 0);
    EXPECT_EQ(db.FftBitsOf(1), "1");
    const Spectrum& values = db.SpectrumOf(1);
    for (int v = 0; v < kSpectrumSize; ++v) {
      // With ten good values, index 9 must hold 9.5 and index 10 still the old -1.
      const double expected = v < c.storedValues ? v + 0.5 : -1;
      ASSERT_EQ(values[static_cast<size_t>(v)], expected) << "value " << v;
    }
  }
}

// The loader keeps the first line as it stands, so it need not hold bits here; "e17" names its
// entry.
std::string EntryBits(int entry) {
  std::string bits = "e";
  bits += std::to_string(entry);
  return bits;
}

TEST(AnalysisLoader, MissingSpectrumFileLeavesThatEntryHalfLoaded) {
  TempDir dir;
  for (int entry = 1; entry <= 17; ++entry) WriteEntry(entry, EntryBits(entry));
  std::filesystem::remove(SpectrumFilePath(".", 17));
  AnalysisDatabase db;
  FillWithOldValues(db);

  EXPECT_EQ(LoadError(db), "File not found");

  for (int entry = 1; entry <= 16; ++entry) {
    EXPECT_EQ(db.Analysis(entry).PeakCount, 1);
    EXPECT_EQ(db.FftBitsOf(entry), EntryBits(entry));
    EXPECT_EQ(db.SpectrumOf(entry)[3], 3.5);
  }
  // The peak file is read before the spectrum file, so entry 17 has its new peaks but the old
  // spectrum, and entry 18 is not touched.
  EXPECT_EQ(db.Analysis(17).Bits, "e17");
  EXPECT_EQ(db.Analysis(17).PeakCount, 1);
  EXPECT_EQ(db.Analysis(17).Peaks[0].Freq, 117);
  EXPECT_EQ(db.FftBitsOf(17), "old");
  EXPECT_EQ(db.SpectrumOf(17)[3], -1);
  EXPECT_EQ(db.Analysis(18).Bits, "old");
}

TEST(AnalysisLoader, DirectoryInPlaceOfAFileIsAnAccessError) {
  TempDir dir;
  // This makes a folder at the path of the file itself, which must be told apart from a missing
  // file.
  std::filesystem::create_directories(PeakFilePath(".", 1));
  AnalysisDatabase db;
  EXPECT_EQ(LoadError(db), "File access denied");
}

TEST(AnalysisLoader, ErrorsNameTheFileItsFolderTheLineAndHowToCreateADatabase) {
  TempDir dir;
  const std::string folder = dir.path().string();
  AnalysisDatabase db;
  // Each call loads again, so the detail describes the files as they are at that moment.
  auto detail = [&] {
    try {
      LoadAnalysisDatabase(db, ".");
    } catch (const Error& e) {
      return e.detail();
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(detail(), "Reading the analysis file \"1\" in the folder " + folder +
                          "/freqs. There is no analysis database in this folder: create it "
                          "with `tonvar analyze`.");
  WriteEntry(1, "10");
  WritePeakFile(2, "10\r\nignored\r\n100;1\r\n200;x\r\n");
  EXPECT_EQ(LoadError(db), "'x' is not a valid floating point value");
  EXPECT_EQ(detail(),
            "Reading the analysis file \"2\" in the folder " + folder + "/freqs, line 4.");
  WriteSpectrumFile(2, SpectrumText("10", 7));
  WritePeakFile(2, "10\r\nignored\r\n");
  EXPECT_EQ(detail(), "Reading the analysis file \"2\" in the folder " + folder + "/fft, line 10.");
}

TEST(AnalysisDatabaseTables, CheckTheEntryNumber) {
  AnalysisDatabase db;
  // Entries count from 1 to kEntryCount; the checks take both ends and the number just outside
  // each.
  EXPECT_NO_THROW(db.Analysis(1));
  EXPECT_NO_THROW(db.SpectrumOf(kEntryCount));
  EXPECT_THROW(db.Analysis(0), RangeError);
  EXPECT_THROW(db.FftBitsOf(kEntryCount + 1), RangeError);
}

// The loader's fast number reader must give what the general conversion gives, stored as a
// double, for every text: the same value or the same error, except that a value beyond a
// double's range is refused as "inf" is.
TEST(AnalysisNumber, AgreesWithTheGeneralConversion) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+1",
                                    "1.",
                                    ",5",
                                    "00012,500",
                                    "1e3",
                                    " 2",
                                    "2 ",
                                    "",
                                    "-",
                                    ".",
                                    "1.2.3",
                                    "1,2e-3",
                                    "7;9",
                                    "0x10",
                                    "inf",
                                    "nan",
                                    "1e",
                                    "12345678901234567890123",
                                    "0.1",
                                    "0,3",
                                    "2.675",
                                    "1e400",
                                    "-1e-400",
                                    "0.000000000000000000000000001",
                                    "1.0000000000000000000000000001",
                                    "9999999999999999999",
                                    "18446744073709551616"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937_64 random(4);
  std::uniform_int_distribution<int> digitCount(1, 22);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 20000; ++i) {
    std::string text = i % 3 == 0 ? "-" : "";
    // The remainder gives 0 to 7 digits before the separator and up to 22 follow, so some texts
    // start with the separator and some have more digits than a double can hold.
    const int intDigits = digitCount(random) % 8;
    const int fractionDigits = digitCount(random);
    for (int d = 0; d < intDigits; ++d) text += static_cast<char>('0' + digit(random));
    // Signs go by threes and separators by twos, so both signs meet both separators.
    text += i % 2 ? ',' : '.';
    for (int d = 0; d < fractionDigits; ++d) text += static_cast<char>('0' + digit(random));
    texts.push_back(text);
    // Doubles at 17 digits, the generator's form.
    const double value = std::ldexp(static_cast<double>(random() >> 11), -(i % 60));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    texts.push_back(buffer);
  }
  for (const std::string& text : texts) {
    std::string expected, got;
    try {
      const double value = static_cast<double>(StrToFloat(text));
      // Bit patterns are compared, not values, so a last-place rounding difference or a lost sign
      // of zero counts as a mismatch. A result that is not finite as a double must give the
      // invalid number message.
      expected = std::isfinite(value) ? std::to_string(std::bit_cast<uint64_t>(value))
                                      : NotAValidFloat(text).what();
    } catch (const Error& e) {
      expected = e.what();
    }
    try {
      got = std::to_string(std::bit_cast<uint64_t>(ReadAnalysisNumber(text)));
    } catch (const Error& e) {
      got = e.what();
    }
    ASSERT_EQ(got, expected) << "text '" << text << "'";
  }
}

}  // namespace
}  // namespace tonvar
