#include "cli/command_line.h"

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar::cli {

namespace {
bool LooksLikeOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}
}  // namespace

CommandLine::CommandLine(const std::vector<std::string>& args,
                         const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flags) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!LooksLikeOption(arg)) {
      positional_.push_back(arg);
    } else if (valueOptions.count(arg)) {
      if (i + 1 >= args.size()) throw UsageError(QuoteForMessage(arg) + " needs a value");
      if (values_.count(arg)) throw UsageError(QuoteForMessage(arg) + " is given twice");
      values_[arg] = args[++i];
    } else if (flags.count(arg)) {
      flags_.insert(arg);
    } else {
      throw UsageError("unknown option " + QuoteForMessage(arg));
    }
  }
}

bool CommandLine::Has(const std::string& name) const {
  return flags_.count(name) > 0 || values_.count(name) > 0;
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int CommandLine::IntValue(const std::string& name, int fallback) const {
  auto value = Value(name);
  return value ? ParseIntArgument(*value, name) : fallback;
}

int ParseIntArgument(const std::string& text, const std::string& what) {
  try {
    return StrToInt(text);
  } catch (const ConvertError&) {
    throw UsageError(what + " takes a whole number, not " + QuoteForMessage(text));
  }
}

}  // namespace tonvar::cli
