#include "cli/commands.h"

#include <functional>
#include <map>
#include <ostream>

#include "cli/command_line.h"
#include "common/errors.h"

namespace tonvar::cli {

namespace {

using Command = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"render", RunRender}, {"audition", RunAudition},  {"analyze", RunAnalyze}, {"find", RunFind},
      {"list", RunList},     {"make-bank", RunMakeBank}, {"bank", RunBank},
  };
  return commands;
}

}  // namespace

int RunTonvar(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given");
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
      out << OverviewHelp();
      return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
      out << VersionText("tonvar");
      return 0;
    }
    // "help COMMAND" is "COMMAND --help"; "help" alone is "--help".
    const bool help = args[0] == "help";
    if (help && args.size() > 2) throw UsageError("help takes one COMMAND");
    if (help && args.size() == 1) return RunTonvar({"--help"}, out, err);
    const std::string& name = help ? args[1] : args[0];
    auto command = Commands().find(name);
    if (command == Commands().end()) throw UsageError("unknown command " + QuoteForMessage(name));
    if (help) return command->second({"--help"}, out, err);
    return command->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  } catch (const HelpRequest& request) {
    out << request.text;
    return 0;
  } catch (const UsageError& e) {
    err << "tonvar: " << e.what() << "\n" << UsageText();
    return kExitUsage;
  } catch (const Error& e) {
    out.flush();
    err << e.what() << "\n";
    if (!e.detail().empty()) err << e.detail() << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    out.flush();
    err << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace tonvar::cli
