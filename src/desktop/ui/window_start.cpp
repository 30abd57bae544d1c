// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/window_start.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <iostream>

#include "common/command_line.h"
#include "common/errors.h"
#include "common/working_folder.h"
#include "desktop/ui/tonvar_application.h"

namespace tonvar::ui {

namespace {

// Joins the needs with " and ", so FinderProgram's list reads "freqs and fft", and puts that
// phrase into each sentence that names them.
std::string HelpFooter(const WindowProgram& program) {
  std::string needs;
  for (const std::string& entry : program.needs) needs += (needs.empty() ? "" : " and ") + entry;
  std::string text = "Folder: works in the current folder when it holds " + needs +
                     ";\notherwise in the per-user folder " + UserDataFolder().string() +
                     " ($XDG_DATA_HOME/tonvar).\n";
  // An empty copied list selects the wording for data that is read where it lies, as for
  // FinderProgram; TrackerProgram lists files to copy and gets the other text.
  if (program.copied.empty())
    text += "Reads " + needs +
            " from the first of these that holds them, else from the installed data\n"
            "($XDG_DATA_DIRS/tonvar, such as /usr/share/tonvar), where they stay.\n";
  else
    text += "When it holds no " + needs +
            ", the installed program copies the shipped sample bank and\nthe example songs "
            "into it, never replacing a file that is already there.\n";
  return text + "Qt's own options (such as -platform NAME or -style NAME) are accepted.\n";
}

// Returns the exit code as well as printing, so a caller's catch block can hand the result
// straight on.
int UsageFailure(const WindowProgram& program, const std::string& message) {
  std::cerr << program.command.name << ": " << message << "\n" << UsageText(program.command);
  return 2;
}

// The module to open, if any; raises a UsageError for an unknown option or a word too many.
std::optional<std::string> ModuleOf(const WindowProgram& program, const CommandLine& line) {
  line.RefuseUnknown();
  const std::vector<std::string>& operands = line.Operands();
  const size_t allowed = program.command.operands.size();
  // operands[allowed] is the first word too many: with one declared operand, "a.tnv b.tnv" is
  // refused naming b.tnv. A program that declares none refuses any word.
  if (operands.size() > allowed)
    throw UsageError("unexpected argument " + QuoteForMessage(operands[allowed]));
  if (operands.empty()) return std::nullopt;
  return operands[0];
}

// What --help and --version print; a failed write (a full disk, a closed pipe) is said, and the
// exit code is 1.
int PrintInfo(const std::string& text) {
  // Cleared so that an error number left by an earlier call is not taken for the cause of a failed
  // write; if the stream fails without setting one, EIO stands in.
  errno = 0;
  std::cout << text;
  // Buffered text may fail only when it is written out, so the flush must come before the state is
  // tested.
  std::cout.flush();
  if (std::cout.good()) return 0;
  InOutError error = InOutErrorFromErrno(errno ? errno : EIO);
  error.AddContext("Writing to standard output.");
  std::cerr << error.what() << "\n" << error.detail() << "\n";
  return 1;
}

}  // namespace

std::optional<int> AnswerInfoOptions(const WindowProgram& program, int argc, char** argv) {
  try {
    // Qt's options are still on the line; without them, the rest must be ours.
    const CommandLine line(program.command,
                           WithoutToolkitOptions(std::vector<std::string>(argv + 1, argv + argc)));
    // Help is answered before ModuleOf checks the line, so an unknown option beside --help does
    // not stop it; --version is looked at only after those checks.
    if (line.HelpAsked()) return PrintInfo(HelpText(program.command, HelpFooter(program)));
    // Called for its checks alone; the module is read later by ReadStartRequest.
    ModuleOf(program, line);
    if (!line.Has(kVersionOption.name)) return std::nullopt;
  } catch (const UsageError& e) {
    return UsageFailure(program, e.what());
  }
  return PrintInfo(VersionText(program.command.name));
}

StartRequest ReadStartRequest(const WindowProgram& program, const QStringList& arguments) {
  std::vector<std::string> args;
  // mid(1) skips the program's own name, which leads the list.
  for (const QString& argument : arguments.mid(1)) args.push_back(argument.toStdString());
  try {
    const CommandLine line(program.command, args);
    // Qt has taken its own options out of the list; anything left that looks like one is wrong.
    const std::optional<std::string> module = ModuleOf(program, line);
    if (!module) return {};
    // Resolved against the current folder, so this must run before EnterWorkingFolder:
    // "songs/a.tnv" started in /home/u becomes /home/u/songs/a.tnv.
    return {std::nullopt, QDir::current().absoluteFilePath(QString::fromStdString(*module))};
  } catch (const UsageError& e) {
    return {UsageFailure(program, e.what()), {}};
  }
}

ProgramData EnterWorkingFolder(const WindowProgram& program) {
  // The result starts as the current folder with no hint, which is what the caller gets if the
  // handler below throws before filling it in.
  ProgramData found{".", {}};
  RunHandler([&] {
    const DataPlaces places =
        DefaultDataPlaces(QCoreApplication::applicationDirPath().toStdString());
    const WorkingFolders folders = ChooseWorkingFolders(places, program.needs, program.copied);
    std::filesystem::current_path(folders.work);
    // Set only after the change of folder has succeeded. Data in the working folder itself is
    // given as ".", data elsewhere by its own path.
    found.folder = folders.data == folders.work ? "." : folders.data;
    if (places.Find(program.needs).empty())
      found.missingHint = LookedForHint(program.needsName, places);
  });
  return found;
}

}  // namespace tonvar::ui
