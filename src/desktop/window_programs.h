// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the two window programs, declared once for their start, their --help and
// their manual pages. Plain C++: the manual pages are written at build time without Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/command_table.h"

namespace tonvar::ui {

struct WindowProgram {
  CommandSpec command;              // its name is the installed one, e.g. "tonvar-tracker"
  std::vector<std::string> needs;   // what the folder it works in or reads must hold
  std::vector<std::string> copied;  // what the user's folder gets: what the program edits
  std::string_view needsName;       // the needs as a hint names them
};

const WindowProgram& TrackerProgram();
const WindowProgram& FinderProgram();

// args without the options that Qt's application object reads (-platform NAME, -style=NAME,
// --reverse, ...), so that the rest can be checked before Qt starts, which with no display
// would abort. Everything after "--" is kept as it is.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args);

}  // namespace tonvar::ui
