// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/channel_mute.h"

#include <algorithm>

#include "common/errors.h"

namespace tonvar::tracker {

// Every access to the two arrays by channel number comes through here, so a bad number raises
// before anything changes.
size_t ChannelMutes::Index(int channel) {
  if (channel < 1 || channel > kChannelCount) throw RangeError();
  return static_cast<size_t>(channel - 1);
}

void ChannelMutes::ToggleMute(int channel) {
  const size_t i = Index(channel);
  muted_[i] = !muted_[i];
  // Clearing the solo here, and the mute in ToggleSolo, keeps a channel from being both at once.
  if (muted_[i]) soloed_[i] = false;
}

void ChannelMutes::ToggleSolo(int channel) {
  const size_t i = Index(channel);
  soloed_[i] = !soloed_[i];
  if (soloed_[i]) muted_[i] = false;
}

bool ChannelMutes::Heard(int channel) const {
  const bool anySolo = std::find(soloed_.begin(), soloed_.end(), true) != soloed_.end();
  return anySolo ? Soloed(channel) : !Muted(channel);
}

ChannelMask ChannelMutes::Audible() const {
  ChannelMask mask = 0;
  // Channel n is bit n - 1: with only channel 2 muted the mask is 1 + 4 + 8 = 13.
  for (int channel = 1; channel <= kChannelCount; ++channel)
    if (Heard(channel)) mask |= static_cast<ChannelMask>(1 << (channel - 1));
  return mask;
}

}  // namespace tonvar::tracker
