/*
 * Takes a window program from its command line to its working folder. AnswerInfoOptions deals with
 * help and version requests, ReadStartRequest then checks what Qt has left of the arguments, and
 * EnterWorkingFolder changes the current folder. The last two must run in that order, because a
 * relative module path is resolved against the folder the user started in. An exit code in a
 * result means that the program should end with it; without one the start goes on.
 */
#include "common/ui/window_start.h"

#include <QCoreApplication>
#include <QDir>
#include <iostream>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/ui/tonvar_application.h"
#include "common/working_folder.h"

namespace tonvar::ui {

namespace {

// Joins the needed entries into the sentence, as in "freqs and fft".
std::string HelpFooter(const WindowProgram& program) {
  std::string needs;
  for (const std::string& entry : program.needs) needs += (needs.empty() ? "" : " and ") + entry;
  return "Folder: works in the current folder when it holds " + needs +
         ";\notherwise in the per-user folder " + UserDataFolder().string() +
         " ($XDG_DATA_HOME/tonvar),\nwhich the installed program fills on its first start "
         "with the shipped sample bank,\nthe example songs and the analysis database, never "
         "replacing a file that is already there.\n"
         "Qt's own options (such as -platform NAME or -style NAME) are accepted.\n";
}

// The message and the usage text go to the error stream, and 2 is the exit code for a wrong
// command line.
int UsageFailure(const WindowProgram& program, const std::string& message) {
  std::cerr << program.command.name << ": " << message << "\n" << UsageText(program.command);
  return 2;
}

}  // namespace

std::optional<int> AnswerInfoOptions(const WindowProgram& program, int argc, char** argv) {
  try {
    // Qt's options are still on the line: unknown words are left for ReadStartRequest.
    const CommandLine line(program.command, std::vector<std::string>(argv + 1, argv + argc));
    // Help is looked at before the version, so it wins when both are asked for.
    if (line.HelpAsked()) {
      std::cout << HelpText(program.command, HelpFooter(program));
      return 0;
    }
    if (!line.Has(kVersionOption.name)) return std::nullopt;
  } catch (const UsageError& e) {
    return UsageFailure(program, e.what());
  }
  std::cout << VersionText(program.command.name);
  return 0;
}

StartRequest ReadStartRequest(const WindowProgram& program, const QStringList& arguments) {
  std::vector<std::string> args;
  // The first argument is the program's own name and is left out.
  for (const QString& argument : arguments.mid(1)) args.push_back(argument.toStdString());
  try {
    const CommandLine line(program.command, args);
    // Qt has taken its own options out of the list; anything left that looks like one is wrong.
    line.RefuseUnknown();
    const std::vector<std::string>& operands = line.Operands();
    const size_t allowed = program.command.operands.size();
    // With one operand allowed and two given, operands[1] is the first one too many and is named
    // in the message.
    if (operands.size() > allowed)
      throw UsageError("unexpected argument " + QuoteForMessage(operands[allowed]));
    if (operands.empty()) return {};
    // Made absolute now, as EnterWorkingFolder may move the process elsewhere before the file is
    // opened.
    return {std::nullopt, QDir::current().absoluteFilePath(QString::fromStdString(operands[0]))};
  } catch (const UsageError& e) {
    return {UsageFailure(program, e.what()), {}};
  }
}

void EnterWorkingFolder(const WindowProgram& program) {
  RunHandler([&] {
    // applicationDirPath needs the application object, so this is called after that has been
    // constructed.
    const auto shipped = ShippedDataFolder(QCoreApplication::applicationDirPath().toStdString());
    const auto folder = ChooseWorkingFolder(std::filesystem::current_path(), program.needs, shipped,
                                            UserDataFolder());
    std::filesystem::current_path(folder);
  });
}

}  // namespace tonvar::ui
