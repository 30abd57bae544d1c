// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar {

CommandLine::CommandLine(const CommandSpec& command, std::vector<std::string> args) {
  // Value options keep every occurrence, so that a repeated one is refused with our message
  // rather than one of the library's. The help is ours too: CLI11 only notices the option.
  CLI::App app;
  app.allow_extras();
  app.set_help_flag("-h,--help");
  app.add_option("operands", operands_);
  std::map<std::string_view, CLI::Option*> values, flags;
  for (const OptionSpec& spec : command.options) {
    const std::string name(spec.name);
    known_.insert(name);
    if (spec.value.empty()) {
      flags[spec.name] = app.add_flag(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    } else {
      values[spec.name] =
          app.add_option(name)->expected(0, 1)->allow_extra_args(false)->multi_option_policy(
              CLI::MultiOptionPolicy::TakeAll);
    }
  }

  // "--" ends the options: every word after it is an operand, even one that starts with '-'.
  std::vector<std::string> afterEnd;
  if (auto end = std::find(args.begin(), args.end(), "--"); end != args.end()) {
    afterEnd.assign(end + 1, args.end());
    args.erase(end, args.end());
  }
  std::reverse(args.begin(), args.end());  // CLI11 reads the vector from its back
  try {
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    helpAsked_ = true;
    return;
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }

  for (const auto& [name, option] : values) {
    if (option->count() == 0) continue;
    if (option->count() > 1) throw UsageError(std::string(name) + " is given twice");
    const std::vector<std::string>& results = option->results();
    // CLI11 records an option given without its value as one empty value.
    if (results.empty() || results.front().empty())
      throw UsageError(std::string(name) + " needs a value");
    values_.emplace(name, results.front());
  }
  for (const auto& [name, option] : flags)
    if (option->count() > 0) flags_.emplace(name);
  for (const std::string& word : app.remaining()) unknown_.push_back(word);
  operands_.insert(operands_.end(), afterEnd.begin(), afterEnd.end());
}

void CommandLine::RefuseUnknown() const {
  if (!unknown_.empty()) throw UsageError("unknown option " + QuoteForMessage(unknown_.front()));
}

void CommandLine::CheckKnown(std::string_view option) const {
  if (known_.find(option) == known_.end())
    throw std::logic_error("the command's table holds no option " + std::string(option));
}

bool CommandLine::Has(std::string_view option) const {
  CheckKnown(option);
  return flags_.find(option) != flags_.end() || values_.find(option) != values_.end();
}

std::optional<std::string> CommandLine::Value(std::string_view option) const {
  CheckKnown(option);
  auto it = values_.find(option);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int CommandLine::IntValue(std::string_view option, int fallback) const {
  auto value = Value(option);
  return value ? ParseIntArgument(*value, std::string(option)) : fallback;
}

int ParseIntArgument(const std::string& text, const std::string& what) {
  try {
    return StrToInt(text);
  } catch (const ConvertError&) {
    throw UsageError(what + " takes a whole number, not " + QuoteForMessage(text));
  }
}

}  // namespace tonvar
