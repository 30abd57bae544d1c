// SPDX-License-Identifier: GPL-3.0-or-later
// Where the rows of the live sound went: written by the sound's thread as it renders them, read
// by the window's playback cursor, neither waiting for the other (the sound's thread never
// waits at all). A fixed ring of the last rows: nothing is allocated while it plays.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "common/seqlock_value.h"
#include "tracker/live/live_renderer.h"

namespace tonvar {

// A row in the log.
struct LoggedRow {
  uint64_t number = 0;  // counted from 1; 0 while the slot is empty
  LiveRow row{};
};

class RowLog {
 public:
  // Rows kept: over 8 s at the fastest tempo (16 ms a row), far more than the device holds.
  static constexpr uint64_t kRows = 512;

  // The writing thread (one): a row starts at row.firstSample; then the stream holds
  // `samples` samples, the last of them in the row last started.
  void Start(const LiveRow& row) noexcept;
  void Rendered(uint64_t samples) noexcept;

  // Any thread: the row whose sound holds stream sample `sample`, among the last kRows, with
  // its samples rendered so far.
  std::optional<LiveRow> At(uint64_t sample) const;

 private:
  std::array<SeqlockValue<LoggedRow>, kRows> slots_;
  std::atomic<uint64_t> started_ = 0;
  std::atomic<uint64_t> rendered_ = 0;
};

}  // namespace tonvar
