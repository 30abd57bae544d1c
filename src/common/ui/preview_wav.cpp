/*
 * Walks the chunks of a RIFF/WAVE file until it reaches the sound. A "fmt " chunk has to come
 * first and match the four constants below; a "data" chunk met before it ends the search with
 * nothing. Chunks with other ids are stepped over by their stated size. The result points into the
 * caller's bytes, so it is valid only as long as they are.
 */
#include "common/ui/preview_wav.h"

#include <algorithm>
#include <string_view>

namespace tonvar::ui {

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kMono = 1;
constexpr uint32_t kRate = 44100;
constexpr uint16_t kBitsPerSample = 16;

// RIFF numbers are little-endian. Neither reader checks the range: the caller makes sure that the
// bytes are there.
uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}
uint16_t Read16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
bool HasId(std::span<const uint8_t> bytes, size_t at, std::string_view id) {
  return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

std::optional<std::span<const uint8_t>> PreviewPcm(std::span<const uint8_t> file) {
  if (file.size() < 12 || !HasId(file, 0, "RIFF") || !HasId(file, 8, "WAVE")) return std::nullopt;
  bool formatFits = false;
  size_t at = 12;
  // A chunk header takes 8 bytes, the id and the size, so a shorter remainder ends the walk.
  while (at + 8 <= file.size()) {
    const uint64_t size = Read32(file, at + 4);
    const size_t body = at + 8;
    if (HasId(file, at, "fmt ")) {
      if (size < 16 || body + 16 > file.size()) return std::nullopt;
      formatFits = Read16(file, body) == kPcmFormat && Read16(file, body + 2) == kMono &&
                   Read32(file, body + 4) == kRate && Read16(file, body + 14) == kBitsPerSample;
      if (!formatFits) return std::nullopt;
    } else if (HasId(file, at, "data")) {
      if (!formatFits) return std::nullopt;
      // With a stated size of 9 and 7 bytes left, available is 7, and clearing the lowest bit
      // makes it 6: three whole samples.
      uint64_t available = std::min<uint64_t>(size, file.size() - body);
      available &= ~uint64_t{1};
      return file.subspan(body, available);
    }
    // Chunks are padded to an even length.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace tonvar::ui
