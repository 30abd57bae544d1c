// SPDX-License-Identifier: GPL-3.0-or-later
// Names of what a run keeps beside the user's files while it works (a temporary file, a build
// folder), and the clean-up of those that killed runs left. A name has one fixed form,
// PREFIX<process id>-<16 hexadecimal digits>, so that a user's file that merely starts like one
// is never taken for a leftover.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonvar {

// A fresh name of the fixed form, held by this process while the object lives: the clean-up
// leaves it alone even where another process of the same id left names of its own.
class WorkName {
 public:
  explicit WorkName(std::string_view prefix);
  WorkName(const WorkName&) = delete;
  WorkName& operator=(const WorkName&) = delete;
  ~WorkName();

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Whether name is PREFIX, a process id, '-' and 16 lowercase hexadecimal digits, nothing more;
// the id is stored in pid.
bool IsWorkName(std::string_view name, std::string_view prefix, long& pid);

// Whether a process with this id still runs: leftovers of dead ones may be cleaned up.
bool ProcessIsAlive(long pid);

// What killed runs left in folder: the entries named in the fixed form whose process is gone,
// and those of this process's own id that it does not hold (an earlier process of the same id
// left them: ids repeat, in a container at every start). Entries of a running process are left
// to it.
std::vector<std::filesystem::path> LeftoversOfDeadProcesses(const std::filesystem::path& folder,
                                                            std::string_view prefix);

}  // namespace tonvar
