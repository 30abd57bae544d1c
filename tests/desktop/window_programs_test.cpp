// SPDX-License-Identifier: GPL-3.0-or-later
// The window programs' tables reach their help and their manual pages.
#include <gtest/gtest.h>

#include "desktop/window_programs.h"
#include "support/manual_text.h"

namespace tonvar::ui {
namespace {

// Both pages are read as text and searched for what the tables hold. The manual page comes from
// the build folder, so it must be built before this test runs. A word changed in a table but not
// in a page fails here.
TEST(WindowPrograms, EveryOptionOfTheTablesIsInTheHelpAndTheManualPage) {
  for (const WindowProgram* program : {&TrackerProgram(), &FinderProgram()}) {
    const CommandSpec& spec = program->command;
    const std::string name(spec.name);
    const std::string help = HelpText(spec, "");
    const std::string manual =
        testing::ManualAsText(std::string(TONVAR_BINARY_DIR "/data/") + name + ".1");
    // An assertion that ends the test, because the next line indexes the first synopsis.
    ASSERT_EQ(spec.synopses.size(), 1u) << name;
    const std::string usage = UsageLine(spec, spec.synopses[0]);
    EXPECT_NE(help.find("usage: " + usage + "\n"), std::string::npos) << help;
    EXPECT_NE(manual.find(".SH SYNOPSIS\n" + usage + "\n"), std::string::npos) << manual;

    const std::string options = testing::ManualSection(manual, ".SH OPTIONS");
    // How the help and the manual page write each entry, and what it says.
    struct Entry {
      std::string inHelp, inManual;
      std::string_view description;
    };
    // Help is added by hand from kHelpOption, the one entry whose two spellings differ: the manual
    // page has a blank after the comma.
    std::vector<Entry> entries = {{"-h,--help", "-h, --help", kHelpOption.description}};
    for (const OptionSpec& option : spec.options) {
      std::string shown(option.name);
      // An option with a value is listed as its name, a blank and the value; one without stays a
      // bare name.
      if (!option.value.empty()) shown.append(" ").append(option.value);
      entries.push_back({shown, shown, option.description});
    }
    for (const OperandSpec& operand : spec.operands)
      entries.push_back(
          {std::string(operand.name), std::string(operand.name), operand.description});
    for (const Entry& entry : entries) {
      const std::string description(entry.description);
      EXPECT_NE(options.find(".TP\n" + entry.inManual + "\n" + description + "\n"),
                std::string::npos)
          << name << " " << entry.inManual << " in\n"
          << options;
      // The line break and two blanks pin the match to the start of an entry, and the blank after
      // it keeps a name from matching a longer one that begins the same way.
      const size_t line = help.find("\n  " + entry.inHelp + " ");
      ASSERT_NE(line, std::string::npos) << name << " " << entry.inHelp << " in\n" << help;
      // The 3 skips the line break and the two blanks; the search then passes the padding up to
      // the description.
      const size_t text = help.find_first_not_of(' ', line + 3 + entry.inHelp.size());
      // One character more than the description is taken, so that a help text running on past it
      // fails.
      EXPECT_EQ(help.substr(text, description.size() + 1), description + "\n") << help;
    }
  }
}

// Qt's options and their values leave the line; what is left is checked before Qt starts.
TEST(WindowPrograms, ToolkitOptionsAreTakenOutWithTheirValues) {
  using Words = std::vector<std::string>;
  struct Case {
    Words args, kept;
  };
  for (const Case& c : {
           Case{{"-platform", "offscreen", "song.tnv"}, {"song.tnv"}},
           Case{{"--style=Fusion", "-reverse", "--version"}, {"--version"}},
           Case{{"-stylesheet", "a.qss", "-bogus", "-"}, {"-bogus", "-"}},
           // A value that looks like an option is still the value.
           Case{{"-title", "--help"}, {}},
           Case{{"--", "-platform", "x"}, {"--", "-platform", "x"}},
           Case{{"-platformx", "--platforms"}, {"-platformx", "--platforms"}},
       }) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    // In the first case "-platform" takes "offscreen" with it and only the song is left.
    // "--style=Fusion" carries its own value, so the word after it is judged by itself.
    EXPECT_EQ(WithoutToolkitOptions(c.args), c.kept) << line;
  }
}

}  // namespace
}  // namespace tonvar::ui
