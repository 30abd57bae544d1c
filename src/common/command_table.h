// SPDX-License-Identifier: GPL-3.0-or-later
// A program's command line, declared once per command: its usage lines, its summary and its
// options drive the parser, the usage a refusal prints, --help and the manual page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonvar {

struct OptionSpec {
  std::string_view name;         // "--wav", "-v"
  std::string_view value;        // what the option takes, e.g. "PATH"; empty for a flag
  std::string_view description;  // one line
};

// A word of the command line that is not an option, e.g. the module to open.
struct OperandSpec {
  std::string_view name;
  std::string_view description;
};

struct CommandSpec {
  std::string_view name;     // as typed: "tonvar render", "tonvar-tracker"
  std::string_view summary;  // may hold line breaks
  // The usage lines after the name. An option is named alone ("[--from]") and its value comes
  // from `options`, so the two cannot disagree; words in capitals stand for what the user gives.
  std::vector<std::string_view> synopses;
  std::vector<OptionSpec> options;  // besides the help option, which every command takes
  // Listed in the help; how many a command accepts is the command's own check.
  std::vector<OperandSpec> operands = {};
};

inline constexpr OptionSpec kHelpOption{"-h,--help", "", "print this help and exit"};
inline constexpr OptionSpec kVersionOption{"--version", "", "print the version and exit"};

// The table's entry for a name ("-h" and "--help" find kHelpOption), or nullptr.
const OptionSpec* FindOption(const CommandSpec& command, std::string_view name);

// A usage line cut into what the plain text and the manual page style differently.
struct SynopsisPiece {
  enum class Kind { Punctuation, Literal, Placeholder, Option };
  Kind kind;
  std::string_view text;
  std::string_view value;  // an option's value name; empty for a flag
};
// Throws std::logic_error for an option that the command's table does not hold.
std::vector<SynopsisPiece> SynopsisPieces(const CommandSpec& command, std::string_view synopsis);

// The command's name followed by the synopsis: "tonvar render MODULE [--from N] ...".
std::string UsageLine(const CommandSpec& command, std::string_view synopsis);
// "usage: LINE\n", or "usage:\n" followed by the lines indented when there are several.
std::string UsageText(const CommandSpec& command);
// The summary, the usage, the operands and the options, then the footer.
std::string HelpText(const CommandSpec& command, std::string_view footer);
// What --version prints for the named program.
std::string VersionText(std::string_view program);

}  // namespace tonvar
