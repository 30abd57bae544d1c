// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/manual_page.h"

#include <map>
#include <stdexcept>

namespace tonvar {

namespace {

// The text is escaped before the font codes go round it, since RoffText would turn their
// backslashes into printed ones. The closing code sets roman, not the font before, so these calls
// do not nest.
std::string Bold(std::string_view text) {
  return "\\fB" + RoffText(text) + "\\fR";
}

std::string Italic(std::string_view text) {
  return "\\fI" + RoffText(text) + "\\fR";
}

// "\ " keeps an option and its value on one output line.
std::string RoffOption(std::string_view name, std::string_view value) {
  std::string text;
  // Each comma-separated name is set bold by itself: "-o,--output" has 11 characters, so the first
  // pass takes "-o" and moves start to 3, the second takes "--output" and moves it to 12, which
  // ends the loop.
  for (size_t start = 0; start <= name.size();) {
    size_t comma = name.find(',', start);
    if (comma == std::string_view::npos) comma = name.size();
    text += (start > 0 ? ", " : "") + Bold(name.substr(start, comma - start));
    start = comma + 1;
  }
  if (!value.empty()) text += "\\ " + Italic(value);
  return text;
}

std::string RoffUsage(const CommandSpec& command, std::string_view synopsis) {
  using Kind = SynopsisPiece::Kind;
  std::string line = Bold(command.name);
  if (!synopsis.empty()) line += ' ';
  for (const SynopsisPiece& piece : SynopsisPieces(command, synopsis)) {
    switch (piece.kind) {
      case Kind::Punctuation:
        line += RoffText(piece.text);
        break;
      case Kind::Literal:
        line += Bold(piece.text);
        break;
      case Kind::Placeholder:
        line += Italic(piece.text);
        break;
      case Kind::Option:
        line += RoffOption(piece.text, piece.value);
        break;
    }
  }
  return line + "\n";
}

// The break request must begin a line to be obeyed; it does because RoffUsage ends each usage with
// a newline. The first usage gets none.
std::string Synopsis(const CommandSpec& program, const std::vector<const CommandSpec*>& commands) {
  std::string text;
  auto add = [&](const CommandSpec& command) {
    for (std::string_view synopsis : command.synopses)
      text += (text.empty() ? "" : ".br\n") + RoffUsage(command, synopsis);
  };
  for (const CommandSpec* command : commands) add(*command);
  add(program);
  return text;
}

// The line after .TP is the tag and what follows is its indented body, so the newline between
// option and description has to stay.
std::string OptionList(const std::vector<OptionSpec>& options) {
  std::string text;
  for (const OptionSpec& option : options)
    text += ".TP\n" + RoffOption(option.name, option.value) + "\n" + RoffText(option.description) +
            "\n";
  return text;
}

std::string ProgramOptions(const CommandSpec& program) {
  std::string text;
  for (const OperandSpec& operand : program.operands)
    text += ".TP\n" + Italic(operand.name) + "\n" + RoffText(operand.description) + "\n";
  return text + OptionList({kHelpOption}) + OptionList(program.options);
}

std::string Commands(const std::vector<const CommandSpec*>& commands) {
  std::string text;
  for (const CommandSpec* command : commands)
    text += ".SS " + RoffText(command->name) + "\n" + RoffText(command->summary) + "\n" +
            OptionList(command->options);
  return text;
}

}  // namespace

std::string ManualPage(std::string_view pageTemplate, const CommandSpec& program,
                       const std::vector<const CommandSpec*>& commands) {
  std::map<std::string_view, std::string> parts = {
      {"@SYNOPSIS@", Synopsis(program, commands)},
      {"@OPTIONS@", ProgramOptions(program)},
  };
  // Without commands the part is not known at all, so a template that still holds its line is
  // refused below.
  if (!commands.empty()) parts.emplace("@COMMANDS@", Commands(commands));
  std::map<std::string_view, int> uses;
  std::string page;
  for (size_t start = 0; start < pageTemplate.size();) {
    size_t end = pageTemplate.find('\n', start);
    if (end == std::string_view::npos) end = pageTemplate.size();
    const std::string_view line = pageTemplate.substr(start, end - start);
    start = end + 1;
    // The length test keeps a lone "@", which is both first and last character, as prose.
    if (line.size() > 1 && line.front() == '@' && line.back() == '@') {
      auto part = parts.find(line);
      if (part == parts.end())
        throw std::logic_error("the manual page's template names no part " + std::string(line));
      // No newline is added here: a part that is not empty ends with its own.
      page += part->second;
      ++uses[part->first];
    } else {
      page.append(line).append("\n");
    }
  }
  // Looking up a part that was never met yields 0, so a missing part is refused like a repeated
  // one.
  for (const auto& [name, text] : parts)
    if (uses[name] != 1)
      throw std::logic_error("the manual page's template must hold " + std::string(name) + " once");
  return page;
}

// Works character by character: ".a-b" becomes "\&.a\-b", where "\&" prints nothing but stops the
// dot from starting a request.
std::string RoffText(std::string_view text) {
  std::string roff;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) roff += "\\&";
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else {
      roff += c;
    }
    lineStart = c == '\n';
  }
  return roff;
}

}  // namespace tonvar
