// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <iostream>

#include "cli/commands.h"
#include "common/removed_on_signal.h"

// Sets the locale and the signal handling before any command runs; the result of RunTonvar becomes
// the exit status.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  tonvar::RemoveHeldFilesOnSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  return tonvar::cli::RunTonvar(args, std::cout, std::cerr);
}
