// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/preview_wav.h"

#include <algorithm>
#include <string_view>

#include "common/byte_order.h"
#include "common/errors.h"
#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kMono = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kMono * kBitsPerSample / 8;
constexpr uint32_t kFormatBytes = 16;
// What follows the RIFF size field: "WAVE", the format chunk and the data chunk's head.
constexpr uint32_t kRiffOverhead = kWavHeaderSize - 8;

void WriteFormat(ByteWriter& out) {
  out.U16(kPcmFormat).U16(kMono).U32(kSampleRate).U32(kSampleRate * kBlockAlign);
  out.U16(kBlockAlign).U16(kBitsPerSample);
}

bool IsPreviewFormat(ByteReader format) {
  const uint16_t code = format.U16();
  const uint16_t channels = format.U16();
  const uint32_t rate = format.U32();
  format.Take(6);  // byte rate and block align follow from the rest
  return code == kPcmFormat && channels == kMono && rate == kSampleRate &&
         format.U16() == kBitsPerSample;
}

// Chunks are padded to an even length.
uint64_t Padded(uint64_t size) {
  return size + (size & 1);
}

// Any read past the end of the file raises.
std::optional<std::span<const uint8_t>> FindPcm(ByteReader file) {
  if (file.Text(4) != "RIFF") return std::nullopt;
  file.U32();
  if (file.Text(4) != "WAVE") return std::nullopt;
  bool formatFits = false;
  while (file.Remaining() >= 8) {
    const std::string_view id = file.Text(4);
    const uint64_t size = file.U32();
    if (id == "fmt ") {
      if (size < kFormatBytes) return std::nullopt;
      formatFits = IsPreviewFormat(ByteReader(file.Take(kFormatBytes)));
      if (!formatFits) return std::nullopt;
      file.Take(Padded(size) - kFormatBytes);
    } else if (id == "data") {
      if (!formatFits) return std::nullopt;
      return file.Take(std::min<uint64_t>(size, file.Remaining()) & ~uint64_t{1});
    } else {
      file.Take(Padded(size));
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> PreviewWavHeader(uint32_t dataBytes) {
  ByteWriter out;
  out.Text("RIFF").U32(dataBytes + kRiffOverhead).Text("WAVE");
  out.Text("fmt ").U32(kFormatBytes);
  WriteFormat(out);
  out.Text("data").U32(dataBytes);
  return out.Bytes();
}

std::optional<std::span<const uint8_t>> PreviewPcm(std::span<const uint8_t> file) {
  try {
    return FindPcm(ByteReader(file));
  } catch (const InOutError&) {
    // A file that ends inside a chunk it announces is no preview: it plays as silence.
    return std::nullopt;
  }
}

std::vector<int16_t> PreviewSamples(std::span<const uint8_t> file) {
  const auto pcm = PreviewPcm(file);
  if (!pcm) return {};
  std::vector<int16_t> samples(pcm->size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>((*pcm)[2 * i] | ((*pcm)[2 * i + 1] << 8));
  return samples;
}

}  // namespace tonvar
