// SPDX-License-Identifier: GPL-3.0-or-later
// The machine-code player a TAP image carries: it plays the song's bits that follow it on the
// 48K machine's speaker, each bit two pulses of the timing's length, and returns to BASIC. Its
// source is tape_player.asm beside this file; the bytes here are that source assembled.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/sinks/packed_bits.h"

namespace tonvar {

// Where the loader puts the player and runs it.
constexpr uint16_t kPlayerAddress = 32768;
// The player's bytes before the song.
constexpr int kPlayerSize = 116;

// The counts of the two wait loops that make a pulse last tStates from OUT to OUT: the loop
// takes 135 T-states around them, the first loop 13 a turn and the second 16.
struct PulseWait {
  uint8_t turns13;
  uint8_t turns16;
};
constexpr int kPulseOverhead = 135;
constexpr std::optional<PulseWait> WaitFor(int tStates) {
  for (int turns16 = 1; turns16 <= 13; ++turns16) {
    const int rest = tStates - kPulseOverhead - 16 * turns16;
    if (rest < 13 || rest % 13 != 0 || rest / 13 > 255) continue;
    return PulseWait{static_cast<uint8_t>(rest / 13), static_cast<uint8_t>(turns16)};
  }
  return std::nullopt;
}
static_assert(WaitFor(kPreviewTiming.pulseTStates[0]) && WaitFor(kPreviewTiming.pulseTStates[1]) &&
              WaitFor(k48kTiming.pulseTStates[0]) && WaitFor(k48kTiming.pulseTStates[1]));

// The player for the timing, before a song of wholeBytes whole bytes after its first.
std::vector<uint8_t> PlayerCode(const TimingProfile& timing, uint16_t wholeBytes);

// The song as the player reads it: a byte holding the bits that do not fill a byte (count mod
// 8), a 1 bit below them and zeros, then the whole bytes.
std::vector<uint8_t> PlayerSong(const PackedBits& bits);

// The most bits the player and its song can hold in the memory from kPlayerAddress to the top.
constexpr uint64_t kPlayerMaxBits = (65536 - kPlayerAddress - kPlayerSize - 1) * 8 + 7;

// The code block: the player, then the song. At most kPlayerMaxBits bits.
std::vector<uint8_t> PlayerBlock(const PackedBits& bits, const TimingProfile& timing);

}  // namespace tonvar
