// SPDX-License-Identifier: GPL-3.0-or-later
// Hands the live renderer's sound to the audio device: blocks of a few milliseconds are
// rendered when the device asks for samples, so that a mute is heard within one block of what
// the device holds and a cell when its row starts. Remembers where each row went, for the
// playback cursor.
//
// The device pulls on a thread of its own, the sound's, which never waits, allocates or frees
// once it plays: the window owns the document and publishes an immutable copy of what the
// sound reads (LiveState) after each change, and the sound's thread takes the newest copy at
// the start of every block through a lock-free exchange (TripleBuffer); copies it no longer
// reads are freed by the window's thread when it publishes again. What the window reads back
// (the samples handed, the rows, the end) is in atomics the sound's thread writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/triple_buffer.h"
#include "pulse/pcm_source.h"
#include "tracker/live/live_renderer.h"
#include "tracker/live/row_log.h"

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

class LiveFeed : public PcmSource {
 public:
  // The longest block: 2.9 ms, a fraction of the device's buffer.
  static constexpr size_t kBlockSamples = 128;

  LiveFeed(LiveRenderer renderer, std::shared_ptr<const LiveState> state);

  // The publishing thread (the window's; one at a time): the blocks rendered from then on read
  // state. Frees the copies the pulling thread has let go of.
  void Publish(std::shared_ptr<const LiveState> state);
  // The publishing thread: the last state published.
  std::shared_ptr<const LiveState> Published() const { return published_; }

  // The pulling thread: renders blocks until out is full. An error ends the sound (silence from
  // there on) and is kept for Failure; so is the end of a song whose order list lost its start
  // entry.
  void Pull(std::span<int16_t> out) noexcept override;

  // Only while nothing pulls, or on the pulling thread.
  LiveRenderer& Renderer() { return renderer_; }

  // Any thread. The samples handed to the device so far.
  uint64_t Handed() const { return handed_.load(std::memory_order_acquire); }
  // The row whose sound holds stream sample `sample`, among the last rows rendered (over 8 s);
  // a row still being rendered counts the samples rendered so far.
  std::optional<LiveRow> RowAt(uint64_t sample) const { return rows_.At(sample); }
  // The message of the error that ended the sound.
  std::optional<std::string> Failure() const;
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  bool RenderBlock(size_t wanted) noexcept;

  // Touched by the pulling thread only.
  LiveRenderer renderer_;
  std::vector<int16_t> pending_;  // rendered, not yet handed; its room reserved once
  size_t pendingStart_ = 0;

  // The publishing thread's.
  std::shared_ptr<const LiveState> published_;

  // Written by one thread, read by the other.
  TripleBuffer<LiveState> states_;
  RowLog rows_;
  std::atomic<uint64_t> handed_ = 0;
  std::exception_ptr failure_;  // written before ended_, never after
  std::atomic<bool> ended_ = false;
};

}  // namespace tonvar
