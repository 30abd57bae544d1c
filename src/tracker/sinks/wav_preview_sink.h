// Writes the bit stream as the looped-preview WAV: one pulse of 21 or 41 samples per bit.
#pragma once

#include <filesystem>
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

 private:
  template <size_t N>
  void Append(const std::array<uint8_t, N>& pulse) {
    if (dataBytes_ + N > maxDataBytes_) ThrowTooLong();
    file_.Append(pulse);
    dataBytes_ += N;
  }
  [[noreturn]] static void ThrowTooLong();

  std::filesystem::path path_;
  uint64_t maxDataBytes_;
  OutputFile file_;
  uint64_t dataBytes_ = 0;
};

// Writes a bit text as the preview file: '0' as a 0 pulse, any other character as a 1 pulse.
void WriteAuditionWav(std::string_view bits, const std::filesystem::path& path = kPreviewFileName);

}  // namespace tonvar
