#include "common/ui/window_start.h"

#include "common/errors.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <iostream>

#include "common/ui/tonvar_application.h"
#include "common/working_folder.h"

namespace tonvar::ui {

namespace {

std::string FolderNote(const WindowProgram& program) {
  std::string needs;
  for (const std::string& entry : program.needs) needs += (needs.empty() ? "" : " and ") + entry;
  return "Folder: works in the current folder when it holds " + needs +
         ";\notherwise in the per-user folder " + UserDataFolder().string() +
         " ($XDG_DATA_HOME/tonvar),\nwhich the installed program fills on its first start "
         "with the shipped sample bank,\nthe example songs and the analysis database, never "
         "replacing a file that is already there.\n";
}

// CLI11 lists the options; the usage line is the one a refusal prints.
class UsageFormatter : public CLI::Formatter {
 public:
  explicit UsageFormatter(std::string usage) : usage_(std::move(usage)) {}
  std::string make_usage(const CLI::App*, std::string) const override { return usage_; }

 private:
  std::string usage_;
};

struct Parser {
  explicit Parser(const WindowProgram& program) : app(program.summary, program.command) {
    app.allow_extras();
    app.set_help_flag("-h,--help", "print this help and exit");
    app.formatter(std::make_shared<UsageFormatter>(std::string("usage: ") + program.command + " " +
                                                   program.usage + "\n"));
    version = app.add_flag("--version")->description("print the version and exit");
    if (program.takesModule)
      app.add_option("MODULE", files, "module (*.tnv) to open once the window is up")
          ->type_name("");
    else
      app.add_option("ARGS", files)->group("");
    app.footer(FolderNote(program) +
               "Qt's own options (such as -platform NAME or -style NAME) are accepted.");
  }

  // Returns false on --help; a CLI11 refusal comes out as a ParseError.
  bool Parse(std::vector<std::string> args) {
    std::reverse(args.begin(), args.end());  // CLI11 reads the vector from its back
    try {
      app.parse(args);
    } catch (const CLI::CallForHelp&) {
      return false;
    }
    return true;
  }

  CLI::App app;
  CLI::Option* version;
  std::vector<std::string> files;
};

int UsageFailure(const WindowProgram& program, const std::string& message) {
  std::cerr << program.command << ": " << message << "\nusage: " << program.command << " "
            << program.usage << "\n";
  return 2;
}

}  // namespace

std::optional<int> AnswerInfoOptions(const WindowProgram& program, int argc, char** argv) {
  Parser parser(program);
  try {
    if (!parser.Parse(std::vector<std::string>(argv + 1, argv + argc))) {
      std::cout << parser.app.help();
      return 0;
    }
  } catch (const CLI::ParseError& e) {
    return UsageFailure(program, e.what());
  }
  if (parser.version->count() == 0) return std::nullopt;
  std::cout << program.command << " " << TONVAR_VERSION << "\n";
  return 0;
}

StartRequest ReadStartRequest(const WindowProgram& program, const QStringList& arguments) {
  Parser parser(program);
  std::vector<std::string> args;
  for (const QString& argument : arguments.mid(1)) args.push_back(argument.toStdString());
  try {
    parser.Parse(args);
  } catch (const CLI::ParseError& e) {
    return {UsageFailure(program, e.what()), {}};
  }
  // Qt has taken its own options out of the list; anything left that looks like one is wrong.
  for (const std::string& unknown : parser.app.remaining())
    if (unknown != "--")
      return {UsageFailure(program, "unknown option " + QuoteForMessage(unknown)), {}};
  const size_t allowed = program.takesModule ? 1 : 0;
  if (parser.files.size() > allowed)
    return {UsageFailure(program, "unexpected argument " + parser.files[allowed]), {}};
  if (parser.files.empty()) return {};
  return {std::nullopt, QDir::current().absoluteFilePath(QString::fromStdString(parser.files[0]))};
}

void EnterWorkingFolder(const WindowProgram& program) {
  RunHandler([&] {
    const auto shipped = ShippedDataFolder(QCoreApplication::applicationDirPath().toStdString());
    const auto folder = ChooseWorkingFolder(std::filesystem::current_path(), program.needs, shipped,
                                            UserDataFolder());
    std::filesystem::current_path(folder);
  });
}

}  // namespace tonvar::ui
