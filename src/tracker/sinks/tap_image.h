// SPDX-License-Identifier: GPL-3.0-or-later
// A TAP tape image that loads and plays a song on a 48K machine by itself: a BASIC loader that
// runs at once, then the player with the song as a code block, each block as the machine's ROM
// saves it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/sinks/packed_bits.h"

namespace tonvar {

// What the ROM's flag byte says a block is.
constexpr uint8_t kHeaderFlag = 0x00;
constexpr uint8_t kDataFlag = 0xFF;
// The types a header names.
constexpr uint8_t kProgramType = 0;
constexpr uint8_t kBytesType = 3;

// A block: its length (little-endian, flag and checksum included), the flag, the data, and the
// checksum, the exclusive-or of the flag and every data byte.
std::vector<uint8_t> TapBlock(uint8_t flag, std::span<const uint8_t> data);

// The 17 bytes of a header: type, name padded with spaces to 10, the length of the data block
// and two parameters (a program: its auto-run line and its length; bytes: their address and
// 32768).
std::vector<uint8_t> TapHeader(uint8_t type, std::string_view name, uint16_t length,
                               uint16_t param1, uint16_t param2);

// The name a header gives a song's blocks: its first 10 characters, anything but printable
// ASCII as '?'.
std::string TapeName(std::string_view title);

// The BASIC line that loads and starts the player, as tokens:
//   10 CLEAR 32767: LOAD ""CODE : RANDOMIZE USR 32768
constexpr uint16_t kLoaderLine = 10;
std::vector<uint8_t> LoaderProgram();

// The loader's header and program, then the code block's header and the player with the song.
// A song longer than the memory above 32768 holds raises "The song is too long for the
// machine's memory", with how many seconds of it fit.
std::vector<uint8_t> TapImage(const PackedBits& bits, const TimingProfile& timing,
                              std::string_view title);

}  // namespace tonvar
