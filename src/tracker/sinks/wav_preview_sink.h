// Writes the bit stream as the looped-preview WAV: one pulse of 21 or 41 samples per bit.
#pragma once

#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>

#include "common/output_file.h"
#include "tracker/sinks/bit_sink.h"
#include "tracker/sinks/wav_format.h"

namespace tonvar {

// The clock advances by 19/44100 s while a 0 pulse is 21 samples long (39 and 41 for a 1):
// previews run slightly slower than the compiled music.
class WavPreviewSink final : public BitSink {
 public:
  // The RIFF size field (data + 36) must still fit 32 bits.
  static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kWavHeaderSize - 8);

  explicit WavPreviewSink(std::filesystem::path path = kPreviewFileName,
                          uint64_t maxDataBytes = kMaxDataBytes)
      : path_(std::move(path)), maxDataBytes_(maxDataBytes) {}

  void SetPath(std::filesystem::path path) { path_ = std::move(path); }
  const std::filesystem::path& Path() const { return path_; }
  uint64_t DataBytes() const { return dataBytes_; }

  void Open() override;
  void EmitZero(double& clock) override {
    Append(kZeroPulseBytes);
    AdvanceClock(clock, kZeroBitStep);
  }
  void EmitOne(double& clock) override {
    Append(kOnePulseBytes);
    AdvanceClock(clock, kOneBitStep);
  }
  void Close() override;
  void Abandon() noexcept override { file_.Abandon(); }

  class PulseWriter;

 private:
  template <size_t N>
  void Append(const std::array<uint8_t, N>& pulse) {
    if (dataBytes_ + N > maxDataBytes_) ThrowTooLong();
    file_.Append(pulse);
    dataBytes_ += N;
  }
  [[noreturn]] static void ThrowTooLong();
  // The free part of the output buffer, no longer than the size limit still allows.
  std::span<uint8_t> Room();
  void Commit(size_t bytes) {
    file_.Commit(bytes);
    dataBytes_ += bytes;
  }

  std::filesystem::path path_;
  uint64_t maxDataBytes_;
  OutputFile file_;
  uint64_t dataBytes_ = 0;
};

// The renderer's way to write pulses: straight into the sink's output buffer, one copy of a
// prebuilt pulse per bit, with the write position in registers instead of the sink's counters.
// A bit that finds too little room takes the sink's own path, which flushes or raises exactly
// as EmitZero and EmitOne do. The writer leaves the clock to its user; the destructor hands
// what was written back to the sink, on an error too.
class WavPreviewSink::PulseWriter {
 public:
  explicit PulseWriter(WavPreviewSink& sink) : sink_(sink) { Take(); }
  ~PulseWriter() { GiveBack(); }
  PulseWriter(const PulseWriter&) = delete;
  PulseWriter& operator=(const PulseWriter&) = delete;

  void Put(bool one) {
    if (static_cast<size_t>(end_ - next_) < kOnePulseBytes.size()) [[unlikely]]
      PutOutOfRoom(one);
    else if (one)
      next_ = Copy(kOnePulseBytes);
    else
      next_ = Copy(kZeroPulseBytes);
  }

 private:
  template <size_t N>
  uint8_t* Copy(const std::array<uint8_t, N>& pulse) {
    std::memcpy(next_, pulse.data(), N);
    return next_ + N;
  }
  void Take() {
    const std::span<uint8_t> room = sink_.Room();
    start_ = next_ = room.data();
    end_ = room.data() + room.size();
  }
  void GiveBack() noexcept {
    sink_.Commit(static_cast<size_t>(next_ - start_));
    start_ = next_ = end_ = nullptr;
  }
  void PutOutOfRoom(bool one) {
    GiveBack();
    if (one)
      sink_.Append(kOnePulseBytes);
    else
      sink_.Append(kZeroPulseBytes);
    Take();
  }

  WavPreviewSink& sink_;
  uint8_t* start_;
  uint8_t* next_;
  uint8_t* end_;
};

// Writes a bit text as the preview file: '0' as a 0 pulse, any other character as a 1 pulse.
void WriteAuditionWav(std::string_view bits, const std::filesystem::path& path = kPreviewFileName);

}  // namespace tonvar
