// The command lines of the two window programs, declared once for their start, their --help and
// their manual pages. Plain C++: the manual pages are written at build time without Qt.
#pragma once

#include <string>
#include <vector>

#include "common/command_table.h"

namespace tonvar::ui {

struct WindowProgram {
  CommandSpec command;             // its name is the installed one, e.g. "tonvar-tracker"
  std::vector<std::string> needs;  // what the current folder must hold to be worked in
};

const WindowProgram& TrackerProgram();
const WindowProgram& FinderProgram();

}  // namespace tonvar::ui
