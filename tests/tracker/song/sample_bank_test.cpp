// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/song/sample_bank.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "common/working_folder.h"
#include "support/expect_error.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "tracker/song/module_file.h"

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
            "File not found / Reading the sample bank " + where + " " +
                LookedForHint("The sample bank \"samples\"", DefaultDataPlaces()));
  WriteBytes("samples", std::string("0\r\n1\r\n11,x\r\n"));
  EXPECT_EQ(detail([&] { LoadSamples(bank); }),
            "'x' is not a valid integer value / Reading the sample bank " + where +
                " Line 3 (sample 2).");
  std::filesystem::remove("samples");
  std::filesystem::create_directory("samples");
  EXPECT_EQ(detail([&] { SaveSamples(bank); }),
            "File access denied / Writing the sample bank " + where);
}

// 48 lines of the sample "0".
std::string ZeroBank() {
  std::string text;
  for (int i = 0; i < kSampleCount; ++i) text += "0\r\n";
  return text;
}

// The line of one sample is replaced in the file as it is on disk; every other byte stays,
// whatever the file's own form.
TEST(StoreSampleInFile, ChangesOnlyThatSampleOfTheFileOnDisk) {
  struct Case {
    const char* name;
    std::string before;
    int index;
    const char* data;
    int32_t loop;
    std::string after;
  };
  const Case cases[] = {
      {"a saved bank", ZeroBank(), 6, "1100", 1,
       "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1100,1\r\n" + ZeroBank().substr(21)},
      // Line 3 is the empty one between the two CRs; a lone LF stays inside line 2.
      {"other lines in other forms", "1 ,0\r\n0\n1\r\r10\r\n111\r\nmore than 48", 2, "10", 1,
       "1 ,0\r\n0\n1\r10\r10\r\n111\r\nmore than 48"},
      {"a short file", "0\r\n1", 4, "01", 0, "0\r\n1\r\n\r\n\r\n01,0\r\n"},
      {"the last line without its end", "0\r\n1", 1, "011", 2, "0\r\n011\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes("samples", c.before);
    const SampleBank stored = StoreSampleInFile("samples", c.index, SmpRec{c.data, c.loop});
    EXPECT_EQ(ReadText("samples"), c.after) << c.name;
    const SampleBank expected = BankFrom(c.after);
    for (int i = 0; i < kSampleCount; ++i) {
      EXPECT_EQ(stored[i].Data, expected[i].Data) << c.name << ", sample " << i;
      EXPECT_EQ(stored[i].Loop, expected[i].Loop) << c.name << ", sample " << i;
    }
  }
}

// Two windows on one bank, the second storing sample 6 and the first then sample 7 from its
// older copy: the file keeps both. A damaged bank or a text that would break the file's lines
// is refused, and the file stays as it was.
TEST(StoreSampleInFile, KeepsWhatOthersStoredAndRefusesDamage) {
  TempDir dir;
  WriteBytes("samples", ZeroBank());
  SampleBank first;
  LoadSamples(first);
  StoreSampleInFile("samples", 6, {"110", 0});
  first[7] = {"1110", 0};
  const SampleBank now = StoreSampleInFile("samples", 7, first[7]);
  EXPECT_EQ(now[6].Data, "110");
  SampleBank loaded;
  LoadSamples(loaded);
  EXPECT_EQ(loaded[6].Data, "110");
  EXPECT_EQ(loaded[7].Data, "1110");

  const std::string stored = ReadText("samples");
  EXPECT_TRUE(RaisesMessage<Error>(
      [] {
        StoreSampleInFile("samples", 3, {"1,0", 0});
      },
      "A sample cannot hold a comma or a line break: the samples file keeps one sample per "
      "line, with its loop behind a comma"));
  EXPECT_TRUE(RaisesMessage<RangeError>(
      [] {
        StoreSampleInFile("samples", 48, {"1", 0});
      },
      "Range check error"));
  EXPECT_EQ(ReadText("samples"), stored);
  WriteBytes("samples", std::string("0\r\n1,x\r\n"));
  EXPECT_TRUE(RaisesMessage<ConvertError>(
      [] {
        StoreSampleInFile("samples", 0, {"1", 0});
      },
      "'x' is not a valid integer value"));
  EXPECT_EQ(ReadText("samples"), "0\r\n1,x\r\n");
  std::filesystem::remove("samples");
  EXPECT_TRUE(RaisesMessage<InOutError>(
      [] {
        StoreSampleInFile("samples", 0, {"1", 0});
      },
      "File not found"));
  EXPECT_FALSE(std::filesystem::exists("samples"));
}

// The value stored in round k by one process: distinct from the round before.
SmpRec RoundValue(int k) {
  std::string bits;
  for (int v = k; v > 0; v /= 2) bits += v % 2 ? '1' : '0';
  return {bits + "0", 0};
}

// Two processes store their own sample, round after round, from the same start. Before each
// store a process checks that its sample still holds what it stored last: a store of the
// other process that read the file before that store and wrote after it would have put the
// old value back.
TEST(StoreSampleInFile, TwoProcessesStoringDifferentSamplesBothKeepTheirs) {
  TempDir dir;
  WriteBytes("samples", ZeroBank());
  constexpr int kRounds = 150;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    const int index = 6 + c;
    children[c] = ::fork();
    if (children[c] == 0) {
      char go;
      if (::read(start[0], &go, 1) != 1) std::_Exit(3);
      try {
        for (int k = 1; k <= kRounds; ++k) {
          SampleBank bank;
          LoadSamples(bank);
          const SmpRec last = RoundValue(k - 1);
          if (k > 1 && (bank[index].Data != last.Data || bank[index].Loop != last.Loop))
            std::_Exit(2);
          StoreSampleInFile("samples", index, RoundValue(k));
        }
      } catch (...) {
        std::_Exit(4);
      }
      std::_Exit(0);
    }
  }
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a process found its sample put back or failed: status " << status;
  }
  ::close(start[0]);
  ::close(start[1]);
  SampleBank bank;
  LoadSamples(bank);
  EXPECT_EQ(bank[6].Data, RoundValue(kRounds).Data);
  EXPECT_EQ(bank[7].Data, RoundValue(kRounds).Data);
  EXPECT_EQ(bank[5].Data, "0");
  EXPECT_EQ(bank[8].Data, "0");
}

