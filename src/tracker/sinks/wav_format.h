// The preview WAV both programs write: a fixed 44-byte header, then one pulse per bit.
#pragma once

#include <array>
#include <cstdint>

#include "common/byte_order.h"

namespace tonvar {

inline constexpr const char* kPreviewFileName = "Kobsnd.wav";

constexpr int kWavHeaderSize = 44;
constexpr int kRiffSizeOffset = 4;
constexpr int kDataSizeOffset = 40;

// The two size fields hold placeholders until the writer closes the file.
constexpr std::array<uint8_t, kWavHeaderSize> kWavHeaderTemplate = {
    'R',  'I',  'F',  'F',  0xC4, 0xEA, 0x1A, 0x00,  // 1764036
    'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  16,   0,    0,    0,
    1,    0,    1,    0,    0x44, 0xAC, 0x00, 0x00,                          // 44100 Hz
    0x88, 0x58, 0x01, 0x00,                                                  // 88200 bytes/s
    2,    0,    16,   0,    'd',  'a',  't',  'a',  0xA0, 0xEA, 0x1A, 0x00,  // 1764000
};

constexpr int16_t kPulseLevel = 2000;

// A pulse is a stretch of silence, then a stretch at the pulse level.
struct PulseShape {
  int silentSamples;
  int loudSamples;
  constexpr int Samples() const { return silentSamples + loudSamples; }
  constexpr int Bytes() const { return 2 * Samples(); }
};
constexpr PulseShape kZeroPulse{11, 10};
constexpr PulseShape kOnePulse{21, 20};

template <PulseShape shape>
constexpr std::array<uint8_t, shape.Bytes()> PulseBytes() {
  std::array<uint8_t, shape.Bytes()> bytes{};
  constexpr auto level = LittleEndianBytes(static_cast<uint16_t>(kPulseLevel));
  for (int i = shape.silentSamples; i < shape.Samples(); ++i) {
    bytes[2 * i] = level[0];
    bytes[2 * i + 1] = level[1];
  }
  return bytes;
}
constexpr auto kZeroPulseBytes = PulseBytes<kZeroPulse>();
constexpr auto kOnePulseBytes = PulseBytes<kOnePulse>();

}  // namespace tonvar
