// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a bit stream as the looped-preview WAV: one pulse per bit, of 21 or 41 samples at the
// preview's timing, or with its edges at the sample nearest their exact time at a machine's.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>

#include "common/byte_order.h"
#include "common/output_file.h"
#include "pulse/preview_wav.h"
#include "pulse/pulse_format.h"
#include "pulse/timing_profile.h"

namespace tonvar {

// A pulse as the preview's sample bytes.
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

// Creating the writer creates the file and writes the header with placeholder sizes; Close
// fills them in. A writer dropped before Close leaves what it wrote on disk, the placeholders
// included: an output run that stops on an error.
//
// The renderer moves the writer into its loop for a pattern: the write position then stays
// in registers, and a pulse costs one copy of a prebuilt one. Everything the renderer calls is
// inline, and the calls out of line take the file, never the writer: the writer's address, once
// passed on, would keep it in memory.
class WavPreviewWriter {
 public:
  // The RIFF size field (data + 36) must still fit 32 bits.
  static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kWavHeaderSize - 8);

  explicit WavPreviewWriter(const std::filesystem::path& path = kPreviewFileName,
                            uint64_t maxDataBytes = kMaxDataBytes)
      : WavPreviewWriter(path, kPreviewTiming, maxDataBytes) {}
  WavPreviewWriter(const std::filesystem::path& path, const TimingProfile& timing,
                   uint64_t maxDataBytes = kMaxDataBytes);
  [[gnu::always_inline]] WavPreviewWriter(WavPreviewWriter&& other) noexcept {
    *this = std::move(other);
  }
  [[gnu::always_inline]] WavPreviewWriter& operator=(WavPreviewWriter&& other) noexcept {
    if (this == &other) return *this;
    Drop();
    file_ = std::exchange(other.file_, nullptr);
    start_ = std::exchange(other.start_, nullptr);
    next_ = std::exchange(other.next_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    timed_ = other.timed_;
    return *this;
  }
  [[gnu::always_inline]] ~WavPreviewWriter() { Drop(); }

  // A pulse that would take the data past the size limit raises "The preview is too long for
  // a WAV file (more than 4 GiB of sound)" and is not written.
  [[gnu::always_inline]] void Put(bool one) {
    if (timed_) [[unlikely]]
      PutTimed(*file_, one, start_, next_, end_);
    else if (static_cast<size_t>(end_ - next_) < kOnePulseBytes.size()) [[unlikely]]
      PutOutOfRoom(one);
    else if (one)
      next_ = Copy(kOnePulseBytes);
    else
      next_ = Copy(kZeroPulseBytes);
  }
  void Close();

 private:
  struct File {
    File(uint64_t limit, const TimingProfile& timing) : maxDataBytes(limit), pulses(timing) {}
    OutputFile out;
    uint64_t maxDataBytes;
    uint64_t dataBytes = 0;  // handed to the output file
    PreviewPulses pulses;    // a machine's timing: where the edges of each bit go
  };

  template <size_t N>
  uint8_t* Copy(const std::array<uint8_t, N>& pulse) {
    std::memcpy(next_, pulse.data(), N);
    return next_ + N;
  }
  // Hands what was written in place to the file; the writer has no room left after it.
  [[gnu::always_inline]] void HandOver() noexcept {
    file_->out.Commit(static_cast<size_t>(next_ - start_));
    file_->dataBytes += static_cast<uint64_t>(next_ - start_);
    start_ = next_ = end_ = nullptr;
  }
  [[gnu::always_inline]] void PutOutOfRoom(bool one) {
    HandOver();
    const std::span<uint8_t> room =
        AppendPulse(*file_, one ? std::span<const uint8_t>(kOnePulseBytes)
                                : std::span<const uint8_t>(kZeroPulseBytes));
    start_ = next_ = room.data();
    end_ = room.data() + room.size();
  }
  [[gnu::always_inline]] void Drop() noexcept {
    if (!file_) return;
    HandOver();
    Abandon(std::exchange(file_, nullptr));
  }
  // Appends one pulse through the output file, which flushes when its buffer is full, or
  // raises at the size limit; returns the room to write in place after it.
  [[gnu::cold]] static std::span<uint8_t> AppendPulse(File& file, std::span<const uint8_t> pulse);
  // A pulse at a machine's timing, whose samples come from the file's pulse edges. Out of line
  // and given the room by reference: the preview's own timing keeps its registers.
  static void PutTimed(File& file, bool one, uint8_t*& start, uint8_t*& next, uint8_t*& end);
  static std::span<uint8_t> Room(File& file);
  // Closes a file that was not finished; it keeps what it was handed.
  static void Abandon(File* file) noexcept;

  // Owned; a plain pointer, whose destruction cannot be left out of line.
  File* file_ = nullptr;
  // The room being filled in the output buffer; [start_, next_) is written but not handed over.
  uint8_t* start_ = nullptr;
  uint8_t* next_ = nullptr;
  uint8_t* end_ = nullptr;
  bool timed_ = false;  // edges placed from T-states rather than the fixed pulses
};

// Writes a bit text as the preview file: '0' as a 0 pulse, any other character as a 1 pulse.
void WriteAuditionWav(std::string_view bits, const std::filesystem::path& path = kPreviewFileName);

}  // namespace tonvar
