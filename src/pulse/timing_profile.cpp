// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/timing_profile.h"

#include <array>

namespace tonvar {

// Lists the selectable timing profiles and finds one by exact name from that same list.
std::span<const TimingProfile* const> TimingProfiles() {
  // Static because the returned span only views this array, which must outlive the call.
  static constexpr std::array<const TimingProfile*, 2> profiles = {&kPreviewTiming, &k48kTiming};
  return profiles;
}

const TimingProfile* TimingNamed(std::string_view name) {
  for (const TimingProfile* timing : TimingProfiles())
    if (timing->name == name) return timing;
  // An unknown name gives null, so callers must check before dereferencing.
  return nullptr;
}

}  // namespace tonvar
