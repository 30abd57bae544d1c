// SPDX-License-Identifier: GPL-3.0-or-later
// A render's bits kept in memory, eight to a byte with the earliest bit in the top place, as
// the tape images are made from them.
#pragma once

#include <cstdint>
#include <vector>

namespace tonvar {

struct PackedBits {
  std::vector<uint8_t> bytes;  // the unused low bits of the last byte are 0
  uint64_t count = 0;
  uint64_t oneBits = 0;

  bool At(uint64_t i) const { return (bytes[i / 8] >> (7 - i % 8)) & 1; }
};

// A writer that keeps what the renderer hands it, for the tape images.
class BitCollector {
 public:
  [[gnu::always_inline]] void Put(bool one) {
    byte_ = static_cast<uint8_t>(byte_ * 2 + one);
    ++count_;
    ones_ += one;
    if (count_ % 8 != 0) return;
    bytes_.push_back(byte_);
    byte_ = 0;
  }
  void Close() {}

  // What was put, the pending bits in the top places of a last byte.
  PackedBits Take() {
    PackedBits bits{std::move(bytes_), count_, ones_};
    if (count_ % 8 != 0) bits.bytes.push_back(static_cast<uint8_t>(byte_ << (8 - count_ % 8)));
    return bits;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t count_ = 0;
  uint64_t ones_ = 0;
  uint8_t byte_ = 0;
};

}  // namespace tonvar
