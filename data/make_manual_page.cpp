// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a manual page from its template and the program's command tables, so that the
// synopsis and the options cannot drift from what the program takes, or the program's bash
// completion from the same tables:
//   make_manual_page PROGRAM TEMPLATE OUTPUT
//   make_manual_page --completion PROGRAM OUTPUT
#include <cstdio>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "common/bash_completion.h"
#include "common/file_access.h"
#include "common/manual_page.h"
#ifdef TONVAR_WINDOW_PAGES
#include "desktop/window_programs.h"
#endif

namespace {

struct Manual {
  const tonvar::CommandSpec* program = nullptr;
  std::vector<const tonvar::CommandSpec*> commands;
};

Manual ManualOf(const std::string& name) {
  Manual manual;
  if (name == tonvar::cli::TonvarProgram().name) {
    manual.program = &tonvar::cli::TonvarProgram();
    for (const tonvar::cli::Command& command : tonvar::cli::TonvarCommands())
      manual.commands.push_back(&command.spec);
  }
#ifdef TONVAR_WINDOW_PAGES
  for (const tonvar::ui::WindowProgram* window :
       {&tonvar::ui::TrackerProgram(), &tonvar::ui::FinderProgram()})
    if (name == window->command.name) manual.program = &window->command;
#endif
  return manual;
}

void Write(const char* path, const std::string& text) {
  tonvar::WriteFileAtomically(
      path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: make_manual_page PROGRAM TEMPLATE OUTPUT\n"
                 "       make_manual_page --completion PROGRAM OUTPUT\n");
    return 2;
  }
  const bool completion = std::string(argv[1]) == "--completion";
  const char* name = completion ? argv[2] : argv[1];
  try {
    const Manual manual = ManualOf(name);
    if (!manual.program) {
      std::fprintf(stderr, "make_manual_page: no program is called %s\n", name);
      return 2;
    }
    if (completion) {
      Write(argv[3], tonvar::BashCompletion(*manual.program, manual.commands));
      return 0;
    }
    const std::vector<uint8_t> bytes = tonvar::ReadFileBytes(argv[2], tonvar::kTextFileLimit);
    Write(argv[3], tonvar::ManualPage(std::string(bytes.begin(), bytes.end()), *manual.program,
                                      manual.commands));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_manual_page: %s\n", e.what());
    return 1;
  }
  return 0;
}
