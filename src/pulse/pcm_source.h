// SPDX-License-Identifier: GPL-3.0-or-later
// A sound made while it plays: the audio device asks for the next samples, and the source
// renders them then.
#pragma once

#include <cstdint>
#include <span>

namespace tonvar {

class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // Fills out with the next samples (16-bit, mono, 44100 a second), silence where there is no
  // more sound. Never raises: it runs inside the audio device's request, on the player's own
  // thread.
  virtual void Pull(std::span<int16_t> out) noexcept = 0;
};

}  // namespace tonvar
