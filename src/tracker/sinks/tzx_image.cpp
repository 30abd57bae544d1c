// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tzx_image.h"

#include <string>
#include <utility>

#include "common/byte_order.h"
#include "common/errors.h"

namespace tonvar {

namespace {

constexpr std::string_view kSignature = "ZXTape!\x1A";
constexpr uint8_t kMajorVersion = 1;
constexpr uint8_t kMinorVersion = 20;

constexpr uint8_t kArchiveInfoBlock = 0x32;
constexpr uint8_t kPureDataBlock = 0x14;
// The archive-info texts' kinds.
constexpr uint8_t kFullTitle = 0x00;
constexpr uint8_t kComment = 0xFF;

std::string ArchiveText(std::string_view text) {
  std::string ascii(text.substr(0, 255));
  for (char& c : ascii)
    if (c < ' ' || c > '~') c = '?';
  return ascii;
}

void AppendArchiveInfo(ByteWriter& out, std::string_view title) {
  const std::pair<uint8_t, std::string> texts[] = {{kFullTitle, ArchiveText(title)},
                                                   {kComment, std::string(kTzxMaker)}};
  // The body is built apart because its length has to precede it in the block. That length counts
  // the byte holding the number of texts too.
  ByteWriter body;
  body.Write(static_cast<uint8_t>(std::size(texts)));
  for (const auto& [kind, text] : texts)
    body.Write(kind).Write(static_cast<uint8_t>(text.size())).Text(text);
  out.Write(kArchiveInfoBlock).U16(static_cast<uint16_t>(body.Bytes().size()));
  for (uint8_t byte : body.Bytes()) out.Write(byte);
}

}  // namespace

std::vector<uint8_t> TzxImage(const PackedBits& bits, const TimingProfile& timing,
                              std::string_view title) {
  // The data length is stored in three bytes below, so a larger size would lose its top bits.
  if (bits.bytes.size() > kTzxMaxDataBytes)
    throw Error("The song is too long for a TZX image (more than 16 MiB of bits)");
  ByteWriter out;
  out.Text(kSignature).Write(kMajorVersion).Write(kMinorVersion);
  AppendArchiveInfo(out, title);
  // The used bits of the last byte: all 8 when the bits fill it (or there are none).
  const auto usedBits = static_cast<uint8_t>(bits.count % 8 == 0 ? 8 : bits.count % 8);
  const auto length = static_cast<uint32_t>(bits.bytes.size());
  // A pure data block has no pilot or sync, so the song's bits start at once. The fields are
  // positional: the zero bit's pulse length comes before the one bit's.
  out.Write(kPureDataBlock)
      .U16(static_cast<uint16_t>(timing.pulseTStates[0]))
      .U16(static_cast<uint16_t>(timing.pulseTStates[1]))
      .Write(usedBits)
      .U16(kTzxPauseMs);
  // Three bytes, lowest first: a length of 0x012345 is written as 45 23 01.
  for (size_t i = 0; i < 3; ++i) out.Write(static_cast<uint8_t>(length >> (8 * i)));
  std::vector<uint8_t> image = out.Bytes();
  // The packed bytes need no conversion, since TZX also plays the top bit of each byte first.
  image.insert(image.end(), bits.bytes.begin(), bits.bytes.end());
  return image;
}

}  // namespace tonvar
