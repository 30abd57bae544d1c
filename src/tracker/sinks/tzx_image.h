// SPDX-License-Identifier: GPL-3.0-or-later
// A TZX 1.20 tape image of a song: an archive-info block naming it, then its bits, exactly, in
// one pure-data block with the timing's pulse lengths. Emulators play it as the song itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/sinks/packed_bits.h"

namespace tonvar {

// The silence after the song.
constexpr uint16_t kTzxPauseMs = 1000;
// What the archive-info block says made the file.
inline constexpr std::string_view kTzxMaker = "Tonvar";

// The pure-data block holds at most this many bytes (its length field has three).
constexpr uint64_t kTzxMaxDataBytes = 0xFFFFFF;

// The whole file. The title is the archive's full title, anything but printable ASCII as '?',
// cut to 255 characters. A song of more than kTzxMaxDataBytes bytes raises.
std::vector<uint8_t> TzxImage(const PackedBits& bits, const TimingProfile& timing,
                              std::string_view title);

}  // namespace tonvar
