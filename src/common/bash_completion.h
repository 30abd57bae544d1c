// SPDX-License-Identifier: GPL-3.0-or-later
// A bash completion script written from a program's command tables, like its help and its
// manual page, so that a new command or option completes without anyone writing it down.
#pragma once

#include <string>
#include <vector>

#include "common/command_table.h"

namespace tonvar {

// Completes, for the program (e.g. "tonvar") and its commands (e.g. "tonvar render"): the
// command words after the program's name, the options of the command typed (the program's own
// without one), file names for an option whose value is a PATH or a FILE, folder names for a
// DIR, and file names for the operands.
std::string BashCompletion(const CommandSpec& program,
                           const std::vector<const CommandSpec*>& commands);

// The name of the completion function for a program: "_tonvar_tracker" for "tonvar-tracker".
std::string CompletionFunctionName(std::string_view program);

}  // namespace tonvar
