// SPDX-License-Identifier: GPL-3.0-or-later
// A sound played over and over, handed to the device as it asks: a loop auditioned for as
// long as it is held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "pulse/pcm_source.h"

namespace tonvar {

class LoopedPcm : public PcmSource {
 public:
  explicit LoopedPcm(std::vector<int16_t> pcm) : pcm_(std::move(pcm)) {}

  void Pull(std::span<int16_t> out) noexcept override {
    if (pcm_.empty()) {
      std::fill(out.begin(), out.end(), int16_t{0});
      return;
    }
    for (int16_t& sample : out) {
      sample = pcm_[position_];
      if (++position_ == pcm_.size()) position_ = 0;
    }
  }

 private:
  std::vector<int16_t> pcm_;
  size_t position_ = 0;
};

}  // namespace tonvar
