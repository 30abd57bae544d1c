// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/removed_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace tonvar {

namespace {

// Fixed room that a signal handler may read without a lock or an allocation.
struct Slot {
  enum State { kFree, kFilling, kHeld };
  std::atomic<int> state{kFree};
  std::array<char, 4096> path{};
};
std::array<Slot, 16> slots;
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal) {
  const int saved = errno;
  for (Slot& slot : slots)
    if (slot.state.load() == Slot::kHeld) ::unlink(slot.path.data());
  errno = saved;
  // The handler was reset on entry: raised again, the signal ends the process as it would have.
  ::raise(signal);
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& file) {
  std::error_code failed;
  const std::string path = std::filesystem::absolute(file, failed).string();
  if (failed || path.size() >= slots[0].path.size()) return;
  for (size_t i = 0; i < slots.size(); ++i) {
    int expected = Slot::kFree;
    if (!slots[i].state.compare_exchange_strong(expected, Slot::kFilling)) continue;
    std::memcpy(slots[i].path.data(), path.c_str(), path.size() + 1);
    slots[i].state.store(Slot::kHeld);
    slot_ = static_cast<int>(i);
    return;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  if (slot_ >= 0) slots[static_cast<size_t>(slot_)].state.store(Slot::kFree);
}

void RemoveHeldFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace tonvar
