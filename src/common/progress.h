// SPDX-License-Identifier: GPL-3.0-or-later
// How far a long job has come, and the caller's way to stop it: the window runs its long
// exports on a worker with a progress bar and Cancel.
#pragma once

#include <cstdint>
#include <functional>

#include "common/errors.h"

namespace tonvar {

// Told now and then how much of the whole job is done (done of total, in the job's own unit);
// returning false stops the job, which then throws Cancelled. Called on the job's thread.
using ProgressHook = std::function<bool(uint64_t done, uint64_t total)>;

// A job stopped by its caller. Every output it was writing is left as it was before the job.
class Cancelled : public Error {
 public:
  Cancelled() : Error("Cancelled") {}
};

// Reports to hook, when there is one; throws Cancelled when it says stop.
inline void ReportProgress(const ProgressHook& hook, uint64_t done, uint64_t total) {
  if (hook && !hook(done, total)) throw Cancelled();
}

}  // namespace tonvar
