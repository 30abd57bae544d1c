// The command line and the working folder of both windows programs.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tonvar::ui {

struct WindowProgram {
  const char* command;  // the installed name, e.g. "tonvar-tracker"
  const char* summary;
  const char* usage;               // the usage line after the command's name
  std::vector<std::string> needs;  // what the current folder must hold to be worked in
  bool takesModule = false;        // a module named on the command line is opened
};

// Answers --help and --version on stdout before any window exists (none may be possible) and
// returns the exit code; nullopt when the program should start.
std::optional<int> AnswerInfoOptions(const WindowProgram& program, int argc, char** argv);

// Reads what the application object left of the command line: the module to open, if any,
// made absolute before the working folder changes. A usage error is printed on stderr with
// the usage and exits 2, through the returned code.
struct StartRequest {
  std::optional<int> exitCode;
  QString module;
};
StartRequest ReadStartRequest(const WindowProgram& program, const QStringList& arguments);

// Makes the working folder current, as the help describes; a failure is reported centrally
// and the program stays where it was started.
void EnterWorkingFolder(const WindowProgram& program);

}  // namespace tonvar::ui
