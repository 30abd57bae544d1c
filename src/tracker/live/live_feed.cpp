// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/live/live_feed.h"

#include <algorithm>
#include <exception>

#include "common/errors.h"
#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

// Rows are kept this long behind the last sample handed: the device plays far less than this
// from its buffer, and the cursor asks only for what it has played.
constexpr uint64_t kRowMemorySamples = 4 * kSampleRate;

}  // namespace

LiveFeed::LiveFeed(LiveRenderer renderer, Now now)
    : renderer_(std::move(renderer)), now_(std::move(now)) {}

bool LiveFeed::RenderRow() {
  if (ended_) return false;
  try {
    if (pendingStart_ == pending_.size()) {
      pending_.clear();
      pendingStart_ = 0;
    }
    const std::optional<LiveRow> row = renderer_.RenderRow(now_(), pending_);
    if (!row) {
      ended_ = true;
      return false;
    }
    rows_.push_back(*row);
    while (rows_.size() > 1 && rows_.front().firstSample + kRowMemorySamples < handed_)
      rows_.pop_front();
    return true;
  } catch (const std::exception& error) {
    failure_ = error.what();
  } catch (...) {
    failure_ = "The live sound stopped on an unknown error.";
  }
  ended_ = true;
  return false;
}

void LiveFeed::Pull(std::span<int16_t> out) noexcept {
  size_t done = 0;
  while (done < out.size()) {
    if (pendingStart_ == pending_.size() && !RenderRow()) break;
    const size_t n = std::min(out.size() - done, pending_.size() - pendingStart_);
    std::copy_n(pending_.begin() + static_cast<ptrdiff_t>(pendingStart_), n,
                out.begin() + static_cast<ptrdiff_t>(done));
    pendingStart_ += n;
    done += n;
  }
  std::fill(out.begin() + static_cast<ptrdiff_t>(done), out.end(), int16_t{0});
  handed_ += out.size();
}

std::optional<LiveRow> LiveFeed::RowAt(uint64_t sample) const {
  const auto after =
      std::upper_bound(rows_.begin(), rows_.end(), sample,
                       [](uint64_t s, const LiveRow& row) { return s < row.firstSample; });
  if (after == rows_.begin()) return std::nullopt;
  const LiveRow& row = *std::prev(after);
  if (sample >= row.firstSample + row.samples) return std::nullopt;
  return row;
}

}  // namespace tonvar
