// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/command_table.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tonvar {

namespace {

using Kind = SynopsisPiece::Kind;

// The cast matters: std::islower is undefined for a negative char, which a byte above 0x7F is
// where char is signed.
bool HasLowerCase(std::string_view word) {
  return std::any_of(word.begin(), word.end(),
                     [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

// Dashed words must match a table name exactly, while a lone '-' skips the lookup. Other words are
// told apart by case alone: "MODULE" is a placeholder, "Module" a literal. The piece holds views
// into the synopsis and the table, so both must outlive it.
SynopsisPiece PieceOf(const CommandSpec& command, std::string_view word) {
  if (word.size() > 1 && word[0] == '-') {
    const OptionSpec* option = FindOption(command, word);
    if (!option)
      throw std::logic_error(std::string(command.name) + ": the usage names " + std::string(word) +
                             ", which is not in its table");
    return {Kind::Option, word, option->value};
  }
  return {HasLowerCase(word) ? Kind::Literal : Kind::Placeholder, word, {}};
}

// One word of a synopsis: "[--from]", "[-h|--help]", "MODULE", "|".
void AddWordPieces(const CommandSpec& command, std::string_view word,
                   std::vector<SynopsisPiece>& pieces) {
  // Closing brackets wait here until the word's content is added. "[-h|--help]" gives "[", "-h",
  // "|", "--help", "]".
  std::vector<SynopsisPiece> closing;
  while (!word.empty() && word.front() == '[') {
    pieces.push_back({Kind::Punctuation, word.substr(0, 1), {}});
    word.remove_prefix(1);
  }
  while (!word.empty() && word.back() == ']') {
    closing.push_back({Kind::Punctuation, word.substr(word.size() - 1), {}});
    word.remove_suffix(1);
  }
  for (size_t bar = word.find('|'); bar != std::string_view::npos; bar = word.find('|')) {
    // A bar at position 0, as in a lone "|", has nothing before it, so no empty piece is added.
    if (bar > 0) pieces.push_back(PieceOf(command, word.substr(0, bar)));
    pieces.push_back({Kind::Punctuation, word.substr(bar, 1), {}});
    word.remove_prefix(bar + 1);
  }
  if (!word.empty()) pieces.push_back(PieceOf(command, word));
  pieces.insert(pieces.end(), closing.begin(), closing.end());
}

std::string OptionWithValue(const OptionSpec& option) {
  std::string text(option.name);
  if (!option.value.empty()) text.append(" ").append(option.value);
  return text;
}

// A line of the help's lists; the descriptions line up in one column.
std::string ListEntry(const std::string& left, std::string_view description) {
  constexpr size_t kColumn = 28;
  std::string line = "  " + left;
  // The test also keeps the unsigned subtraction from wrapping. "-h,--help" has 9 bytes and gets
  // 19 spaces; a left part of 28 bytes or more gets two.
  line.append(left.size() < kColumn ? kColumn - left.size() : 2, ' ');
  return line.append(description).append("\n");
}

}  // namespace

const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  // kHelpOption's name is the joined "-h,--help", which neither spelling equals, so the search
  // below could not find it.
  if (name == "-h" || name == "--help") return &kHelpOption;
  auto it = std::find_if(command.options.begin(), command.options.end(),
                         [&](const OptionSpec& option) { return option.name == name; });
  // The pointer leads into command.options and dangles once that vector is changed or destroyed.
  return it == command.options.end() ? nullptr : &*it;
}

std::vector<SynopsisPiece> SynopsisPieces(const CommandSpec& command, std::string_view synopsis) {
  std::vector<SynopsisPiece> pieces;
  for (size_t start = 0; start < synopsis.size();) {
    size_t end = synopsis.find(' ', start);
    if (end == std::string_view::npos) end = synopsis.size();
    // Added before each word but the first, so a leading space vanishes while a doubled one inside
    // the line stays doubled.
    if (!pieces.empty()) pieces.push_back({Kind::Punctuation, " ", {}});
    AddWordPieces(command, synopsis.substr(start, end - start), pieces);
    start = end + 1;
  }
  return pieces;
}

std::string UsageLine(const CommandSpec& command, std::string_view synopsis) {
  std::string line(command.name);
  if (!synopsis.empty()) line += ' ';
  for (const SynopsisPiece& piece : SynopsisPieces(command, synopsis)) {
    line += piece.text;
    // The value follows its option before the closing bracket piece comes: "[--from]" with the
    // value "N" prints as "[--from N]".
    if (!piece.value.empty()) line.append(" ").append(piece.value);
  }
  return line;
}

std::string UsageText(const CommandSpec& command) {
  // A command without synopses falls through and gets the bare "usage:" line.
  if (command.synopses.size() == 1)
    return "usage: " + UsageLine(command, command.synopses[0]) + "\n";
  std::string text = "usage:\n";
  for (std::string_view synopsis : command.synopses)
    text.append("  ").append(UsageLine(command, synopsis)).append("\n");
  return text;
}

std::string HelpText(const CommandSpec& command, std::string_view footer) {
  std::string text(command.summary);
  if (!text.empty()) text += "\n\n";
  text += UsageText(command);
  if (!command.operands.empty()) {
    text += "\nArguments:\n";
    for (const OperandSpec& operand : command.operands)
      text += ListEntry(std::string(operand.name), operand.description);
  }
  // The help option is listed from its constant because command.options leaves it out.
  text += "\nOptions:\n" + ListEntry(OptionWithValue(kHelpOption), kHelpOption.description);
  for (const OptionSpec& option : command.options)
    text += ListEntry(OptionWithValue(option), option.description);
  // The footer goes in as it stands after a blank line, so it must bring its own final newline.
  if (!footer.empty()) text.append("\n").append(footer);
  return text;
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + TONVAR_VERSION + "\n";
}

}  // namespace tonvar
