// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tonvar companion in-process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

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

}  // namespace tonvar::testing
