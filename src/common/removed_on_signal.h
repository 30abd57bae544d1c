// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files a run keeps beside the user's while it works, removed when a signal ends
// the process: Ctrl+C, a kill's SIGTERM, a closed terminal's SIGHUP, a reader gone from a pipe.
// A SIGKILL cannot be caught: what it leaves, the next output in that folder removes.
#pragma once

#include <filesystem>

namespace tonvar {

// Holds file for removal on a signal while the object lives. Up to 16 files are held at a
// time; one past them is left to the next run's clean-up.
class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::filesystem::path& file);
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal();

 private:
  int slot_ = -1;
};

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the files held, then end the process as the
// signal would have; a signal the process was started to ignore stays ignored. For a program
// without a window, whose toolkit would have its own way.
void RemoveHeldFilesOnSignals();

}  // namespace tonvar
