// Packs the bit stream eight to a byte, earliest bit in the top place: the compiled music.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/output_file.h"
#include "tracker/sinks/bit_sink.h"

namespace tonvar {

inline constexpr const char* kTapeFileName = "Kobtap.bin";

class TapeBinarySink final : public BitSink {
 public:
  explicit TapeBinarySink(std::filesystem::path path = kTapeFileName) : path_(std::move(path)) {}

  void SetPath(std::filesystem::path path) { path_ = std::move(path); }
  const std::filesystem::path& Path() const { return path_; }

  void Open() override;
  void EmitZero(double& clock) override {
    Push(0);
    AdvanceClock(clock, kZeroBitStep);
  }
  void EmitOne(double& clock) override {
    Push(1);
    AdvanceClock(clock, kOneBitStep);
  }
  // Appends nine 0 bits, which complete the last byte (and a whole zero byte when none was
  // pending or seven were), then closes. The zero bits left pending are dropped.
  void Close() override;
  void Abandon() noexcept override { file_.Abandon(); }

  class BitWriter;

 private:
  void Push(uint8_t bit) {
    pendingByte_ = static_cast<uint8_t>(pendingByte_ * 2 + bit);
    if (++pendingBits_ >= 8) {
      uint8_t byte = pendingByte_;
      file_.Append(std::span(&byte, 1));
      pendingBits_ = 0;
      pendingByte_ = 0;
    }
  }

  std::filesystem::path path_;
  OutputFile file_;
  uint8_t pendingByte_ = 0;
  uint8_t pendingBits_ = 0;
};

// The renderer's way to pack bits: the byte being filled stays in registers instead of the
// sink, and the destructor hands it back, on an error too. The writer leaves the clock to its
// user.
class TapeBinarySink::BitWriter {
 public:
  explicit BitWriter(TapeBinarySink& sink)
      : sink_(sink), byte_(sink.pendingByte_), bits_(sink.pendingBits_) {}
  ~BitWriter() {
    sink_.pendingByte_ = byte_;
    sink_.pendingBits_ = bits_;
  }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  void Put(bool one) {
    byte_ = static_cast<uint8_t>(byte_ * 2 + one);
    if (++bits_ < 8) return;
    const uint8_t byte = byte_;
    sink_.file_.Append(std::span(&byte, 1));
    bits_ = 0;
    byte_ = 0;
  }

 private:
  TapeBinarySink& sink_;
  uint8_t byte_;
  uint8_t bits_;
};

}  // namespace tonvar
