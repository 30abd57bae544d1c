#include "common/preview_wav.h"

#include "common/byte_order.h"

namespace tonvar {

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kMono = 1;
constexpr uint32_t kRate = 44100;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint64_t kFormatBytes = 16;

bool IsPreviewFormat(ByteReader format) {
  const uint16_t code = format.U16();
  const uint16_t channels = format.U16();
  const uint32_t rate = format.U32();
  format.Take(6);  // byte rate and block align follow from the rest
  return code == kPcmFormat && channels == kMono && rate == kRate && format.U16() == kBitsPerSample;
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

std::optional<std::span<const uint8_t>> PreviewPcm(std::span<const uint8_t> file) {
  try {
    return FindPcm(ByteReader(file));
  } catch (const InOutError&) {
    // A file that ends inside a chunk it announces is no preview: it plays as silence.
    return std::nullopt;
  }
}

}  // namespace tonvar
