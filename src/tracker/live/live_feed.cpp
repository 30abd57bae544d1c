// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/live/live_feed.h"

#include <algorithm>

namespace tonvar {

namespace {

// A block ends on a bit, one pulse past the samples asked for at most.
constexpr size_t kPendingRoom = LiveFeed::kBlockSamples + 256;

}  // namespace

// published_ is declared before states_, so it copies the pointer before states_ moves it away;
// the other order would leave it null.
LiveFeed::LiveFeed(LiveRenderer renderer, std::shared_ptr<const LiveState> state)
    : renderer_(std::move(renderer)), published_(state), states_(std::move(state)) {
  pending_.reserve(kPendingRoom);
}

void LiveFeed::Publish(std::shared_ptr<const LiveState> state) {
  published_ = state;
  states_.Publish(std::move(state));
}

bool LiveFeed::RenderBlock(size_t wanted) noexcept {
  if (ended_.load(std::memory_order_relaxed)) return false;
  pending_.clear();
  pendingStart_ = 0;
  try {
    const LiveState& state = states_.Newest();
    const LiveSong now{state.song, state.bank, state.audible, state.jam ? &*state.jam : nullptr,
                       state.jamPress};
    const std::optional<LiveBlock> block =
        renderer_.RenderBlock(now, pending_, std::min(wanted, kBlockSamples));
    if (!block) {
      ended_.store(true, std::memory_order_release);
      return false;
    }
    // The row is logged before its sample count is raised, so a reader that sees the new samples
    // also finds the row they lie in.
    if (block->startsRow) rows_.Start(block->row);
    rows_.Rendered(renderer_.SamplesRendered());
    return true;
  } catch (...) {
    // The exception as it stands: its message is read on the window's thread, by Failure.
    failure_ = std::current_exception();
  }
  pending_.clear();
  // Stored last, with release: whoever reads ended_ as true through Ended, as Failure does, also
  // sees failure_ complete.
  ended_.store(true, std::memory_order_release);
  return false;
}

void LiveFeed::Pull(std::span<int16_t> out) noexcept {
  size_t done = 0;
  while (done < out.size()) {
    // A block may give more than was asked, and the rest waits in pending_: 100 wanted and 110
    // rendered leaves 10 for the next Pull.
    if (pendingStart_ == pending_.size() && !RenderBlock(out.size() - done)) break;
    const size_t n = std::min(out.size() - done, pending_.size() - pendingStart_);
    std::copy_n(pending_.begin() + static_cast<ptrdiff_t>(pendingStart_), n,
                out.begin() + static_cast<ptrdiff_t>(done));
    pendingStart_ += n;
    done += n;
  }
  std::fill(out.begin() + static_cast<ptrdiff_t>(done), out.end(), int16_t{0});
  // Silence counts as handed too. Only this thread writes handed_, so a load and a store do
  // without an atomic add.
  handed_.store(handed_.load(std::memory_order_relaxed) + out.size(), std::memory_order_release);
}

std::optional<std::string> LiveFeed::Failure() const {
  if (!Ended() || !failure_) return std::nullopt;
  try {
    std::rethrow_exception(failure_);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "The live sound stopped on an unknown error.";
  }
}

}  // namespace tonvar
