/*
 * Turns a bit stream into a WAV file: Open writes a header with a placeholder size, pulses are
 * appended behind it, and Close puts the real size in, so the calls must come in that order.
 */
#include "tracker/sinks/wav_preview_sink.h"

#include <algorithm>

#include "common/errors.h"

namespace tonvar {

void WavPreviewSink::Open() {
  file_.Create(path_);
  dataBytes_ = 0;
  file_.Append(PreviewWavHeader(kPlaceholderDataBytes));
}

// The writer stops before the data outgrows the size fields.
void WavPreviewSink::Close() {
  file_.WriteAt(0, PreviewWavHeader(static_cast<uint32_t>(file_.Size() - kWavHeaderSize)));
  file_.Close();
}

std::span<uint8_t> WavPreviewSink::Room() {
  const std::span<uint8_t> room = file_.Room();
  // Near the limit the span is too short for a pulse, which sends PulseWriter to Append to raise.
  return room.first(std::min<uint64_t>(room.size(), maxDataBytes_ - dataBytes_));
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
