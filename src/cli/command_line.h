// The options of each tonvar command, read with CLI11, and the help texts that describe them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tonvar::cli {

// A malformed command line: the program prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "--help" among a command's arguments: the program prints the text on stdout and exits 0.
struct HelpRequest {
  std::string text;
};

class CommandLine {
 public:
  // valueOptions take one value; flags take none. Anything else starting with '-' (but not a
  // lone '-' or a negative number) is a usage error; "--help" raises a HelpRequest.
  CommandLine(const std::string& command, const std::vector<std::string>& args,
              const std::set<std::string>& valueOptions, const std::set<std::string>& flags);

  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& name) const;
  std::optional<std::string> Value(const std::string& name) const;
  // The option's value as an integer, or fallback when absent; a non-number is a usage error.
  int IntValue(const std::string& name, int fallback) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
};

int ParseIntArgument(const std::string& text, const std::string& what);

// The usage lines of every command, printed after a usage error.
std::string UsageText();
// What tonvar --help prints.
std::string OverviewHelp();
// What --version prints for the named program.
std::string VersionText(const std::string& program);

}  // namespace tonvar::cli
