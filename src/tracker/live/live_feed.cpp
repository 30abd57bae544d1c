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

bool SameSound(const LiveState& a, const LiveState& b) {
  return a.song.patterns.Bytes() == b.song.patterns.Bytes() &&
         a.song.orderList == b.song.orderList && a.song.tempo == b.song.tempo &&
         a.bank.samples == b.bank.samples && a.audible == b.audible && a.jam == b.jam &&
         a.jamPress == b.jamPress;
}

LiveFeed::LiveFeed(LiveRenderer renderer, std::shared_ptr<const LiveState> state)
    : renderer_(std::move(renderer)), state_(std::move(state)) {
  jamPress_ = state_->jamPress;
  if (state_->jam) renderer_.Jam(*state_->jam);
}

void LiveFeed::Publish(std::shared_ptr<const LiveState> state) {
  const std::lock_guard lock(mutex_);
  state_ = std::move(state);
}

std::shared_ptr<const LiveState> LiveFeed::Published() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

// A press starts the jam from the sample's first character; a release ends it.
void LiveFeed::Follow(const LiveState& state) {
  if (state.jamPress == jamPress_ && state.jam.has_value() == renderer_.Jamming()) return;
  jamPress_ = state.jamPress;
  if (state.jam)
    renderer_.Jam(*state.jam);
  else
    renderer_.EndJam();
}

bool LiveFeed::RenderRow() {
  if (Ended()) return false;
  std::optional<std::string> failure;
  try {
    if (pendingStart_ == pending_.size()) {
      pending_.clear();
      pendingStart_ = 0;
    }
    // Held for the row: the window may publish a newer state meanwhile.
    const std::shared_ptr<const LiveState> state = Published();
    Follow(*state);
    const std::optional<LiveRow> row =
        renderer_.RenderRow({state->song, state->bank, state->audible}, pending_);
    const std::lock_guard lock(mutex_);
    if (!row) {
      ended_ = true;
      return false;
    }
    rows_.push_back(*row);
    while (rows_.size() > 1 && rows_.front().firstSample + kRowMemorySamples < handed_)
      rows_.pop_front();
    return true;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "The live sound stopped on an unknown error.";
  }
  const std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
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
  const std::lock_guard lock(mutex_);
  handed_ += out.size();
}

uint64_t LiveFeed::Handed() const {
  const std::lock_guard lock(mutex_);
  return handed_;
}

std::optional<LiveRow> LiveFeed::RowAt(uint64_t sample) const {
  const std::lock_guard lock(mutex_);
  const auto after =
      std::upper_bound(rows_.begin(), rows_.end(), sample,
                       [](uint64_t s, const LiveRow& row) { return s < row.firstSample; });
  if (after == rows_.begin()) return std::nullopt;
  const LiveRow& row = *std::prev(after);
  if (sample >= row.firstSample + row.samples) return std::nullopt;
  return row;
}

std::optional<std::string> LiveFeed::Failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

bool LiveFeed::Ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

}  // namespace tonvar
