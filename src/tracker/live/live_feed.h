// SPDX-License-Identifier: GPL-3.0-or-later
// Hands the live renderer's sound to the audio device: rows are rendered when the device asks
// for samples the rows so far do not hold, so that an edit waits at most for the rest of the
// row already rendered. Remembers where each row went, for the playback cursor.
//
// The device pulls on a thread of its own, so that a busy window never starves it; the window
// owns the document and publishes a copy of what the sound reads (LiveState) after each change.
// The pulling thread takes the newest copy at the start of every row: the two never share a
// value that either writes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pulse/pcm_source.h"
#include "tracker/live/live_renderer.h"

namespace tonvar {

// Everything the sound reads while it plays, as the window had it at one moment.
struct LiveState {
  SongData song;
  SampleBank bank;
  ChannelMask audible = kAllChannels;
  // The sample held over the music, and which press it is: a new press starts it afresh.
  std::optional<SmpRec> jam = std::nullopt;
  uint64_t jamPress = 0;
};

// True when the sound of a and b is the same: what a state holds beyond that is not compared.
bool SameSound(const LiveState& a, const LiveState& b);

class LiveFeed : public PcmSource {
 public:
  LiveFeed(LiveRenderer renderer, std::shared_ptr<const LiveState> state);

  // Any thread: the next row rendered reads state.
  void Publish(std::shared_ptr<const LiveState> state);
  std::shared_ptr<const LiveState> Published() const;

  // The pulling thread: renders rows until out is full. An error ends the sound (silence from
  // there on) and is kept for Failure; so is the end of a song whose order list lost its start
  // entry.
  void Pull(std::span<int16_t> out) noexcept override;

  // Only while nothing pulls, or on the pulling thread.
  LiveRenderer& Renderer() { return renderer_; }

  // Any thread. The samples handed to the device so far.
  uint64_t Handed() const;
  // The row whose sound holds stream sample `sample`, among the last few seconds handed.
  std::optional<LiveRow> RowAt(uint64_t sample) const;
  // The message of the error that ended the sound.
  std::optional<std::string> Failure() const;
  bool Ended() const;

 private:
  bool RenderRow();
  void Follow(const LiveState& state);

  // Touched by the pulling thread only.
  LiveRenderer renderer_;
  std::vector<int16_t> pending_;  // rendered, not yet handed
  size_t pendingStart_ = 0;
  uint64_t jamPress_ = 0;

  // Shared with the other threads.
  mutable std::mutex mutex_;
  std::shared_ptr<const LiveState> state_;
  uint64_t handed_ = 0;
  std::deque<LiveRow> rows_;
  std::optional<std::string> failure_;
  bool ended_ = false;
};

}  // namespace tonvar
