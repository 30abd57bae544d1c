#include "tracker/song/sample_bank.h"

#include <gtest/gtest.h>

#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::RaisesMessage;
using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;

SampleBank BankFrom(const std::string& text) {
  SampleBank bank;
  ParseSamples(bank, text);
  return bank;
}

TEST(SampleBankFile, ReadsEachLineAsBitsAndLoop) {
  struct Case {
    const char* line;
    const char* data;
    int32_t loop;
  };
  const Case cases[] = {
      {"0", "0", 0},        {"1", "10", 1},
      {"110", "110", 2},    {"100", "100", 2},  // a '0' is appended only after a '1'
      {"1101", "11010", 4}, {"110,0", "110", 0},
      {"110,-1", "110", 2}, {"1,1234567", "1", 12345},
      {",5", "", 5},        {"110, 7", "110", 7},
      {"", "0", 0},  // an empty line is the zero sample
  };
  for (const Case& c : cases) {
    SampleBank bank = BankFrom(std::string(c.line) + "\r\n");
    EXPECT_EQ(bank[0].Data, c.data) << c.line;
    EXPECT_EQ(bank[0].Loop, c.loop) << c.line;
  }
}

TEST(SampleBankFile, MissingLinesBecomeZeroSamplesAndExtraLinesAreIgnored) {
  SampleBank bank = BankFrom("1\r\n");
  EXPECT_EQ(bank[1].Data, "0");
  EXPECT_EQ(bank[47].Loop, 0);

  std::string text;
  for (int i = 0; i < 50; ++i) text += std::to_string(i % 2) + "1\r\n";
  text += "this is no bank line,x\r\n";
  bank = BankFrom(text);
  EXPECT_EQ(bank[47].Data, "110");
}

TEST(SampleBankFile, ALoneLineFeedStaysInTheLine) {
  SampleBank bank = BankFrom("10\n01,1\r\n1");
  EXPECT_EQ(bank[0].Data, "10\n01");
  EXPECT_EQ(bank[0].Loop, 1);
  EXPECT_EQ(bank[1].Data, "10");
}

TEST(SampleBankFile, ABadLoopStopsTheLoadAndKeepsLaterEntries) {
  struct Case {
    const char* line;
    const char* message;
  };
  for (Case c : {Case{"110,", "'' is not a valid integer value"},
                 {"1,2,3", "'2,3' is not a valid integer value"},
                 {"1,x", "'x' is not a valid integer value"}}) {
    SampleBank bank;
    SetSample(bank, 2, "111", 1);
    EXPECT_TRUE(RaisesMessage<ConvertError>(
        [&] { ParseSamples(bank, std::string("01\r\n") + c.line + "\r\n1\r\n"); }, c.message))
        << c.line;
    EXPECT_EQ(bank[0].Data, "010");  // replaced before the failing line
    EXPECT_EQ(bank[2].Data, "111");  // not reached
  }
}

TEST(SampleBankFile, WritesLoopsOnlyWhereTheyDifferFromTheLastIndex) {
  SampleBank bank = BankFrom("");
  bank[0] = {"100", 2};
  bank[1] = {"110", 0};
  bank[2] = {"101", 2};
  bank[3] = {"", 0};
  bank[4] = {"1", -3};
  std::string text = FormatSamples(bank);
  EXPECT_EQ(text.substr(0, 27), "100\r\n110,0\r\n101\r\n,0\r\n1,-3\r\n");
  EXPECT_EQ(text.size(), 27 + 43 * 3u);
  EXPECT_EQ(text.substr(text.size() - 3), "0\r\n");

  SampleBank back = BankFrom(text);
  EXPECT_EQ(back[2].Data, "1010");  // a '1' ending without loop comes back with a '0'
  EXPECT_EQ(back[2].Loop, 3);
  EXPECT_EQ(back[1].Loop, 0);
}

TEST(SampleBankFile, LoadAndSaveUseTheFileAndReportItsErrors) {
  TempDir dir;
  SampleBank bank;
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { LoadSamples(bank); }, "File not found"));
  EXPECT_EQ(bank[0].Data, "");

  WriteBytes("samples", std::string("1100\r\n0\r\n"));
  LoadSamples(bank);
  bank[1] = {"01", 1};
  SaveSamples(bank);
  EXPECT_EQ(ReadText("samples").substr(0, 9), "1100\r\n01\r");

  std::filesystem::remove("samples");
  std::filesystem::create_directory("samples");
  EXPECT_THROW(SaveSamples(bank), InOutError);
}

// The message stays the system's; the detail names the file, its folder and the line.
TEST(SampleBankFile, ErrorsNameTheFileTheFolderAndTheLine) {
  TempDir dir;
  const std::string where = "\"samples\" in the folder " + dir.path().string() + ".";
  auto detail = [](auto operation) -> std::string {
    try {
      operation();
    } catch (const Error& e) {
      return e.what() + std::string(" / ") + e.detail();
    }
    return "(no error)";
  };
  SampleBank bank;
  EXPECT_EQ(detail([&] { LoadSamples(bank); }),
            "File not found / Reading the sample bank " + where +
                " The tracker reads its bank from the folder it works in; the shipped bank is "
                "data/samples in the project's folder.");
  WriteBytes("samples", std::string("0\r\n1\r\n11,x\r\n"));
  EXPECT_EQ(detail([&] { LoadSamples(bank); }),
            "'x' is not a valid integer value / Reading the sample bank " + where +
                " Line 3 (sample 2).");
  std::filesystem::remove("samples");
  std::filesystem::create_directory("samples");
  EXPECT_EQ(detail([&] { SaveSamples(bank); }),
            "File access denied / Writing the sample bank " + where);
}

TEST(SampleBank, IndexesOutsideTheBankAreRangeErrors) {
  SampleBank bank;
  EXPECT_THROW(bank[48], RangeError);
  EXPECT_THROW(SetSample(bank, -1, "1", 0), RangeError);
}

}  // namespace
}  // namespace tonvar
