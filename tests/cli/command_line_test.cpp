// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar's help, version and refusals, as a user sees them on stdout, stderr and the exit code.
#include <gtest/gtest.h>

#include <sstream>

#include "support/manual_text.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

// Runs tonvar with lists of arguments and compares its exit code, stdout and stderr with expected
// text. The command and option tables serve as the reference: the help, the manual page and the
// usage printed after a refusal have to agree with them, and the README has to agree with that
// usage. Small helpers split output into lines and build the option entries in the form that the
// help and the manual page share.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The newlines are dropped and a final one adds no empty line: "a\nb\n" gives two lines. Blank
// lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An option without a value yields its bare name, with no space behind it.
std::string OptionWithValue(const OptionSpec& option) {
  return std::string(option.name) + (option.value.empty() ? "" : " ") + std::string(option.value);
}

// A line of a help's option list: the option with its value, then its description.
bool ListsOption(const std::string& help, const OptionSpec& option) {
  // The space at the end keeps the entry from matching a longer option or value that begins with
  // the same letters.
  const std::string entry = "  " + OptionWithValue(option) + " ";
  for (const std::string& line : Lines(help)) {
    if (line.compare(0, entry.size(), entry) != 0) continue;
    // Skips the padding that aligns the descriptions. A line with the right option but another
    // description does not end the search.
    const size_t text = line.find_first_not_of(' ', entry.size());
    if (text != std::string::npos && line.substr(text) == option.description) return true;
  }
  return false;
}

// The usage lines that tonvar prints after a refusal.
std::vector<std::string> PrintedUsage() {
  std::vector<std::string> usage;
  // Running without arguments is itself a refusal, so stderr holds the usage. Its lines are
  // indented by two spaces, which are cut off to leave text starting with "tonvar".
  for (const std::string& line : Lines(Tonvar({}).err))
    if (line.compare(0, 9, "  tonvar ") == 0) usage.push_back(line.substr(2));
  return usage;
}

TEST(TonvarHelp, EveryWayOfAskingPrintsOnStdoutAndExitsZero) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shows;
  };
  const std::vector<Case> cases = {
      {{"--help"}, {"tonvar render MODULE", "tonvar make-bank", "help COMMAND", "Exit codes"}},
      {{"-h"}, {"tonvar audition S"}},
      {{"help"}, {"tonvar list --all"}},
      {{"help", "render"}, {"tonvar render MODULE --pattern P", "--from N", "--samples PATH"}},
      {{"render", "--help"}, {"tonvar render MODULE [--from N]", "--bin PATH", "-v"}},
      {{"audition", "-h"}, {"tonvar audition S", "--tempo T"}},
      {{"analyze", "--help"}, {"--out DIR", "freqs/"}},
      {{"find", "--help"}, {"--notes LIST", "--max-peaks M", "--filter F"}},
      {{"help", "list"}, {"tonvar list BASE", "--all"}},
      {{"make-bank", "--help"}, {"--out PATH", "bank file"}},
      // Help wins over whatever else the line holds.
      {{"render", "a", "b", "--bogus", "--help"}, {"tonvar render MODULE"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.code, 0) << label;
    EXPECT_EQ(run.err, "") << label;
    // Each text only has to occur somewhere in stdout, so the rest of the help can be reworded
    // freely.
    for (const std::string& text : c.shows)
      EXPECT_NE(run.out.find(text), std::string::npos) << label << " lacks " << text;
  }
  // Asking for help renders nothing.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TonvarHelp, EveryCommandAndOptionOfTheTablesIsInTheHelpAndTheManualPage) {
  const std::string overview = Tonvar({"--help"}).out;
  const std::string manual = testing::ManualAsText(TONVAR_BINARY_DIR "/data/tonvar.1");
  const std::vector<std::string> usage = PrintedUsage();
  for (const cli::Command& command : cli::TonvarCommands()) {
    const CommandSpec& spec = command.spec;
    const std::string name(spec.name);
    // The word after the program's name: "tonvar render" gives "render". A name without a space
    // stays whole, because npos + 1 wraps to 0.
    const std::string word = name.substr(name.find(' ') + 1);
    const std::string help = Tonvar({"help", word}).out;
    EXPECT_NE(overview.find("\n  " + word + "\n      "), std::string::npos) << word;
    size_t lines = 0;
    for (const std::string& line : usage) {
      // The space after the name keeps a command from claiming the usage of another whose name
      // merely begins the same.
      if (line.compare(0, name.size() + 1, name + " ") != 0) continue;
      ++lines;
      EXPECT_NE(overview.find("\n  " + line + "\n"), std::string::npos) << line;
      EXPECT_NE(help.find(line + "\n"), std::string::npos) << line;
      EXPECT_NE(manual.find("\n" + line + "\n"), std::string::npos) << line;
    }
    // Without this count a command missing from the printed usage would pass, since the loop above
    // would have nothing to check.
    EXPECT_EQ(lines, spec.synopses.size()) << name;

    // Searching only the command's own section keeps an option from being found under another
    // command that has one of the same name.
    const std::string section = testing::ManualSection(manual, ".SS " + name);
    EXPECT_NE(section.find(spec.summary), std::string::npos) << name << " in\n" << manual;
    for (const OptionSpec& option : spec.options) {
      EXPECT_TRUE(ListsOption(help, option)) << name << " " << option.name << " in\n" << help;
      // In the page's source .TP starts an entry, the next line is its tag and the one after it
      // the description, so all three have to follow each other directly.
      EXPECT_NE(section.find(".TP\n" + OptionWithValue(option) + "\n" +
                             std::string(option.description) + "\n"),
                std::string::npos)
          << name << " " << option.name << " in\n"
          << section;
    }
  }
  const std::string options = testing::ManualSection(manual, ".SH OPTIONS");
  // Help is compared with literal text here, while the program's other general options come from
  // its table below.
  EXPECT_NE(options.find(".TP\n-h, --help\nprint this help and exit\n"), std::string::npos)
      << options;
  for (const OptionSpec& option : cli::TonvarProgram().options) {
    EXPECT_NE(overview.find(std::string(option.name)), std::string::npos) << option.name;
    EXPECT_NE(options.find(".TP\n" + OptionWithValue(option) + "\n" +
                           std::string(option.description) + "\n"),
              std::string::npos)
        << option.name << " in\n"
        << options;
  }
}