// A save replaces its file by a new one: a FIFO or a device there is refused before anything
// is written, and stays what it was, as does what a link to it names.
TEST(SongFiles, SavesRefuseWhatIsNoRegularFile) {
  TempDir dir;
  ASSERT_TRUE(testing::MakeFifo("pipe"));
  std::filesystem::create_symlink("pipe", "pipe-link");
  std::vector<std::string> targets = {"pipe", "pipe-link"};
  if (testing::MakeNullDevice("null")) targets.push_back("null");
  const SampleBank bank = BankFrom(ZeroBank());
  SongData song;
  const struct {
    const char* name;
    std::function<void(const std::string&)> save;
  } savers[] = {{"module", [&](const std::string& path) { SaveModule(song, path); }},
                {"bank", [&](const std::string& path) { SaveSamples(bank, path); }},
                {"store", [&](const std::string& path) {
                   StoreSampleInFile(path, 1, {"1", 0});
                 }}};
  for (const auto& saver : savers) {
    for (const std::string& target : targets) {
      EXPECT_TRUE(RaisesMessage<InOutError>([&] { saver.save(target); },
                                            "'" + target + "' is not a regular file"))
          << saver.name << " into " << target;
    }
  }
  EXPECT_EQ(std::filesystem::status("pipe").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink("pipe-link"));
  if (targets.size() == 3) {
    EXPECT_EQ(std::filesystem::status("null").type(), std::filesystem::file_type::character);
  }
}

TEST(SampleBank, IndexesOutsideTheBankAreRangeErrors) {
  SampleBank bank;
  EXPECT_THROW(bank[48], RangeError);
  EXPECT_THROW(SetSample(bank, -1, "1", 0), RangeError);
}

}  // namespace
}  // namespace tonvar
