/*
 * Turns the arguments of one command into checked options and positional values, and produces the
 * help, usage and version texts. Two constant tables hold the wording, which both the per-command
 * help and the overview draw on. CommandLine builds a short-lived CLI11 parser, lets it parse,
 * then copies the results into its own containers, so nothing of CLI11 outlives the constructor.
 * Bad input leaves as a UsageError and a request for help as a HelpRequest that carries the
 * finished text.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar::cli {

namespace {

// Line breaks inside summary carry no indentation of their own, because OverviewHelp adds it. Each
// usage text ends with a line break, since the texts are joined without a separator.
struct CommandText {
  const char* name;
  const char* usage;  // one or more lines, each starting with "  tonvar "
  const char* summary;
};

// The order of the entries is the order in which UsageText and OverviewHelp print the commands.
constexpr CommandText kCommands[] = {
    {"render",
     "  tonvar render MODULE [--from N] [--wav PATH] [--bin PATH] [--samples PATH] [-v]\n"
     "  tonvar render MODULE --pattern P [--wav PATH] [--bin PATH] [--samples PATH] [-v]\n",
     "Plays the order list of MODULE from entry N to its end (as the tracker's \"play\" and\n"
     "\"make\" do), or pattern P alone (as \"Play pattern\" does), into the preview WAV and/or\n"
     "the compiled binary. With neither --wav nor --bin the preview goes to Kobsnd.wav."},
    {"audition", "  tonvar audition S [--wav PATH] [--samples PATH] [--tempo T] [-v]\n",
     "Renders sample S (0..47) alone, as a press on the tracker's palette does."},
    {"analyze", "  tonvar analyze [--out DIR] [-v]\n",
     "Writes the note finder's analysis database: DIR/freqs/1..2538 and DIR/fft/1..2538."},
    {"find", "  tonvar find [--db DIR] [--notes C1,E1,G1...] [--max-peaks M] [--filter F]\n",
     "Prints the base frequencies at which every named note has a matching loop."},
    {"list",
     "  tonvar list BASE [--db DIR] [--max-peaks M] [--filter F]\n"
     "  tonvar list --all [--db DIR]\n",
     "Prints the notes of base frequency BASE with their matching loops, or every loop."},
    {"make-bank", "  tonvar make-bank [--db DIR] [--out PATH] [-v]\n",
     "Builds the tuned sample bank from the analysis database (-v prints its table)."},
    {"bank", "  tonvar bank [--samples PATH] [--tsv]\n",
     "Lists the 48 samples with the pitch of each loop, its nearest note and the error in\n"
     "cents, and its strongest harmonic; --tsv prints tab-separated lines for scripts."},
};

struct OptionText {
  const char* name;
  const char* value;
  const char* description;
};

// Keyed by "command option" where a command gives an option its own meaning, else by option.
const std::map<std::string, OptionText>& OptionTexts() {
  // Built on first use and not changed afterwards, so the pointers that FindOptionText returns
  // into it stay valid.
  static const std::map<std::string, OptionText> texts = {
      {"--from", {"--from", "N", "first order-list entry to play (default 0)"}},
      {"--pattern", {"--pattern", "P", "render pattern P alone"}},
      {"--wav", {"--wav", "PATH", "preview WAV to write"}},
      {"--bin", {"--bin", "PATH", "compiled binary to write"}},
      {"--samples", {"--samples", "PATH", "sample bank to read (default ./samples)"}},
      {"--tempo", {"--tempo", "T", "tempo 0..100 (default 0)"}},
      {"--db", {"--db", "DIR", "folder holding freqs/ and fft/ (default .)"}},
      {"--notes", {"--notes", "LIST", "notes that must all match, e.g. C1,E1,G1"}},
      {"--max-peaks", {"--max-peaks", "M", "peaks that count per loop, 1..3 (default 2)"}},
      {"--filter", {"--filter", "F", "tolerance factor (default 1,7 or 1.7 by locale)"}},
      {"--all", {"--all", "", "list every loop"}},
      {"--tsv", {"--tsv", "", "tab-separated lines: number, bits, loop, Hz, note, cents"}},
      {"-v", {"-v", "", "report what was written on stderr"}},
      {"analyze --out", {"--out", "DIR", "folder to write freqs/ and fft/ into (default .)"}},
      {"make-bank --out", {"--out", "PATH", "bank file to write (default ./samples)"}},
  };
  return texts;
}

const OptionText* FindOptionText(const std::string& command, const std::string& option) {
  // The command's own key is tried first: "--out" under analyze finds "analyze --out", a folder,
  // while under make-bank it finds the bank file. "--out" has no general entry, so another command
  // that takes it would get nullptr and no description.
  for (const std::string& key : {command + " " + option, option}) {
    auto it = OptionTexts().find(key);
    if (it != OptionTexts().end()) return &it->second;
  }
  return nullptr;
}

// Returns a pointer into the constant table, or nullptr for an unknown name, which callers must
// check.
const CommandText* FindCommand(const std::string& name) {
  auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                         [&](const CommandText& c) { return name == c.name; });
  return it == std::end(kCommands) ? nullptr : it;
}

// CLI11 lists the options; the usage lines are ours, as the error report prints them.
class UsageFormatter : public CLI::Formatter {
 public:
  explicit UsageFormatter(std::string usage) : usage_(std::move(usage)) {}
  // Replaces only the usage block; the option list still comes from CLI11's own formatter.
  std::string make_usage(const CLI::App*, std::string) const override {
    return "usage:\n" + usage_;
  }

 private:
  std::string usage_;
};

// Shared by the footer of each command's help and the overview.
const char* kFolderNote =
    "Files are read and written relative to the current folder unless an option names them.\n";

// One CLI11 parser per command: value options keep every occurrence, so that a repeated one
// is refused with our message rather than one of the library's.
class CommandParser {
 public:
  CommandParser(const std::string& command, const std::set<std::string>& valueOptions,
                const std::set<std::string>& flags)
      : app_(Summary(command), "tonvar " + command) {
    // Without this CLI11 would raise its own error for an unknown option. Here such arguments are
    // collected, and Parse refuses them with our message.
    app_.allow_extras();
    app_.set_help_flag("-h,--help", "print this help and exit");
    app_.formatter(std::make_shared<UsageFormatter>(Usage(command)));
    app_.footer(kFolderNote);
    // CLI11 writes into positional_ during parsing, so the member must stay in place for as long
    // as app_ is used.
    app_.add_option("positional", positional_)->group("");
    for (const std::string& name : valueOptions) {
      // Zero values are accepted so that a missing value reaches the CommandLine constructor,
      // which words the error. With extra arguments off, each occurrence takes at most one value:
      // in "--wav a b" the b is positional.
      CLI::Option* option = app_.add_option(name)->expected(0, 1)->allow_extra_args(false);
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      Describe(command, name, option);
      values_.emplace(name, option);
    }
    for (const std::string& name : flags) {
      CLI::Option* option = app_.add_flag(name);
      // A repeated flag is no error: "-v -v" counts 2, and CommandLine only asks whether the count
      // is above zero.
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      Describe(command, name, option);
      flags_.emplace(name, option);
    }
  }

  std::string Help() const { return app_.help(); }

  // Returns false when --help was given.
  bool Parse(std::vector<std::string> args) {
    std::reverse(args.begin(), args.end());  // CLI11 reads the vector from its back
    try {
      app_.parse(args);
    } catch (const CLI::CallForHelp&) {
      return false;
    } catch (const CLI::ParseError& e) {
      throw UsageError(e.what());
    }
    // What allow_extras let through is refused here, at the first unknown argument; a leftover
    // "--" separator is skipped.
    for (const std::string& unknown : app_.remaining())
      if (unknown != "--") throw UsageError("unknown option " + QuoteForMessage(unknown));
    return true;
  }

  // Filled by Parse and read by CommandLine. The Option pointers in both maps belong to app_ and
  // are valid only while this object lives.
  std::vector<std::string> positional_;
  std::map<std::string, CLI::Option*> values_;
  std::map<std::string, CLI::Option*> flags_;

 private:
  static std::string Summary(const std::string& command) {
    const CommandText* text = FindCommand(command);
    return text ? text->summary : "";
  }
  static std::string Usage(const std::string& command) {
    const CommandText* text = FindCommand(command);
    return text ? text->usage : "";
  }
  // An option without an entry in the table stays without a description, but still parses.
  static void Describe(const std::string& command, const std::string& name, CLI::Option* option) {
    if (const OptionText* text = FindOptionText(command, name)) {
      option->description(text->description);
      if (*text->value) option->type_name(text->value);
    }
  }

  CLI::App app_;
};

}  // namespace

// Once this has succeeded, every entry in values_ was given exactly once and is not empty, so the
// accessors need no further checks.
CommandLine::CommandLine(const std::string& command, const std::vector<std::string>& args,
                         const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flags) {
  CommandParser parser(command, valueOptions, flags);
  if (!parser.Parse(args)) throw HelpRequest{parser.Help()};
  positional_ = parser.positional_;
  // The map is sorted by name, so with several mistakes the first name in that order is reported,
  // not the first on the command line: "--db" comes before "--wav".
  for (const auto& [name, option] : parser.values_) {
    if (option->count() == 0) continue;
    if (option->count() > 1) throw UsageError(name + " is given twice");
    const std::vector<std::string>& results = option->results();
    // CLI11 records an option given without its value as one empty value.
    if (results.empty() || results.front().empty()) throw UsageError(name + " needs a value");
    values_[name] = results.front();
  }
  for (const auto& [name, option] : parser.flags_)
    if (option->count() > 0) flags_.insert(name);
}

// Answers for flags and value options alike, whereas Value knows only the latter and returns
// nothing for a flag that was given.
bool CommandLine::Has(const std::string& name) const {
  return flags_.count(name) > 0 || values_.count(name) > 0;
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// The fallback stands in only for an absent option. A malformed number throws instead of quietly
// becoming the default.
int CommandLine::IntValue(const std::string& name, int fallback) const {
  auto value = Value(name);
  return value ? ParseIntArgument(*value, name) : fallback;
}

// Translates a failed conversion into a UsageError that names the argument, so "--tempo abc" is
// reported as a mistake in --tempo. Ranges such as 0..100 are not checked here and remain the
// caller's task.
int ParseIntArgument(const std::string& text, const std::string& what) {
  try {
    return StrToInt(text);
  } catch (const ConvertError&) {
    throw UsageError(what + " takes a whole number, not " + QuoteForMessage(text));
  }
}

std::string UsageText() {
  std::string text = "usage:\n";
  for (const CommandText& command : kCommands) text += command.usage;
  return text;
}

std::string OverviewHelp() {
  std::string text =
      "tonvar: the one-bit music engine of the tracker and the note finder, without a "
      "window.\n\n" +
      UsageText() +
      "  tonvar help COMMAND | tonvar COMMAND --help\n"
      "  tonvar --help | tonvar --version\n\ncommands:\n";
  for (const CommandText& command : kCommands) {
    std::string summary = command.summary;
    // Indents the continuation lines to match the first. The search resumes after the line break
    // just handled, so each gets its six spaces once; the three-line summary of render needs two
    // insertions.
    for (size_t at = summary.find('\n'); at != std::string::npos; at = summary.find('\n', at + 1))
      summary.insert(at + 1, "      ");
    text += "  " + std::string(command.name) + "\n      " + summary + "\n";
  }
  text += std::string("\n") + kFolderNote +
          "Exit codes: 0 done, 1 the operation failed (its message first on stderr), 2 usage "
          "error.\n";
  return text;
}

std::string VersionText(const std::string& program) {
  return program + " " + TONVAR_VERSION + "\n";
}

}  // namespace tonvar::cli
