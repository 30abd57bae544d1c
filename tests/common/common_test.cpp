#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

#include "common/errors.h"
#include "common/file_access.h"
#include "common/output_file.h"
#include "common/text_convert.h"
#include "common/text_lines.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::ReadText;
using testing::TempDir;

TEST(StrToInt, AcceptsBlanksSignAndDigitsOnly) {
  struct Case {
    const char* text;
    int32_t value;
  };
  for (Case c : {Case{"0", 0},
                 {"5", 5},
                 {"-1", -1},
                 {"+12", 12},
                 {"  42", 42},
                 {"00007", 7},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1}})
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesOtherTextsWithTheirQuotedText) {
  for (const char* text : {"", " ", "-", "2,3", "12 ", "1a", "0x10", "2147483648", "1.5"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(StrToFloat, ReadsEitherDecimalSeparator) {
  struct Case {
    const char* text;
    long double value;
  };
  for (Case c : {Case{"1.7", 1.7L},
                 {"1,7", 1.7L},
                 {" -0,25 ", -0.25L},
                 {"440", 440.0L},
                 {"1e3", 1000.0L},
                 {"2.5E-1", 0.25L},
                 {".5", 0.5L}})
    EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
}

TEST(StrToFloat, FollowsTheLocalDecimalPointWhenParsing) {
  // A comma locale must not turn "1.5" into 1 through strtold's locale rules.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no comma locale installed";
  EXPECT_EQ(StrToFloat("1.5"), 1.5L);
  EXPECT_EQ(StrToFloat("1,5"), 1.5L);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StrToFloat, RefusesNonNumbers) {
  for (const char* text : {"", "7;9", "1,7,1", "e5", "1e", "abc", "0x1p3", "nan", "1 2"}) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

TEST(TextLines, EndsLinesAtCarriageReturnAndSkipsOneLineFeed) {
  TextLines lines("a\r\nb\rc\nd\r\n\r\ne");
  std::vector<std::string> got;
  while (!lines.AtEnd()) got.emplace_back(lines.Next());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c\nd", "", "e"}));
  EXPECT_EQ(lines.Next(), "");
}

TEST(InOutErrors, MapTheOperatingSystemsErrorsOntoUserMessages) {
  EXPECT_STREQ(InOutErrorFromErrno(ENOENT).what(), "File not found");
  EXPECT_STREQ(InOutErrorFromErrno(EACCES).what(), "File access denied");
  EXPECT_STREQ(InOutErrorFromErrno(EISDIR).what(), "File access denied");
  EXPECT_STREQ(InOutErrorFromErrno(ENOSPC).what(), "Disk full");
  EXPECT_STREQ(ReadBeyondEndOfFile().what(), "Read beyond end of file");
  EXPECT_EQ(std::string(InOutErrorFromErrno(EIO).what()), "I/O error " + std::to_string(EIO));
}

TEST(ErrorDetail, NamesTheOuterStepFirstAndTheHintsLast) {
  RangeError error;
  EXPECT_EQ(error.detail(), "");
  error.AddHint("Try this.");
  error.AddContext("Line 3.");
  error.AddHint("Or that.");
  try {
    InContext("Reading \"x\".", [&] { throw error; });
  } catch (const RangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
    EXPECT_EQ(e.detail(), "Reading \"x\". Line 3. Try this. Or that.");
  }
  TempDir dir;
  EXPECT_EQ(FileAndFolder("sub/f.txt"), "\"f.txt\" in the folder " + (dir.path() / "sub").string());
}

TEST(OutputFile, AbandonKeepsEverythingAppended) {
  TempDir dir;
  OutputFile file;
  file.Create("out");
  std::string text(300000, 'x');
  file.Append(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const uint8_t tail[] = {'y', 'z'};
  file.Append(tail);
  file.Abandon();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadText("out"), text + "yz");
}

TEST(OutputFile, CreateFailsWithTheUsersMessage) {
  TempDir dir;
  std::filesystem::create_directory("taken");
  OutputFile file;
  EXPECT_THROW(
      {
        try {
          file.Create("taken");
        } catch (const InOutError& e) {
          EXPECT_STREQ(e.what(), "File access denied");
          throw;
        }
      },
      InOutError);
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  testing::WriteBytes("bank", std::string("old contents"));
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("bank", data);
  EXPECT_EQ(ReadText("bank"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(WriteFileAtomically, AFailureLeavesTheOldFileWhole) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  const uint8_t data[] = {'n', 'e', 'w'};
  EXPECT_THROW(WriteFileAtomically("folder", data), InOutError);
  EXPECT_THROW(WriteFileAtomically("missing/file", data), InOutError);
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(ReadFileBytes, ReportsMissingFiles) {
  TempDir dir;
  try {
    ReadFileBytes("nothing");
    ADD_FAILURE();
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
}

}  // namespace
}  // namespace tonvar
