#include <gtest/gtest.h>
#include <sys/stat.h>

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

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(TonvarRender, RefusesAnOutputThatIsAnInputBeforeOpeningAnything) {
  TempDir dir;
  WriteBankAndModule({0});
  std::filesystem::create_hard_link("song.tnv", "second.tnv");
  std::filesystem::create_symlink("samples", "bank-link");
  const std::string module = testing::ReadText("song.tnv");
  const std::string bank = testing::ReadText("samples");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {
           Case{{"render", "song.tnv", "--wav", "song.tnv"},
                "Output 'song.tnv' is the same file as the input 'song.tnv'"},
           Case{{"render", "song.tnv", "--bin", "samples"},
                "Output 'samples' is the same file as the input 'samples'"},
           Case{{"render", "song.tnv", "--wav", "ok.wav", "--bin", "second.tnv"},
                "Output 'second.tnv' is the same file as the input 'song.tnv'"},
           Case{{"render", "second.tnv", "--pattern", "1", "--wav", "bank-link"},
                "Output 'bank-link' is the same file as the input 'samples'"},
           Case{{"audition", "3", "--wav", "bank-link"},
                "Output 'bank-link' is the same file as the input 'samples'"},
       }) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args.back();
    EXPECT_EQ(FirstLine(run.err), c.message);
  }
  // Compared as flags: a destroyed module or bank would flood the report.
  EXPECT_TRUE(testing::ReadText("song.tnv") == module) << "the module was overwritten";
  EXPECT_TRUE(testing::ReadText("samples") == bank) << "the bank was overwritten";
  EXPECT_FALSE(std::filesystem::exists("ok.wav"));
}

TEST(TonvarRender, ARefusedArgumentLeavesEarlierOutputsAsTheyWere) {
  TempDir dir;
  WriteBankAndModule({0, 1});
  testing::WriteBytes("Kobsnd.wav", std::string("earlier preview"));
  testing::WriteBytes("Kobtap.bin", std::string("earlier binary"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "song.tnv", "--pattern", "101"},
        {"render", "song.tnv", "--pattern", "-1", "--bin", "Kobtap.bin"},
        {"render", "song.tnv", "--from", "-1", "--wav", "Kobsnd.wav", "--bin", "Kobtap.bin"}}) {
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 1) << args[3];
    EXPECT_EQ(FirstLine(run.err), "Range check error");
  }
  EXPECT_TRUE(testing::ReadText("Kobsnd.wav") == "earlier preview") << "preview overwritten";
  EXPECT_TRUE(testing::ReadText("Kobtap.bin") == "earlier binary") << "binary overwritten";
}

TEST(TonvarRender, RefusesInputsWithoutEndAndOverlongModules) {
  TempDir dir;
  WriteBankAndModule({0});
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  testing::WriteBytes("long.tnv", testing::ReadText("song.tnv") + "x");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {
           Case{{"render", "/dev/zero"}, "'/dev/zero' is not a regular file"},
           Case{{"render", "song.tnv", "--samples", "/dev/zero"},
                "'/dev/zero' is not a regular file"},
           Case{{"render", "pipe"}, "'pipe' is not a regular file"},
           Case{{"audition", "1", "--samples", "pipe"}, "'pipe' is not a regular file"},
           Case{{"render", "long.tnv"}, "'long.tnv' is longer than 32825 bytes"},
       }) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 1) << c.args[1];
    EXPECT_EQ(FirstLine(run.err), c.message);
  }
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
}

TEST(TonvarRender, MessagesEscapeAndCutWhatTheyQuote) {
  TempDir dir;
  WriteBankAndModule({0});
  testing::WriteBytes("samples", std::string("0\r\n10,1\0\r\n", 10));
  Outcome run = Tonvar({"render", "song.tnv"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(FirstLine(run.err), "'1\\x00' is not a valid integer value");
  // The second line says where: the bank's line, whatever it holds.
  EXPECT_TRUE(run.err.ends_with(" Line 2 (sample 1).\n")) << run.err;

  const std::string huge(100000, '7');
  run = Tonvar({"render", "song.tnv", "--pattern", huge + "x"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(FirstLine(run.err),
            "tonvar: --pattern takes a whole number, not '" + huge.substr(0, 64) + "...'");
  run = Tonvar({"render", "song.tnv", "-\t" + huge});
  EXPECT_EQ(FirstLine(run.err), "tonvar: unknown option '-\\t" + huge.substr(0, 62) + "...'");
}

}  // namespace
}  // namespace tonvar
