// SPDX-License-Identifier: GPL-3.0-or-later
// The command tables: reading a line by them, and the usage, help and manual page written
// from them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/command_line.h"
#include "common/command_table.h"
#include "common/manual_page.h"

namespace tonvar {
namespace {

// Checks the command tables from both sides: CommandLine reads argument lists by kCopy, and
// UsageText, HelpText and ManualPage write their texts from it and from a few local tables. A
// CommandLine takes the table and the arguments when it is built and is questioned afterwards;
// unknown options are collected and become an error through RefuseUnknown. kCopy has one option
// with a value, --out, and two flags, and the hyphen in "file to-write" has to come out escaped in
// the manual page.
const CommandSpec kCopy = {
    .name = "prog copy",
    .summary = "Copies IN.",
    .synopses = {"IN [--out] [-v]", "--all [-v]"},
    .options = {{"--out", "PATH", "file to-write"}, {"-v", "", "say more"}, {"--all", "", "all"}},
};

TEST(CommandLine, ReadsWhatTheTableDeclares) {
  // An option that stands in neither values nor flags must read as absent.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> unknown;
  };
  const std::vector<Case> cases = {
      {{"in", "--out", "x", "-v"}, {"in"}, {{"--out", "x"}}, {"-v"}, {}},
      {{"--out=x", "in", "-v", "-v"}, {"in"}, {{"--out", "x"}}, {"-v"}, {}},
      // A negative number and a lone '-' are operands, not options.
      {{"-1", "-"}, {"-1", "-"}, {}, {}, {}},
      {{"a", "--bogus", "-x"}, {"a"}, {}, {}, {"--bogus", "-x"}},
      {{"--", "b"}, {"b"}, {}, {}, {}},
      // After "--" every word is an operand, an option's name and the help included.
      {{"-v", "in", "--", "-in", "--out", "x", "--", "--help"},
       {"in", "-in", "--out", "x", "--", "--help"},
       {},
       {"-v"},
       {}},
      {{}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    const CommandLine line(kCopy, c.args);
    EXPECT_FALSE(line.HelpAsked()) << label;
    EXPECT_EQ(line.Operands(), c.operands) << label;
    EXPECT_EQ(line.Unknown(), c.unknown) << label;
    // Walks the options of the table, not those of the case, so that an option reported without
    // being given fails too.
    for (const OptionSpec& option : kCopy.options) {
      const std::string name(option.name);
      auto value = c.values.find(name);
      // A flag that is given still has no value: for "-v" in the first case Has is true while
      // Value is nullopt.
      EXPECT_EQ(line.Value(name),
                value == c.values.end() ? std::nullopt : std::optional(value->second))
          << label << " " << name;
      EXPECT_EQ(line.Has(name), value != c.values.end() || c.flags.count(name) > 0)
          << label << " " << name;
    }
  }
}

TEST(CommandLine, HelpWinsOverEverythingElseOnTheLine) {
  // The last line also holds an unknown option and an --out directly before --help. Building the
  // CommandLine must not throw on it, or HelpAsked could not be reached.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"a", "b", "--bogus", "--out", "--help"}})
    EXPECT_TRUE(CommandLine(kCopy, args).HelpAsked()) << ::testing::PrintToString(args);
}

TEST(CommandLine, RefusalsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The third argument ends in a real newline, which the message must show as a backslash and an
  // n.
  const std::vector<Case> cases = {
      {{"--out"}, "--out needs a value"},
      {{"a", "--out", "x", "--out", "y"}, "--out is given twice"},
      {{"a", "--bogus\n"}, "unknown option '--bogus\\n'"},
  };
  for (const Case& c : cases) {
    try {
      // Building and RefuseUnknown share the try block, so the test holds whichever of the two
      // throws.
      CommandLine(kCopy, c.args).RefuseUnknown();
      ADD_FAILURE() << c.message << " was not refused";
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A command that asks for an option its table lacks is wrong whatever the user typed.
  const CommandLine line(kCopy, {"a"});
  EXPECT_THROW(line.Has("--in"), std::logic_error);
  EXPECT_THROW(line.Value("--verbose"), std::logic_error);
}

TEST(CommandLine, IntValueTakesWholeNumbersOnly) {
  // The word after --out is its value even when it starts with '-'. The default 5 stands in only
  // when the option is absent.
  EXPECT_EQ(CommandLine(kCopy, {"--out", "-12"}).IntValue("--out", 5), -12);
  EXPECT_EQ(CommandLine(kCopy, {}).IntValue("--out", 5), 5);
  try {
    // A fraction is neither cut to 1 nor replaced by the default.
    CommandLine(kCopy, {"--out", "1.5"}).IntValue("--out", 5);
    ADD_FAILURE() << "1.5 was taken";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--out takes a whole number, not '1.5'");
  }
}

TEST(CommandTable, UsageAndHelpGiveEachOptionItsValueFromTheTable) {
  // The synopsis says "[--out]" and the value name PATH comes from the table; -v has no value name
  // and stays as written.
  EXPECT_EQ(UsageText(kCopy),
            "usage:\n"
            "  prog copy IN [--out PATH] [-v]\n"
            "  prog copy --all [-v]\n");
  const CommandSpec one = {.name = "prog",
                           .summary = "Does one thing.\nWell.",
                           .synopses = {"[FILE] [-h|--help] [--version]"},
                           .options = {kVersionOption},
                           .operands = {{"FILE", "what to open"}}};
  // A single synopsis follows "usage:" on the same line, where the two of kCopy get an indented
  // line each. The help option is put ahead of the declared ones without being in the table.
  EXPECT_EQ(HelpText(one, "Footer.\n"),
            "Does one thing.\nWell.\n"
            "\n"
            "usage: prog [FILE] [-h|--help] [--version]\n"
            "\n"
            "Arguments:\n"
            "  FILE                        what to open\n"
            "\n"
            "Options:\n"
            "  -h,--help                   print this help and exit\n"
            "  --version                   print the version and exit\n"
            "\n"
            "Footer.\n");
  // The usage cannot name an option that the table lacks.
  CommandSpec drifted = kCopy;
  // "--output" begins with the declared "--out" and must still be refused: names match whole or
  // not at all.
  drifted.synopses = {"IN [--output]"};
  EXPECT_THROW(UsageText(drifted), std::logic_error);
}

TEST(ManualPage, FillsTheTemplateFromTheTables) {
  const CommandSpec program = {.name = "prog",
                               .summary = "Does it.",
                               .synopses = {"--help | --version"},
                               .options = {kVersionOption}};
  // The synopses of the commands come before those of the program, and the program's own options
  // fill @OPTIONS@, with the help option first.
  const std::string page = ManualPage(
      ".TH PROG 1\n.SH SYNOPSIS\n@SYNOPSIS@\n.SH COMMANDS\n@COMMANDS@\n.SH OPTIONS\n@OPTIONS@\n",
      program, {&kCopy});
  EXPECT_EQ(page,
            ".TH PROG 1\n"
            ".SH SYNOPSIS\n"
            "\\fBprog copy\\fR \\fIIN\\fR [\\fB\\-\\-out\\fR\\ \\fIPATH\\fR] [\\fB\\-v\\fR]\n"
            ".br\n"
            "\\fBprog copy\\fR \\fB\\-\\-all\\fR [\\fB\\-v\\fR]\n"
            ".br\n"
            "\\fBprog\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
            ".SH COMMANDS\n"
            ".SS prog copy\n"
            "Copies IN.\n"
            ".TP\n\\fB\\-\\-out\\fR\\ \\fIPATH\\fR\nfile to\\-write\n"
            ".TP\n\\fB\\-v\\fR\nsay more\n"
            ".TP\n\\fB\\-\\-all\\fR\nall\n"
            ".SH OPTIONS\n"
            ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nprint this help and exit\n"
            ".TP\n\\fB\\-\\-version\\fR\nprint the version and exit\n");
  // Every part once, and nothing that looks like a part but is none.
  for (const char* pageTemplate : {"@SYNOPSIS@\n@OPTIONS@\n", "@SYNOPSIS@\n@COMMANDS@\n",
                                   "@SYNOPSIS@\n@SYNOPSIS@\n@OPTIONS@\n@COMMANDS@\n",
                                   "@SYNOPSIS@\n@OPTIONS@\n@COMMANDS@\n@SYNOPSYS@\n"})
    EXPECT_THROW(ManualPage(pageTemplate, program, {&kCopy}), std::logic_error) << pageTemplate;
}

// Roff takes a dot or a quote at the start of a line for a request; "\&" prints nothing and keeps
// the line text. Inside a line, as in "a. b'", both stay bare. A backslash becomes "\e", which
// prints one.
TEST(ManualPage, RoffTextIsPrintedAsItStands) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--out a-b", "\\-\\-out a\\-b"},
      {"C:\\dir", "C:\\edir"},
      {".br is text\n'quoted' too", "\\&.br is text\n\\&'quoted' too"},
      {"a. b'", "a. b'"},
  };
  for (const auto& [text, roff] : cases) EXPECT_EQ(RoffText(text), roff) << text;
}

}  // namespace
}  // namespace tonvar
