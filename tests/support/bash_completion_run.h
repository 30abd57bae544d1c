// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a bash completion script the way bash does for a typed line, and returns its offers.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tonvar::testing {

inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The words bash would offer for the last of words (the word being completed, maybe empty),
// with the script sourced and its function called; run in the current folder.
inline std::set<std::string> CompletionsOf(const std::filesystem::path& script,
                                           const std::string& function,
                                           const std::vector<std::string>& words) {
  std::string command =
      "source " + ShellQuoted(std::filesystem::absolute(script).string()) + " && COMP_WORDS=(";
  for (const std::string& word : words) command += ShellQuoted(word) + " ";
  command += "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; " + function +
             "; printf '%s\\n' \"${COMPREPLY[@]}\"";
  FILE* pipe = ::popen(("bash -c " + ShellQuoted(command)).c_str(), "r");
  std::set<std::string> offers;
  if (!pipe) return offers;
  char buffer[4096];
  std::string text;
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  ::pclose(pipe);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) offers.insert(line);
  return offers;
}

}  // namespace tonvar::testing
