// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/bash_completion.h"

#include <algorithm>

namespace tonvar {

namespace {

// Writes a bash completion function as text from the command tables. BashCompletion joins a
// prologue, a case with one branch for each command, and a closing part that chooses the reply.
// The branches from CommandCase only set the shell variables options, files, folders and others,
// which the closing part then reads. Names land in single-quoted lists separated by blanks, so a
// name must hold neither a quote nor a blank.
std::string CommandWord(const CommandSpec& command) {
  // Only the last word counts: "tonvar render" gives "render", and a name without a blank is taken
  // whole.
  const size_t space = command.name.rfind(' ');
  return std::string(space == std::string_view::npos ? command.name
                                                     : command.name.substr(space + 1));
}

// Every spelling of the options: "-h,--help" is two words.
std::vector<std::string> OptionWords(const CommandSpec& command) {
  std::vector<std::string> words;
  std::string_view names = kHelpOption.name;
  // Each pass cuts off the word before a comma. What follows the last comma, or the whole name if
  // there is none, is added after the loop.
  for (size_t comma; (comma = names.find(',')) != std::string_view::npos;) {
    words.emplace_back(names.substr(0, comma));
    names.remove_prefix(comma + 1);
  }
  words.emplace_back(names);
  for (const OptionSpec& option : command.options) words.emplace_back(option.name);
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text.append(text.empty() ? "" : " ").append(word);
  return text;
}

// The options whose value is a file, and those whose value is a folder.
void AddValueOptions(const CommandSpec& command, std::vector<std::string>& files,
                     std::vector<std::string>& folders, std::vector<std::string>& others) {
  for (const OptionSpec& option : command.options) {
    // An option without a value goes into no list, so the word after it is completed as if the
    // option were not there.
    if (option.value.empty()) continue;
    if (option.value == "DIR")
      folders.emplace_back(option.name);
    else if (option.value == "PATH" || option.value == "FILE")
      files.emplace_back(option.name);
    else
      others.emplace_back(option.name);
  }
}

// One case of the script: the words to offer after an option of the command.
std::string CommandCase(const std::string& pattern, const CommandSpec& command) {
  std::vector<std::string> files, folders, others;
  AddValueOptions(command, files, folders, others);
  return "    " + pattern + ")\n      options='" + Joined(OptionWords(command)) +
         "'\n      files='" + Joined(files) + "'\n      folders='" + Joined(folders) +
         "'\n      others='" + Joined(others) + "' ;;\n";
}

}  // namespace

std::string CompletionFunctionName(std::string_view program) {
  // Appended, not added: GCC 12 warns falsely (-Wrestrict) on "_" + string.
  std::string name("_");
  name.append(program);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string BashCompletion(const CommandSpec& program,
                           const std::vector<const CommandSpec*>& commands) {
  const std::string function = CompletionFunctionName(program.name);
  std::vector<std::string> words;
  for (const CommandSpec* command : commands) words.push_back(CommandWord(*command));
  std::string script = "# bash completion for " + std::string(program.name) +
                       ", written from its command tables at build time.\n" + function +
                       "() {\n"
                       "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "  local first=1 command= options files folders others\n";
  // With commands, word 1 is the command and options start at word 2. Word 1 is offered the
  // command words, "help" and the program's own options; the word after "help" gets the command
  // words again, and later ones get nothing. Without commands, first stays 1 and command stays
  // empty, so the * branch applies.
  if (!commands.empty())
    script +=
        "  first=2\n"
        "  [ \"$COMP_CWORD\" -gt 1 ] && command=${COMP_WORDS[1]}\n"
        "  if [ \"$COMP_CWORD\" -eq 1 ] || [ \"$command\" = help ]; then\n"
        "    [ \"$COMP_CWORD\" -gt 2 ] && return\n"
        "    COMPREPLY=($(compgen -W '" +
        Joined(words) + (words.empty() ? "" : " ") +
        "help' -- \"$cur\"))\n"
        "    [ \"$COMP_CWORD\" -eq 1 ] && COMPREPLY+=($(compgen -W '" +
        Joined(OptionWords(program)) +
        "' -- \"$cur\"))\n"
        "    return\n"
        "  fi\n";
  script += "  case $command in\n";
  for (const CommandSpec* command : commands)
    script += CommandCase(CommandWord(*command), *command);
  // The * branch must come last: bash takes the first pattern that matches, so placed earlier it
  // would hide the commands after it.
  script += CommandCase("*", program);
  // The previous word decides first: a value of no known kind gets no suggestions, then come
  // folders and files. Only after that does a leading dash bring up the options. The blanks around
  // both list and word make the match a whole-word one: "--tape" does not match a list holding
  // "--tape-wav". A "--" before the cursor skips all this and leaves file names.
  script +=
      "  esac\n"
      "  local ended= i\n"
      "  for ((i = first; i < COMP_CWORD; i++)); do [ \"${COMP_WORDS[i]}\" = -- ] && ended=1; "
      "done\n"
      "  if [ -z \"$ended\" ]; then\n"
      "    case \" $others \" in *\" $prev \"*) COMPREPLY=(); return ;; esac\n"
      "    case \" $folders \" in *\" $prev \"*) COMPREPLY=($(compgen -d -- \"$cur\")); return ;; "
      "esac\n"
      "    case \" $files \" in *\" $prev \"*) COMPREPLY=($(compgen -f -- \"$cur\")); return ;; "
      "esac\n"
      "    if [[ $cur == -* ]]; then\n"
      "      COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "      return\n"
      "    fi\n"
      "  fi\n"
      "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "}\n"
      "complete -o filenames -F " +
      function + " " + std::string(program.name) + "\n";
  return script;
}

}  // namespace tonvar
