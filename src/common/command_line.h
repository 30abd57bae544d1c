// SPDX-License-Identifier: GPL-3.0-or-later
// A command line read by its command's table (CLI11 does the reading, unseen by the callers).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_table.h"

namespace tonvar {

// A malformed command line: the program prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommandLine {
 public:
  // Reads args, the words after the command's name. A value option given twice or without its
  // value is a UsageError. "-h" or "--help" anywhere only sets HelpAsked(). A word starting
  // with '-' that the table does not hold (but not a lone '-' or a negative number) is kept in
  // Unknown(): a window program learns which options Qt takes only once Qt has read them.
  // "--" ends the options: the words after it are operands.
  CommandLine(const CommandSpec& command, std::vector<std::string> args);

  bool HelpAsked() const { return helpAsked_; }
  const std::vector<std::string>& Operands() const { return operands_; }
  const std::vector<std::string>& Unknown() const { return unknown_; }
  // Throws a UsageError naming the first unknown option, if there is one.
  void RefuseUnknown() const;

  // Asking for an option that the table does not hold is a programming error (std::logic_error).
  bool Has(std::string_view option) const;
  std::optional<std::string> Value(std::string_view option) const;
  // The option's value as an integer, or fallback when absent; a non-number is a usage error.
  int IntValue(std::string_view option, int fallback) const;

 private:
  void CheckKnown(std::string_view option) const;

  std::set<std::string, std::less<>> known_;
  bool helpAsked_ = false;
  std::vector<std::string> operands_;
  std::vector<std::string> unknown_;
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
};

// text as an integer; a non-number is a usage error that names what.
int ParseIntArgument(const std::string& text, const std::string& what);

}  // namespace tonvar
