// SPDX-License-Identifier: GPL-3.0-or-later
// The song in memory: patterns, order list, tempo.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/errors.h"

namespace tonvar {

constexpr int kPatternCount = 101;
constexpr int kUserPatternCount = 100;
constexpr int kAuditionPattern = 100;
constexpr int kBlocksPerPattern = 5;
constexpr int kChannelCount = 4;
constexpr int kRowsPerPattern = 64;
constexpr int kSampleCount = 48;
constexpr int kMaxTempo = 100;
constexpr int kOrderListImageSize = 501;
constexpr uint8_t kOrderListEnd = 255;

// Cells of all patterns in one block, pattern-major: the module file stores it byte for byte.
// Block 4 of each pattern is never played or edited, only kept.
class PatternStore {
 public:
  static constexpr int kPatternBytes = kBlocksPerPattern * kRowsPerPattern;
  static constexpr int kSize = kPatternCount * kPatternBytes;

  uint8_t& Cell(int pattern, int block, int row) { return bytes_[Offset(pattern, block, row)]; }
  uint8_t Cell(int pattern, int block, int row) const {
    return bytes_[Offset(pattern, block, row)];
  }
  std::array<uint8_t, kSize>& Bytes() { return bytes_; }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  static int Offset(int pattern, int block, int row) {
    if (pattern < 0 || pattern >= kPatternCount || block < 0 || block >= kBlocksPerPattern ||
        row < 0 || row >= kRowsPerPattern)
      throw RangeError();
    return pattern * kPatternBytes + block * kRowsPerPattern + row;
  }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

struct SongData {
  PatternStore patterns;
  // Pattern numbers in play order; entries from a module may be 0..254.
  std::vector<int> orderList;
  int tempo = 0;  // 0 (1/64 s a row) .. 100 (5/64 s a row)
  // The module's order-list section; it lives for the whole run, so bytes behind the
  // terminator keep what earlier saves and loads left there.
  std::array<uint8_t, kOrderListImageSize> orderListImage{};
};

}  // namespace tonvar
