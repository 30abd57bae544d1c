// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tonvar companion in-process and keeps what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/temp_dir.h"

namespace tonvar::testing {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

inline Outcome Tonvar(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = cli::RunTonvar(args, out, err);
  return {code, out.str(), err.str()};
}

// Runs tonvar in a child that an alarm stops after 20 s: an output that blocks shows as a hang
// instead of stalling the suite. The child's standard error comes back through a file in the
// current folder.
inline Outcome TonvarWithin(const std::vector<std::string>& args) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    const Outcome run = Tonvar(args);
    WriteBytes("child-stderr", run.err);
    std::_Exit(run.code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string err = ReadText("child-stderr");
  std::filesystem::remove("child-stderr");
  if (!WIFEXITED(status))
    return {-1, "", "hung or crashed: signal " + std::to_string(WTERMSIG(status))};
  return {WEXITSTATUS(status), "", err};
}

}  // namespace tonvar::testing
