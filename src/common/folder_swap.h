// SPDX-License-Identifier: GPL-3.0-or-later
// Folders built beside their places and swapped in only once all of them are whole, so that a
// failed or killed run leaves the previous folders as they were.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/work_names.h"

namespace tonvar {

// The folders are built in into/PREFIX<process id>-<random suffix>, which holds the previous
// folders after the swap and is removed with this object; what a killed run left there is
// removed by the next swap into the same folder. A folder of into that is a symbolic link
// stays one: the new folder takes the place of the link's target.
class FolderSwap {
 public:
  // into must exist. Removes the build folders of dead processes.
  FolderSwap(const std::filesystem::path& into, std::string_view prefix);
  FolderSwap(const FolderSwap&) = delete;
  FolderSwap& operator=(const FolderSwap&) = delete;
  ~FolderSwap();

  // Where the new folders are to be built; not created yet.
  const std::filesystem::path& BuildFolder() const { return build_; }

  // Syncs the build's file system, then swaps each named folder of the build with its
  // namesake in into (or the target of that link), which may be missing, in order. A
  // namesake that is not a folder is refused before anything is swapped. A failure swaps back
  // those already swapped; only a kill between two swaps leaves new folders beside old ones.
  void SwapIn(std::initializer_list<std::string_view> names);

 private:
  // Where the new folder `name` must stand to be exchanged with live, the target of a link.
  std::filesystem::path BesideLinkTarget(std::string_view name, const std::filesystem::path& live);

  std::string prefix_;
  std::filesystem::path into_;
  WorkName buildName_;
  std::filesystem::path build_;
  // Build folders beside the targets of links, removed with this object.
  std::vector<std::unique_ptr<WorkName>> besideNames_;
  std::vector<std::filesystem::path> beside_;
};

}  // namespace tonvar
