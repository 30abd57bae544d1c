// SPDX-License-Identifier: GPL-3.0-or-later
// Mute and solo per channel, for the preview only: which channels are heard, and the small
// channel number labels that switch them.
#pragma once

#include <array>

#include "tracker/engine/renderer.h"
#include "tracker/song/song_data.h"

namespace tonvar::tracker {

class ChannelMutes {
 public:
  // Channels 1..4. Muting a soloed channel ends its solo, and soloing a muted one unmutes it.
  void ToggleMute(int channel);
  void ToggleSolo(int channel);
  bool Muted(int channel) const { return muted_[Index(channel)]; }
  bool Soloed(int channel) const { return soloed_[Index(channel)]; }
  // With any channel soloed, only soloed channels are heard; otherwise all but the muted.
  bool Heard(int channel) const;
  ChannelMask Audible() const;

 private:
  static size_t Index(int channel);
  std::array<bool, kChannelCount> muted_{};
  std::array<bool, kChannelCount> soloed_{};
};

}  // namespace tonvar::tracker
