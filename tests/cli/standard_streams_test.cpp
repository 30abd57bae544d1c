// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar as a Unix tool: "-" for standard input and output, "--" ending the options, a failed
// write to standard output said and exit code 1, and the completion written from the tables.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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

// Checks what a run of tonvar does with its standard streams and command line by comparing exit
// codes, output bytes and the first lines of messages. Runs go through Tonvar(), which hands back
// the exit code and the text of both output streams, or through Shell(), which gives the exit code
// alone and leaves the streams to the redirections in the command. Tests that write files create a
// TempDir before the first run, because the bare names they use afterwards are resolved there.
// Exit code 1 stands for a run that failed or was refused, 2 for a command line that makes no
// sense. The last test asks the bash completion script for its words and holds them against the
// command tables.
const std::string kSource = TONVAR_SOURCE_DIR;
const std::string kDemo = kSource + "/examples/demo.tnv";
const std::string kBank = kSource + "/data/samples";
const std::string kDatabase = std::string(TONVAR_BINARY_DIR) + "/data/analysis";
const std::string kTonvar = std::string(TONVAR_BINARY_DIR) + "/src/cli/tonvar";

// Runs the built tonvar through the shell, so that its standard streams are real files.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // A shell ended by a signal, or one that could not be started, gives -1, which equals none of
  // the codes the tests expect.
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
    // Compared inside EXPECT_TRUE so that a mismatch reports two sizes instead of printing whole
    // binary files.
    EXPECT_TRUE(toOutput.out == ReadText(c.file))
        << c.option << ": " << toOutput.out.size() << " bytes, the file " << fs::file_size(c.file);
    // Nothing named "-" is left behind.
    EXPECT_FALSE(fs::exists("-")) << c.option;
  }
  // Two outputs on one stream would run into each other, so this is a usage error with code 2, not
  // a failed run with code 1.
  const Outcome twice = Tonvar({"render", kDemo, "--samples", kBank, "--wav", "-", "--bin", "-"});
  EXPECT_EQ(twice.code, 2);
  // Only the first line is compared; if there is no newline, find gives npos and substr takes the
  // whole text.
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
  // A pipeline's exit code is that of its last command, here cat, so a failed render would still
  // have given 0 above. This comparison is what catches it.
  EXPECT_TRUE(ReadText("piped.wav") == ReadText("file.wav"))
      << fs::file_size("piped.wav") << " bytes piped, " << fs::file_size("file.wav") << " written";
  // /dev/null stands for an empty module: reading hits the end at once, and the message names
  // standard input where a file's name would otherwise stand.
  ASSERT_EQ(Shell(kTonvar + " render - --samples " + ShellQuoted(kBank) +
                  " --wav out.wav < /dev/null 2> err.txt"),
            1);
  EXPECT_EQ(ReadText("err.txt"),
            "Read beyond end of file\nLoading the module from standard input.\n");
}

// import-midi reads the MIDI file from standard input and writes the module to standard
// output, with the bytes of a file; the report then goes to standard error.
TEST(TonvarStreams, ImportMidiTakesDashBothWays) {
  TempDir dir;
  const std::string midi = ShellQuoted(kSource + "/examples/melody.mid");
  const std::string bank = " --samples " + ShellQuoted(kBank);
  ASSERT_EQ(Shell(kTonvar + " import-midi " + midi + " --out file.tnv" + bank + " > report.txt"),
            0);
  // The 2> belongs to tonvar and not to cat, so the report stays out of the pipe that carries the
  // module.
  ASSERT_EQ(Shell(kTonvar + " import-midi - --out -" + bank + " < " + midi +
                  " 2> piped-report.txt | cat > piped.tnv"),
            0);
  EXPECT_TRUE(ReadText("piped.tnv") == ReadText("file.tnv"))
      << fs::file_size("piped.tnv") << " bytes piped, " << fs::file_size("file.tnv") << " written";
  // The two runs differ in the names of input and output, so the report has to read the same
  // wherever the module comes from and goes.
  EXPECT_EQ(ReadText("piped-report.txt"), ReadText("report.txt"));
  EXPECT_FALSE(fs::exists("-"));
  // A damaged file from standard input is called so.
  ASSERT_EQ(Shell(kTonvar + " import-midi - --out x.tnv" + bank + " < /dev/null 2> err.txt"), 1);
  // 17 is the length of the expected start, from the first quote through the comma.
  EXPECT_EQ(ReadText("err.txt").substr(0, 17), "'standard input',") << ReadText("err.txt");
  EXPECT_FALSE(fs::exists("x.tnv"));
}

