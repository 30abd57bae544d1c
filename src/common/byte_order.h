// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian numbers in byte buffers, as every binary file of the programs stores them, a
// cursor that reads a buffer front to back and fails in one place when it runs short, and its
// counterpart that writes one, so that a layout is written by the calls it is read by.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/errors.h"

namespace tonvar {

template <std::unsigned_integral T>
constexpr std::array<uint8_t, sizeof(T)> LittleEndianBytes(T value) {
  std::array<uint8_t, sizeof(T)> bytes{};
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

template <std::unsigned_integral T>
constexpr T FromLittleEndian(std::span<const uint8_t, sizeof(T)> bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{bytes[i]} << (8 * i));
  return value;
}

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Remaining() const { return bytes_.size() - position_; }

  // The next count bytes; fewer left raises "Read beyond end of file".
  std::span<const uint8_t> Take(size_t count) {
    if (count > Remaining()) throw ReadBeyondEndOfFile();
    const auto taken = bytes_.subspan(position_, count);
    position_ += count;
    return taken;
  }
  template <std::unsigned_integral T>
  T Read() {
    return FromLittleEndian<T>(Take(sizeof(T)).template first<sizeof(T)>());
  }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  // The next count bytes as characters, for the names that binary formats spell out.
  std::string_view Text(size_t count) {
    const auto taken = Take(count);
    return {reinterpret_cast<const char*>(taken.data()), taken.size()};
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// Appends fields in the order ByteReader takes them back.
class ByteWriter {
 public:
  template <std::unsigned_integral T>
  ByteWriter& Write(T value) {
    for (uint8_t byte : LittleEndianBytes(value)) bytes_.push_back(byte);
    return *this;
  }
  ByteWriter& U16(uint16_t value) { return Write(value); }
  ByteWriter& U32(uint32_t value) { return Write(value); }
  ByteWriter& Text(std::string_view text) {
    for (char c : text) bytes_.push_back(static_cast<uint8_t>(c));
    return *this;
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace tonvar
