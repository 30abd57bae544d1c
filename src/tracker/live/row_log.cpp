// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/live/row_log.h"

namespace tonvar {

void RowLog::Start(const LiveRow& row) noexcept {
  const uint64_t number = started_.load(std::memory_order_relaxed) + 1;
  slots_[number % kRows].Store({number, row});
  started_.store(number, std::memory_order_release);
}

void RowLog::Rendered(uint64_t samples) noexcept {
  rendered_.store(samples, std::memory_order_release);
}

std::optional<LiveRow> RowLog::At(uint64_t sample) const {
  // In this order: every row that starts before `rendered` is among those `started` counts.
  const uint64_t rendered = rendered_.load(std::memory_order_acquire);
  const uint64_t started = started_.load(std::memory_order_acquire);
  if (sample >= rendered) return std::nullopt;
  uint64_t end = rendered;
  for (uint64_t number = started; number > 0 && started - number < kRows; --number) {
    const LoggedRow slot = slots_[number % kRows].Load();
    // Written over by a later row meanwhile: older than the log keeps.
    if (slot.number != number) return std::nullopt;
    if (slot.row.firstSample <= sample) {
      LiveRow row = slot.row;
      row.samples = static_cast<uint32_t>(end - row.firstSample);
      return row;
    }
    end = slot.row.firstSample;
  }
  return std::nullopt;
}

}  // namespace tonvar