// Standard input and output are compared with the inputs and outputs as the files the shell
// opened there, before anything is written: appending to an input is refused.
TEST(TonvarStreams, NoOutputLandsOnAnInputThroughTheShell) {
  TempDir dir;
  // The commands below append to these files, so they work on copies; a refusal that failed to
  // come would otherwise damage the source tree.
  fs::copy_file(kDemo, "c.tnv");
  fs::copy_file(kBank, "bank");
  fs::copy_file(kSource + "/examples/melody.mid", "tune.mid");
  // The refusal comes before the database is read: two of its files stand for it.
  fs::create_directories("db/freqs");
  fs::create_directories("db/fft");
  testing::WriteBytes("db/freqs/1", std::string("1\r\n"));
  testing::WriteBytes("db/fft/2", std::string("2\r\n"));
  // The bytes of every input before the first command; they are compared again after each one, so
  // damage shows at the command that did it.
  const std::map<std::string, std::string> before = {{"c.tnv", ReadText("c.tnv")},
                                                     {"bank", ReadText("bank")},
                                                     {"tune.mid", ReadText("tune.mid")},
                                                     {"db/freqs/1", ReadText("db/freqs/1")},
                                                     {"db/fft/2", ReadText("db/fft/2")}};
  struct Case {
    std::string command;
    std::string firstLine;
  };
  // Redirections onto an input use >> because the shell opens them before tonvar starts: a plain >
  // would empty the input before anything could be refused. The one plain > goes to out.bin, which
  // is no input.
  const Case cases[] = {
      {"render c.tnv --samples bank --bin - >> c.tnv",
       "Standard output is the same file as the input 'c.tnv'"},
      {"render - --samples bank --bin c.tnv < c.tnv",
       "Output 'c.tnv' is the same file as standard input"},
      {"render - --samples bank --wav - < c.tnv >> c.tnv",
       "Standard output is the same file as standard input"},
      {"render c.tnv --samples bank --wav - --bin /dev/stdout > out.bin",
       "Output '/dev/stdout' is the same file as standard output"},
      {"audition 3 --samples bank --wav - >> bank",
       "Standard output is the same file as the input 'bank'"},
      {"bank --samples bank >> bank", "Standard output is the same file as the input 'bank'"},
      {"import-midi tune.mid --samples bank --out x.tnv >> tune.mid",
       "Standard output is the same file as the input 'tune.mid'"},
      {"import-midi tune.mid --samples bank --out - >> bank",
       "Standard output is the same file as the input 'bank'"},
      {"import-midi - --samples bank --out c.tnv < c.tnv",
       "Output 'c.tnv' is the same file as standard input"},
      {"make-bank --db db --out - >> db/freqs/1",
       "Standard output lies in the analysis database 'db'"},
      {"list --all --db db >> db/fft/2", "Standard output lies in the analysis database 'db'"},
      {"find --notes C1 --db db >> db/fft/2", "Standard output lies in the analysis database 'db'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shell(kTonvar + " " + c.command + " 2> err.txt"), 1) << c.command;
    const std::string err = ReadText("err.txt");
    EXPECT_EQ(err.substr(0, err.find('\n')), c.firstLine) << c.command;
    for (const auto& [file, bytes] : before)
      EXPECT_TRUE(ReadText(file) == bytes) << c.command << ": " << file << " changed";
  }
  // The import that names x.tnv was refused over its standard output, so it must not have created
  // its other output either.
  EXPECT_FALSE(fs::exists("x.tnv"));
  // The shell created out.bin for the redirection; its size of 0 shows that the refused render
  // wrote nothing into it.
  EXPECT_EQ(fs::file_size("out.bin"), 0u);
}

// A stream or a device is no file to overwrite: a module read from a socket and rendered back
// into it, as a network service does; two outputs thrown away into /dev/null.
TEST(TonvarStreams, SocketsAndDevicesAreNoClash) {
  TempDir dir;
  // Both outputs end in the same /dev/null, yet this succeeds, unlike the two outputs that met in
  // the regular file out.bin in the test above.
  EXPECT_EQ(Shell(kTonvar + " render " + ShellQuoted(kDemo) + " --samples " + ShellQuoted(kBank) +
                  " --wav - --bin /dev/null > /dev/null 2> err.txt"),
            0)
      << ReadText("err.txt");

  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const pid_t child = ::fork();
  // The child gets one end of the pair as both standard input and standard output. The original
  // descriptors are closed once they are duplicated, so only 0 and 1 still hold that end.
  if (child == 0) {
    ::dup2(ends[1], 0);
    ::dup2(ends[1], 1);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execl(kTonvar.c_str(), "tonvar", "render", "-", "--samples", kBank.c_str(), "--bin", "-",
            static_cast<char*>(nullptr));
    // Reached only if execl fails. _Exit leaves without running the exit handlers or flushing the
    // buffers that the child copied from the test process.
    std::_Exit(127);
  }
  ::close(ends[1]);
  const std::string module = ReadText(kDemo);
  // The shutdown that follows ends only the sending direction: tonvar sees the end of its input,
  // while its output can still be read from the same socket.
  ASSERT_EQ(::write(ends[0], module.data(), module.size()), static_cast<ssize_t>(module.size()));
  ::shutdown(ends[0], SHUT_WR);
  std::string got;
  char buffer[4096];
  // Ends when read returns 0, after tonvar has exited. That needs the other end closed in this
  // process too, or the loop would wait forever.
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  ::close(ends[0]);
  // Waited for only after the output is drained: a child blocked on a full socket buffer would
  // never exit.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Outcome file = Tonvar({"render", kDemo, "--samples", kBank, "--bin", "-"});
  EXPECT_TRUE(got == file.out) << got.size() << " bytes from the socket, " << file.out.size();
}

TEST(TonvarStreams, AFailedWriteToStandardOutputIsSaidAndExitsOne) {
  TempDir dir;
  // The list needs elements of one type, hence the std::string around the bare literal. Writes to
  // /dev/full fail as on a full disk, so even the help text has to notice the failure.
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

// Bare names, not paths, of the entries directly in the folder; as a set, the result does not
// depend on the order the directory gives them in.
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
    // TMPDIR is set for tonvar alone. head leaves after 10 bytes and its exit code is the one
    // returned, so tonvar's own end at the broken pipe is not judged here.
    EXPECT_EQ(Shell("TMPDIR=tmp " + render + " " + option + " - | head -c 10 > ten.bin"), 0);
    EXPECT_EQ(fs::file_size("ten.bin"), 10u) << option;
    EXPECT_EQ(Names("tmp"), std::set<std::string>{}) << option;
  }
  // The working folder is checked as well, since a leftover could also land beside the outputs.
  EXPECT_EQ(Names("."), (std::set<std::string>{"tmp", "ten.bin"}));
  // The order matters: each run empties out.bin anew, so after the loop it holds the output of the
  // last one, --audio -, to be compared with the song.wav of the first.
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
  // Without "--" the leading dash makes the file's name an option, although a file of that name
  // exists.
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
  // The last word is the one being completed; an empty one asks for everything that may follow
  // tonvar.
  const std::set<std::string> commands = testing::CompletionsOf(script, "_tonvar", {"tonvar", ""});
  EXPECT_TRUE(commands.count("--help") && commands.count("--version"));
  // Goes from the tables to the script: a command or option added to a table but absent from the
  // completions fails here, while extra completions pass.
  for (const cli::Command& command : cli::TonvarCommands()) {
    // Drops everything up to the first space, so "tonvar render" gives "render". A name without a
    // space stays whole, because npos + 1 wraps to 0.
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
