#include "tracker/sinks/wav_preview_sink.h"

#include "common/errors.h"

namespace tonvar {

namespace {
std::array<uint8_t, 4> LittleEndian32(uint64_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}
}  // namespace

void WavPreviewSink::Open() {
  file_.Create(path_);
  dataBytes_ = 0;
  file_.Append(kWavHeaderTemplate);
}

void WavPreviewSink::Close() {
  uint64_t size = file_.Size();
  file_.WriteAt(kDataSizeOffset, LittleEndian32(size - kWavHeaderSize));
  file_.WriteAt(kRiffSizeOffset, LittleEndian32(size - 8));
  file_.Close();
}

void WavPreviewSink::ThrowTooLong() {
  throw Error("The preview is too long for a WAV file (more than 4 GiB of sound)");
}

void WriteAuditionWav(std::string_view bits, const std::filesystem::path& path) {
  WavPreviewSink sink(path);
  double clock = 0.0;
  sink.Open();
  for (char c : bits) {
    if (c == '0')
      sink.EmitZero(clock);
    else
      sink.EmitOne(clock);
  }
  sink.Close();
}

}  // namespace tonvar
