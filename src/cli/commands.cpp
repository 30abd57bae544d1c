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

constexpr const char* kUsage =
    "usage:\n"
    "  tonvar render MODULE [--from N] [--wav PATH] [--bin PATH] [--samples PATH] [-v]\n"
    "  tonvar render MODULE --pattern P [--wav PATH] [--bin PATH] [--samples PATH] [-v]\n"
    "  tonvar audition S [--wav PATH] [--samples PATH] [--tempo T] [-v]\n"
    "  tonvar analyze [--out DIR] [-v]\n"
    "  tonvar find [--db DIR] [--notes C1,E1,G1...] [--max-peaks M] [--filter F]\n"
    "  tonvar list BASE [--db DIR] [--max-peaks M] [--filter F]\n"
    "  tonvar list --all [--db DIR]\n"
    "  tonvar make-bank [--db DIR] [--out PATH] [-v]\n"
    "  tonvar bank [--samples PATH] [--tsv]\n";

}  // namespace

int RunTonvar(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given");
    auto command = Commands().find(args[0]);
    if (command == Commands().end()) throw UsageError("unknown command " + args[0]);
    return command->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  } catch (const UsageError& e) {
    err << "tonvar: " << e.what() << "\n" << kUsage;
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
