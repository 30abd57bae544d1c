// SPDX-License-Identifier: GPL-3.0-or-later
// The signal a cassette holds for a TAP image, as the machine's ROM saves each block: a pilot
// tone, two sync pulses, every byte's bits (the top one first) as two pulses each, and a pause.
// Written as a WAV for recording to a real tape or playing into a real machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace tonvar {

// The ROM's pulse lengths in T-states.
constexpr uint32_t kPilotPulse = 2168;
constexpr uint32_t kHeaderPilotPulses = 8063;  // before a block whose flag is below 128
constexpr uint32_t kDataPilotPulses = 3223;
constexpr uint32_t kFirstSyncPulse = 667;
constexpr uint32_t kSecondSyncPulse = 735;
constexpr uint32_t kZeroBitPulse = 855;
constexpr uint32_t kOneBitPulse = 1710;
// The silence after each block, 1000 ms.
constexpr uint32_t kBlockPause = 3500000;

// Hands every stretch between two level changes of the image's signal, in T-states, in order:
// the pause after a block is one. A TAP block that claims more bytes than the image holds
// raises "Read beyond end of file".
void ForEachTapePulse(std::span<const uint8_t> tap, const std::function<void(uint32_t)>& pulse);

// The level of the tape WAV's samples: high, then low, changing at every pulse.
constexpr int16_t kTapeLevel = 24000;

// Writes the image's signal as a 16-bit mono WAV at 44100 Hz, each level change at the sample
// nearest its exact time, starting high.
void WriteTapeWav(const std::filesystem::path& path, std::span<const uint8_t> tap);

}  // namespace tonvar
