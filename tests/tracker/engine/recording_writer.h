// SPDX-License-Identifier: GPL-3.0-or-later
// A writer that keeps the bits in memory as a text of '0' and '1'.
#pragma once

#include <string>

#include "tracker/engine/channel_mixer.h"

namespace tonvar::testing {

struct RecordingWriter {
  void Put(bool one) {
    if (watched) marks += static_cast<char>(watched->sample);
    bits += one ? '1' : '0';
  }

  std::string bits;
  // When set, the watched channel's sample number is noted with every bit.
  const ChannelState* watched = nullptr;
  std::string marks;
};

}  // namespace tonvar::testing
