// SPDX-License-Identifier: GPL-3.0-or-later
// Hands the live renderer's sound to the audio device: rows are rendered when the device asks
// for samples the rows so far do not hold, so that an edit waits at most for the rest of the
// row already rendered. Remembers where each row went, for the playback cursor.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pulse/pcm_source.h"
#include "tracker/live/live_renderer.h"

namespace tonvar {

class LiveFeed : public PcmSource {
 public:
  // now says what the next row reads; it is asked on the thread that pulls, once per row.
  using Now = std::function<LiveSong()>;
  LiveFeed(LiveRenderer renderer, Now now);

  // Renders rows until out is full. An error ends the sound (silence from there on) and is
  // kept for Failure; so is the end of a song whose order list lost its start entry.
  void Pull(std::span<int16_t> out) noexcept override;

  LiveRenderer& Renderer() { return renderer_; }
  // The samples handed to the device so far.
  uint64_t Handed() const { return handed_; }
  // The row whose sound holds stream sample `sample`, among the last few seconds handed.
  std::optional<LiveRow> RowAt(uint64_t sample) const;
  // The message of the error that ended the sound.
  const std::optional<std::string>& Failure() const { return failure_; }
  bool Ended() const { return ended_; }

 private:
  bool RenderRow();

  LiveRenderer renderer_;
  Now now_;
  std::vector<int16_t> pending_;  // rendered, not yet handed
  size_t pendingStart_ = 0;
  uint64_t handed_ = 0;
  std::deque<LiveRow> rows_;
  std::optional<std::string> failure_;
  bool ended_ = false;
};

}  // namespace tonvar