TEST(TonvarHelp, TheReadmeListsTheUsageThatTonvarPrints) {
  // If the README cannot be opened, the list stays empty and the comparison with the printed usage
  // fails.
  std::ifstream in(TONVAR_SOURCE_DIR "/README.md");
  std::vector<std::string> listed;
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 11, "    tonvar ") == 0) listed.push_back(line.substr(4));
  // Comparing whole lists also checks the order and catches lines that the README has too many.
  EXPECT_EQ(listed, PrintedUsage());
}

TEST(TonvarHelp, VersionIsOneLineOnStdout) {
  const Outcome run = Tonvar({"--version"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, std::string("tonvar ") + TONVAR_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(TonvarCommandLine, RefusalsKeepTheirMessagesAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  // The folder holds no module, bank or database. The expected messages are about the arguments,
  // so these refusals must come before any such file is needed.
  const std::vector<Case> cases = {
      {{}, "tonvar: no command given"},
      {{"fly"}, "tonvar: unknown command 'fly'"},
      {{"help", "fly"}, "tonvar: unknown command 'fly'"},
      {{"help", "render", "list"}, "tonvar: help takes one COMMAND"},
      {{"--version", "render"}, "tonvar: unknown command '--version'"},
      {{"render", "a", "--from"}, "tonvar: --from needs a value"},
      {{"render", "a", "--from", "x"}, "tonvar: --from takes a whole number, not 'x'"},
      {{"render", "a", "--wav", "x.wav", "--wav", "y.wav"}, "tonvar: --wav is given twice"},
      {{"render", "a", "--bogus"}, "tonvar: unknown option '--bogus'"},
      {{"render", "a", "-x"}, "tonvar: unknown option '-x'"},
      {{"render", "a", "--from", "1", "--pattern", "2"},
       "tonvar: --from and --pattern exclude each other"},
      {{"list", "--all", "--filter", "2"},
       "tonvar: list --all lists every sample; --max-peaks and --filter do not apply"},
      {{"find", "--notes", "H1"}, "tonvar: unknown note 'H1' (the notes are C1, C1#, ... B2)"},
      {{"audition", "x"}, "tonvar: S takes a whole number, not 'x'"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 2) << c.firstLine;
    EXPECT_EQ(FirstLine(run.err), c.firstLine);
    // The usage has to start right after the first line, with nothing in between.
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1, 7), "usage:\n") << c.firstLine;
    EXPECT_EQ(run.out, "") << c.firstLine;
  }
}

TEST(TonvarCommandLine, NegativeNumbersAreValuesNotOptions) {
  TempDir dir;
  std::string bank;
  // All 48 lines are present, so that the run gets past loading the bank to the check of the
  // sample number. Taken as an option, -1 would end with code 2 instead.
  for (int i = 0; i < 48; ++i) bank += "01\r\n";
  testing::WriteBytes("samples", bank);
  // Reaching the range check shows that -1 was taken as the sample number.
  const Outcome run = Tonvar({"audition", "-1"});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(FirstLine(run.err), "Range check error");
}

}  // namespace
}  // namespace tonvar
