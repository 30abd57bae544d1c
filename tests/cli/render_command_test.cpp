#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"
#include "tracker/song/module_file.h"
#include "tracker/song/sample_bank.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

void WriteBankAndModule(std::vector<int> order) {
  SampleBank bank;
  for (int i = 0; i < kSampleCount; ++i) SetSample(bank, i, i % 2 ? "10" : "0", 0);
  SaveSamples(bank);
  SongData song;
  for (int row = 0; row < kRowsPerPattern; ++row) song.patterns.Cell(1, 0, row) = 3;
  song.orderList = std::move(order);
  SaveModule(song, "song.tnv");
}

TEST(TonvarRender, WritesThePreviewByDefaultAndTheBinaryOnRequest) {
  TempDir dir;
  WriteBankAndModule({0, 1});
  Outcome run = Tonvar({"render", "song.tnv"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const auto previewSize = std::filesystem::file_size("Kobsnd.wav");
  EXPECT_EQ(previewSize, 44u + 2322u * 42u + 1521u / 2 * 42u + (1521u - 1521u / 2) * 82u);

  run = Tonvar({"render", "song.tnv", "--wav", "a.wav", "--bin", "a.bin", "--from", "1"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(std::filesystem::file_size("a.wav"), 44u + 760u * 42u + 761u * 82u);
  EXPECT_EQ(std::filesystem::file_size("a.bin"), 1521u / 8 + 1);

  run = Tonvar({"render", "song.tnv", "--pattern", "1", "--bin", "p.bin", "-v"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testing::ReadBytes("p.bin"), testing::ReadBytes("a.bin"));
  EXPECT_NE(run.err.find("p.bin"), std::string::npos);
}

TEST(TonvarRender, AnEmptyOrderListWritesNothing) {
  TempDir dir;
  WriteBankAndModule({});
  EXPECT_EQ(Tonvar({"render", "song.tnv"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
}

TEST(TonvarRender, FailuresPrintTheMessageFirstAndExitOne) {
  TempDir dir;
  WriteBankAndModule({0, 120});
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  for (const Case& c : {Case{{"render", "song.tnv"}, "Range check error"},
                        {{"render", "absent.tnv"}, "File not found"},
                        {{"render", "song.tnv", "--samples", "nobank"}, "File not found"},
                        {{"audition", "48"}, "Range check error"},
                        {{"audition", "3", "--tempo", "101"}, "Range check error"}}) {
    Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine) << c.args[1];
  }
  // The pattern before the bad entry stays in the preview.
  EXPECT_EQ(std::filesystem::file_size("Kobsnd.wav"), 44u + 2322u * 42u);
}

TEST(TonvarRender, UsageErrorsExitTwo) {
  TempDir dir;
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"render"},
                                               {"render", "a", "b"},
                                               {"render", "a", "--from"},
                                               {"render", "a", "--from", "x"},
                                               {"render", "a", "--bogus"},
                                               {"fly"},
                                               {"render", "a", "--from", "1", "--pattern", "2"}}) {
    Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

TEST(TonvarAudition, RendersTheSampleAloneAtTheGivenTempo) {
  TempDir dir;
  WriteBankAndModule({});
  Outcome run = Tonvar({"audition", "0", "--wav", "zero.wav", "--tempo", "100"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(std::filesystem::file_size("zero.wav"), 44u + 11606u * 42u);
  run = Tonvar({"audition", "1"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(std::filesystem::file_size("Kobsnd.wav"), 44u + 760u * 42u + 761u * 82u);
}

}  // namespace
}  // namespace tonvar
