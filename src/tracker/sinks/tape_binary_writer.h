// SPDX-License-Identifier: GPL-3.0-or-later
// Packs the bit stream eight to a byte, earliest bit in the top place: the compiled music.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

#include "common/output_file.h"

namespace tonvar {

inline constexpr const char* kTapeFileName = "Kobtap.bin";

// Creating the writer creates the file. A writer dropped before Close keeps the complete bytes
// it wrote: an output run that stops on an error.
//
// As the preview writer, it is moved into the renderer's loop, where the byte being filled
// stays in registers: everything the renderer calls is inline, and the calls out of line take
// the file, never the writer.
class TapeBinaryWriter {
 public:
  static constexpr int kTailZeroBits = 9;

  explicit TapeBinaryWriter(const std::filesystem::path& path = kTapeFileName);
  [[gnu::always_inline]] TapeBinaryWriter(TapeBinaryWriter&& other) noexcept {
    *this = std::move(other);
  }
  [[gnu::always_inline]] TapeBinaryWriter& operator=(TapeBinaryWriter&& other) noexcept {
    if (this == &other) return *this;
    Drop();
    file_ = std::exchange(other.file_, nullptr);
    byte_ = std::exchange(other.byte_, 0);
    bits_ = std::exchange(other.bits_, 0);
    return *this;
  }
  [[gnu::always_inline]] ~TapeBinaryWriter() { Drop(); }

  [[gnu::always_inline]] void Put(bool one) {
    byte_ = static_cast<uint8_t>(byte_ * 2 + one);
    if (++bits_ < 8) return;
    const uint8_t byte = byte_;
    file_->Append(std::span(&byte, 1));
    bits_ = 0;
    byte_ = 0;
  }
  // Appends kTailZeroBits 0 bits, which complete the last byte (and a whole zero byte when none
  // was pending or seven were), then closes. The zero bits left pending are dropped.
  void Close();

 private:
  [[gnu::always_inline]] void Drop() noexcept {
    if (file_) Abandon(std::exchange(file_, nullptr));
  }
  // Closes a file that was not finished; it keeps the bytes it was handed.
  static void Abandon(OutputFile* file) noexcept;

  // Owned; a plain pointer, whose destruction cannot be left out of line.
  OutputFile* file_ = nullptr;
  uint8_t byte_ = 0;
  uint8_t bits_ = 0;
};

}  // namespace tonvar
