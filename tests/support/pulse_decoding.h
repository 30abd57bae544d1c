// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a preview WAV's pulses back into bits, builds the preview's sound of bits, and packs
// bits as the binary compiler does, so that tests can check what both outputs carry, built
// here sample by sample and bit by bit rather than by the writers' own tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonvar::testing {

// 21 samples are a 0, 41 a 1; anything else ends the text with '?'.
inline std::string BitsOfWav(const std::vector<uint8_t>& wav) {
  std::string bits;
  size_t sample = 44;
  while (sample < wav.size()) {
    size_t start = sample;
    while (sample + 1 < wav.size() && wav[sample] == 0 && wav[sample + 1] == 0) sample += 2;
    while (sample + 1 < wav.size() && wav[sample] == 0xD0 && wav[sample + 1] == 0x07) sample += 2;
    size_t samples = (sample - start) / 2;
    if (samples == 21)
      bits += '0';
    else if (samples == 41)
      bits += '1';
    else
      return bits + "?";
  }
  return bits;
}

// The preview's sample bytes of a bit text: 11 silent and 10 loud samples (2000) for a '0', 21
// and 20 for a '1'.
inline std::vector<uint8_t> PreviewSoundOf(const std::string& bits) {
  std::vector<uint8_t> bytes;
  for (char b : bits) {
    const size_t silent = b == '1' ? 21 : 11;
    bytes.insert(bytes.end(), 2 * silent, 0);
    for (size_t i = 1; i < silent; ++i) bytes.insert(bytes.end(), {0xD0, 0x07});
  }
  return bytes;
}

// The bits eight to a byte, earliest first, with the compiler's tail of nine 0 bits.
inline std::vector<uint8_t> PackWithTail(std::string bits) {
  bits += std::string(9, '0');
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 8 <= bits.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte * 2 + (bits[i + k] == '1'));
    bytes.push_back(byte);
  }
  return bytes;
}

}  // namespace tonvar::testing
