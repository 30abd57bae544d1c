// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar as a Unix tool: "-" for standard input and output, "--" ending the options, a failed
// write to standard output said and exit code 1, and the completion written from the tables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/bash_completion_run.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"

namespace tonvar {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::ReadText;
using testing::ShellQuoted;
using testing::TempDir;
using testing::Tonvar;

const std::string kSource = TONVAR_SOURCE_DIR;
const std::string kDemo = kSource + "/examples/demo.tnv";
const std::string kBank = kSource + "/data/samples";
const std::string kDatabase = std::string(TONVAR_BINARY_DIR) + "/data/analysis";
const std::string kTonvar = std::string(TONVAR_BINARY_DIR) + "/src/cli/tonvar";

// Runs the built tonvar through the shell, so that its standard streams are real files.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TonvarStreams, EveryOutputNamedDashGoesToStandardOutputWithTheFilesBytes) {
  TempDir dir;
  struct Case {
    const char* option;
    const char* file;
  };
  for (const Case& c :
       {Case{"--wav", "demo.wav"}, Case{"--bin", "demo.bin"}, Case{"--tzx", "demo.tzx"},
        Case{"--tap", "demo.tap"}, Case{"--tape-wav", "tape.wav"}, Case{"--audio", "audio.wav"}}) {
    const Outcome toFile = Tonvar({"render", kDemo, "--samples", kBank, c.option, c.file});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const Outcome toOutput = Tonvar({"render", kDemo, "--samples", kBank, c.option, "-"});
    ASSERT_EQ(toOutput.code, 0) << toOutput.err;
    EXPECT_TRUE(toOutput.out == ReadText(c.file))
        << c.option << ": " << toOutput.out.size() << " bytes, the file " << fs::file_size(c.file);
    // Nothing named "-" is left behind.
    EXPECT_FALSE(fs::exists("-")) << c.option;
  }
  const Outcome twice = Tonvar({"render", kDemo, "--samples", kBank, "--wav", "-", "--bin", "-"});
  EXPECT_EQ(twice.code, 2);
  EXPECT_EQ(twice.err.substr(0, twice.err.find('\n')),
            "tonvar: only one output can go to standard output (-)");
}

TEST(TonvarStreams, ModuleFromStandardInputIntoAPipe) {
  TempDir dir;
  ASSERT_EQ(Shell(kTonvar + " render " + ShellQuoted(kDemo) + " --samples " + ShellQuoted(kBank) +
                  " --wav file.wav"),
            0);
  // Through a pipe, which cannot seek back to a WAV header: the sizes come first anyway.
  ASSERT_EQ(Shell(kTonvar + " render - --samples " + ShellQuoted(kBank) + " --wav - < " +
                  ShellQuoted(kDemo) + " | cat > piped.wav"),
            0);
  EXPECT_TRUE(ReadText("piped.wav") == ReadText("file.wav"))
      << fs::file_size("piped.wav") << " bytes piped, " << fs::file_size("file.wav") << " written";
  ASSERT_EQ(Shell(kTonvar + " render - --samples " + ShellQuoted(kBank) +
                  " --wav out.wav < /dev/null 2> err.txt"),
            1);
  EXPECT_EQ(ReadText("err.txt"),
            "Read beyond end of file\nLoading the module from standard input.\n");
}

TEST(TonvarStreams, AFailedWriteToStandardOutputIsSaidAndExitsOne) {
  TempDir dir;
  for (const std::string& args :
       {"bank --samples " + ShellQuoted(kBank), "list --all --db " + ShellQuoted(kDatabase),
        "find --notes C1 --db " + ShellQuoted(kDatabase), std::string("--help"),
        "render " + ShellQuoted(kDemo) + " --samples " + ShellQuoted(kBank) + " --wav -"}) {
    EXPECT_EQ(Shell(kTonvar + " " + args + " > /dev/full 2> err.txt"), 1) << args;
    const std::string err = ReadText("err.txt");
    EXPECT_EQ(err.substr(0, 10), "Disk full\n") << args << ": " << err;
    EXPECT_NE(err.find(" to standard output."), std::string::npos) << args << ": " << err;
  }
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// No run needs the temporary folder: a reader that goes away after 10 bytes leaves nothing
// there, and one that does not exist is no error.
TEST(TonvarStreams, NothingIsLeftInTheTemporaryFolder) {
  TempDir dir;
  fs::create_directory("tmp");
  const std::string render =
      kTonvar + " render " + ShellQuoted(kDemo) + " --samples " + ShellQuoted(kBank);
  for (const char* option : {"--wav", "--audio", "--tape-wav", "--bin"}) {
    EXPECT_EQ(Shell("TMPDIR=tmp " + render + " " + option + " - | head -c 10 > ten.bin"), 0);
    EXPECT_EQ(fs::file_size("ten.bin"), 10u) << option;
    EXPECT_EQ(Names("tmp"), std::set<std::string>{}) << option;
  }
  EXPECT_EQ(Names("."), (std::set<std::string>{"tmp", "ten.bin"}));
  for (const char* output : {"--audio song.wav", "--wav -", "--audio -"}) {
    EXPECT_EQ(Shell("TMPDIR=missing " + render + " " + output + " > out.bin 2> err.txt"), 0)
        << output << ": " << ReadText("err.txt");
  }
  EXPECT_TRUE(ReadText("out.bin") == ReadText("song.wav"));
}

TEST(TonvarCommandLine, DoubleDashEndsTheOptions) {
  TempDir dir;
  fs::copy_file(kDemo, "-song.tnv");
  fs::copy_file(kBank, "samples");
  const Outcome option = Tonvar({"render", "-song.tnv", "--wav", "out.wav"});
  EXPECT_EQ(option.code, 2);
  EXPECT_EQ(option.err.substr(0, option.err.find('\n')), "tonvar: unknown option '-song.tnv'");
  const Outcome operand = Tonvar({"render", "--wav", "out.wav", "--", "-song.tnv"});
  EXPECT_EQ(operand.code, 0) << operand.err;
  EXPECT_TRUE(fs::exists("out.wav"));
  // After "--" an option's name is a second MODULE.
  const Outcome late = Tonvar({"render", "-song.tnv", "--", "--wav", "x.wav"});
  EXPECT_EQ(late.code, 2);
}

TEST(TonvarCompletion, EveryCommandAndOptionOfTheTablesCompletes) {
  const fs::path script = std::string(TONVAR_BINARY_DIR) + "/data/completions/tonvar";
  const std::set<std::string> commands = testing::CompletionsOf(script, "_tonvar", {"tonvar", ""});
  EXPECT_TRUE(commands.count("--help") && commands.count("--version"));
  for (const cli::Command& command : cli::TonvarCommands()) {
    const std::string word(command.spec.name.substr(command.spec.name.find(' ') + 1));
    EXPECT_TRUE(commands.count(word)) << word;
    const std::set<std::string> options =
        testing::CompletionsOf(script, "_tonvar", {"tonvar", word, "-"});
    EXPECT_TRUE(options.count("--help")) << word;
    for (const OptionSpec& option : command.spec.options)
      EXPECT_TRUE(options.count(std::string(option.name))) << word << " " << option.name;
  }
}

}  // namespace
}  // namespace tonvar
