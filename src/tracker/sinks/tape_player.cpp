// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tape_player.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "common/byte_order.h"

namespace tonvar {

namespace {

// tape_player.asm assembled, up to its data; a test assembles the source and compares.
constexpr std::array<uint8_t, 108> kInstructions = {
    0xF3,                    // start: di
    0x3A, 0x48, 0x5C,        // ld a,(BORDCR)
    0x0F,                    // rrca
    0x0F,                    // rrca
    0x0F,                    // rrca
    0xE6, 0x07,              // and 7
    0x32, 0x6C, 0x80,        // ld (speakerOff),a
    0xF6, 0x10,              // or 16
    0x32, 0x6D, 0x80,        // ld (speakerOn),a
    0xED, 0x5B, 0x72, 0x80,  // ld de,(whole)
    0x21, 0x74, 0x80,        // ld hl,bits
    0x4E,                    // ld c,(hl)
    0x23,                    // inc hl
    0xC3, 0x48, 0x80,        // jp fetch
    0x3A, 0x6C, 0x80,        // loop: ld a,(speakerOff)
    0xD3, 0xFE,              // out (254),a
    0xCB, 0x7A,              // bit 7,d
    0xC2, 0x6A, 0x80,        // jp nz,done
    0x06, 0x04,              // ld b,4
    0x10, 0xFE,              // pad: djnz pad
    0x7E,                    // ld a,(hl)
    0x00,                    // nop
    0xDD, 0x46, 0x00,        // ld b,(ix+0)
    0x10, 0xFE,              // wait1: djnz wait1
    0xDD, 0x46, 0x01,        // ld b,(ix+1)
    0x05,                    // wait2: dec b
    0x20, 0xFD,              // jr nz,wait2
    0x3A, 0x6D, 0x80,        // ld a,(speakerOn)
    0xD3, 0xFE,              // out (254),a
    0xDD, 0x46, 0x00,        // ld b,(ix+0)
    0x10, 0xFE,              // wait3: djnz wait3
    0xDD, 0x46, 0x01,        // ld b,(ix+1)
    0x05,                    // wait4: dec b
    0x20, 0xFD,              // jr nz,wait4
    0xCB, 0x21,              // fetch: sla c
    0xCA, 0x53, 0x80,        // jp z,refill
    0x7E,                    // ld a,(hl)
    0x7E,                    // ld a,(hl)
    0x7E,                    // ld a,(hl)
    0xC3, 0x59, 0x80,        // jp select
    0x4E,                    // refill: ld c,(hl)
    0x23,                    // inc hl
    0x1B,                    // dec de
    0x37,                    // scf
    0xCB, 0x11,              // rl c
    0xDA, 0x63, 0x80,        // select: jp c,oneBit
    0xDD, 0x21, 0x6E, 0x80,  // ld ix,zeroWait
    0xC3, 0x1D, 0x80,        // jp loop
    0xDD, 0x21, 0x70, 0x80,  // oneBit: ld ix,oneWait
    0xC3, 0x1D, 0x80,        // jp loop
    0xFB,                    // done: ei
    0xC9,                    // ret
};

// speakerOff and speakerOn, which the player sets itself from the border colour.
constexpr std::array<uint8_t, 2> kSpeakerValues = {0, 16};

PulseWait WaitOf(const TimingProfile& timing, bool one) {
  const std::optional<PulseWait> wait = WaitFor(timing.pulseTStates[one]);
  if (!wait) throw std::logic_error("the player cannot time a pulse of this length");
  return *wait;
}

}  // namespace

std::vector<uint8_t> PlayerCode(const TimingProfile& timing, uint16_t wholeBytes) {
  const PulseWait zero = WaitOf(timing, false);
  const PulseWait one = WaitOf(timing, true);
  const auto whole = LittleEndianBytes(wholeBytes);
  const std::array<uint8_t, kPlayerSize - kInstructions.size()> data = {
      kSpeakerValues[0], kSpeakerValues[1], zero.turns13, zero.turns16,
      one.turns13,       one.turns16,       whole[0],     whole[1]};
  std::vector<uint8_t> code(kPlayerSize);
  std::copy(data.begin(), data.end(),
            std::copy(kInstructions.begin(), kInstructions.end(), code.begin()));
  return code;
}

std::vector<uint8_t> PlayerSong(const PackedBits& bits) {
  const uint64_t partBits = bits.count % 8;
  std::vector<uint8_t> song;
  song.reserve(bits.count / 8 + 1);
  uint8_t first = static_cast<uint8_t>(0x80 >> partBits);
  for (uint64_t i = 0; i < partBits; ++i)
    first = static_cast<uint8_t>(first | bits.At(i) << (7 - i));
  song.push_back(first);
  for (uint64_t i = partBits; i < bits.count; i += 8) {
    uint8_t byte = 0;
    for (uint64_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte * 2 + bits.At(i + k));
    song.push_back(byte);
  }
  return song;
}

std::vector<uint8_t> PlayerBlock(const PackedBits& bits, const TimingProfile& timing) {
  if (bits.count > kPlayerMaxBits) throw std::length_error("the song does not fit the memory");
  std::vector<uint8_t> block = PlayerCode(timing, static_cast<uint16_t>(bits.count / 8));
  const std::vector<uint8_t> song = PlayerSong(bits);
  block.insert(block.end(), song.begin(), song.end());
  return block;
}

}  // namespace tonvar
