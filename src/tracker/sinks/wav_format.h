// The preview WAV both programs write: a fixed 44-byte header, then one pulse per bit.
#pragma once

#include <array>
#include <cstdint>

#include "common/byte_order.h"
#include "pulse/preview_wav.h"
#include "pulse/pulse_format.h"

namespace tonvar {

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
