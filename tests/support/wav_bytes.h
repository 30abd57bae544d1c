// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small WAV files in memory for the tests of the preview reader and the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_order.h"

namespace tonvar::testing {

struct WavFormat {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
};

template <std::unsigned_integral T>
void Put(std::string& out, T value) {
  for (uint8_t byte : LittleEndianBytes(value)) out += static_cast<char>(byte);
}
inline void Put32(std::string& out, uint32_t value) {
  Put(out, value);
}
inline void Put16(std::string& out, uint16_t value) {
  Put(out, value);
}

inline std::string FmtChunk(WavFormat f) {
  std::string chunk = "fmt ";
  Put32(chunk, 16);
  Put16(chunk, f.format);
  Put16(chunk, f.channels);
  Put32(chunk, f.rate);
  Put32(chunk, f.rate * f.channels * f.bits / 8);
  Put16(chunk, static_cast<uint16_t>(f.channels * f.bits / 8));
  Put16(chunk, f.bits);
  return chunk;
}

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string chunk = id;
  Put32(chunk, static_cast<uint32_t>(body.size()));
  chunk += body;
  if (body.size() % 2) chunk += '\0';
  return chunk;
}

inline std::string Riff(const std::string& chunks) {
  std::string file = "RIFF";
  Put32(file, static_cast<uint32_t>(chunks.size() + 4));
  return file + "WAVE" + chunks;
}

inline std::string Samples(const std::vector<int16_t>& samples) {
  std::string bytes;
  for (int16_t s : samples) Put16(bytes, static_cast<uint16_t>(s));
  return bytes;
}

// A mono 44100 Hz file of the given samples, the format the programs write.
inline std::string PreviewWav(const std::vector<int16_t>& samples) {
  return Riff(FmtChunk({}) + Chunk("data", Samples(samples)));
}

// A pulse train like the previews: silence, then level, period samples in all.
inline std::vector<int16_t> PulseTrain(int periodSamples, int16_t level, int totalSamples) {
  std::vector<int16_t> samples(static_cast<size_t>(totalSamples));
  for (int i = 0; i < totalSamples; ++i)
    samples[static_cast<size_t>(i)] = (i % periodSamples) >= periodSamples / 2 ? level : 0;
  return samples;
}

}  // namespace tonvar::testing
