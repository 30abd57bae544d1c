// SPDX-License-Identifier: GPL-3.0-or-later
// Hands the newest of a series of immutable values from one thread to another, neither ever
// waiting: three slots, one the writer fills, one the reader reads and one between them that
// the two swap with one atomic exchange. The reader only reads: a value is released by the
// writer when it fills that slot again, so a real-time reader never frees memory.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tonvar {

template <typename T>
class TripleBuffer {
 public:
  explicit TripleBuffer(std::shared_ptr<const T> first) { slots_[front_] = std::move(first); }

  // The writing thread (one). Frees, here, what the slot it fills held.
  void Publish(std::shared_ptr<const T> value) {
    slots_[back_] = std::move(value);
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex;
  }

  // The reading thread (one): the newest value published, valid until the next call.
  const T& Newest() noexcept {
    if (middle_.load(std::memory_order_relaxed) & kFresh)
      front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return *slots_[front_];
  }

 private:
  static constexpr uint8_t kIndex = 3;
  static constexpr uint8_t kFresh = 4;  // the middle slot holds a value the reader has not had

  std::array<std::shared_ptr<const T>, 3> slots_;
  uint8_t back_ = 0;  // the writer's
  std::atomic<uint8_t> middle_ = 1;
  uint8_t front_ = 2;  // the reader's
};

}  // namespace tonvar
