// SPDX-License-Identifier: GPL-3.0-or-later
// A manual page in roff: the prose of a template, with its synopsis, options and commands
// written from the command tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/command_table.h"

namespace tonvar {

// Fills the template's lines "@SYNOPSIS@" (every usage line of the commands, then the
// program's own), "@OPTIONS@" (the program's operands and options) and "@COMMANDS@" (a
// subsection per command: its summary and options). Each must be there once, "@COMMANDS@" only
// when there are commands; anything else between @ signs on a line of its own is refused
// (std::logic_error), so that a misspelt one cannot pass unseen.
std::string ManualPage(std::string_view pageTemplate, const CommandSpec& program,
                       const std::vector<const CommandSpec*>& commands);

// Text as roff prints it literally: backslashes, hyphens (which roff would set as hyphens, not
// the minus signs of options) and a line's leading '.' or '\'' escaped.
std::string RoffText(std::string_view text);

}  // namespace tonvar
