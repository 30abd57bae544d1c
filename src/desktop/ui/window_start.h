// SPDX-License-Identifier: GPL-3.0-or-later
// The command line and the working folder of both windows programs.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/window_programs.h"

namespace tonvar::ui {

// Answers --help and --version on stdout and refuses an option that neither the program nor Qt
// takes (exit 2, with the usage), before any window exists (none may be possible); returns the
// exit code, or nullopt when the program should start.
std::optional<int> AnswerInfoOptions(const WindowProgram& program, int argc, char** argv);

// Reads what the application object left of the command line: the module to open, if any,
// made absolute before the working folder changes. A usage error is printed on stderr with
// the usage and exits 2, through the returned code.
struct StartRequest {
  std::optional<int> exitCode;
  QString module;
};
StartRequest ReadStartRequest(const WindowProgram& program, const QStringList& arguments);

// Where the program reads its data once it works in its folder, and what to say when no
// place held it.
struct ProgramData {
  std::filesystem::path folder;
  std::string missingHint;
};

// Makes the working folder current, as the help describes; a failure is reported centrally
// and the program stays where it was started.
ProgramData EnterWorkingFolder(const WindowProgram& program);

}  // namespace tonvar::ui
