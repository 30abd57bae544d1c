// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tap_image.h"

#include <cstdio>

#include "common/byte_order.h"
#include "common/errors.h"
#include "tracker/sinks/tape_player.h"

namespace tonvar {

namespace {

constexpr size_t kNameLength = 10;

// BASIC's tokens and the marks of its lines.
constexpr uint8_t kClear = 0xFD;
constexpr uint8_t kLoad = 0xEF;
constexpr uint8_t kCode = 0xAF;
constexpr uint8_t kRandomize = 0xF9;
constexpr uint8_t kUsr = 0xC0;
constexpr uint8_t kNumberMark = 0x0E;  // the number's five bytes follow its digits
constexpr uint8_t kEnter = 0x0D;

// A whole number as BASIC writes it in a line: its digits, then the mark and its five-byte
// form, which for a small integer is 0, the sign, the value little-endian and 0.
void AppendNumber(std::vector<uint8_t>& line, uint16_t value) {
  for (char digit : std::to_string(value)) line.push_back(static_cast<uint8_t>(digit));
  const auto bytes = LittleEndianBytes(value);
  line.insert(line.end(), {kNumberMark, 0x00, 0x00, bytes[0], bytes[1], 0x00});
}

std::string Seconds(uint64_t tStates) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(tStates) / kTStatesPerSecond);
  return text;
}

Error TooLong(const PackedBits& bits, const TimingProfile& timing) {
  uint64_t onesThatFit = 0;
  for (uint64_t i = 0; i < kPlayerMaxBits; ++i) onesThatFit += bits.At(i);
  Error error("The song is too long for the machine's memory: " +
              Seconds(TapeTStates(timing, kPlayerMaxBits, onesThatFit)) + " s of it fit above " +
              std::to_string(kPlayerAddress) + ", and it plays " +
              Seconds(TapeTStates(timing, bits.count, bits.oneBits)) + " s");
  // The tape WAV is this image's signal: only a TZX image holds the whole song.
  error.AddHint("Play a part of it, or make a TZX image, which takes a song of any length.");
  return error;
}

}  // namespace

std::vector<uint8_t> TapBlock(uint8_t flag, std::span<const uint8_t> data) {
  std::vector<uint8_t> block;
  block.reserve(data.size() + 4);
  for (uint8_t byte : LittleEndianBytes(static_cast<uint16_t>(data.size() + 2)))
    block.push_back(byte);
  block.push_back(flag);
  uint8_t checksum = flag;
  for (uint8_t byte : data) {
    block.push_back(byte);
    checksum ^= byte;
  }
  block.push_back(checksum);
  return block;
}

std::vector<uint8_t> TapHeader(uint8_t type, std::string_view name, uint16_t length,
                               uint16_t param1, uint16_t param2) {
  ByteWriter header;
  header.Write(type);
  std::string padded(name.substr(0, kNameLength));
  padded.resize(kNameLength, ' ');
  header.Text(padded).U16(length).U16(param1).U16(param2);
  return header.Bytes();
}

std::string TapeName(std::string_view title) {
  std::string name(title.substr(0, kNameLength));
  for (char& c : name)
    if (c < ' ' || c > '~') c = '?';
  return name;
}

std::vector<uint8_t> LoaderProgram() {
  std::vector<uint8_t> body = {kClear};
  AppendNumber(body, kPlayerAddress - 1);
  body.insert(body.end(), {':', kLoad, '"', '"', kCode, ':', kRandomize, kUsr});
  AppendNumber(body, kPlayerAddress);
  body.push_back(kEnter);
  // The line number is the one number BASIC keeps with its high byte first.
  ByteWriter line;
  line.Write(static_cast<uint8_t>(kLoaderLine >> 8))
      .Write(static_cast<uint8_t>(kLoaderLine & 0xFF));
  line.U16(static_cast<uint16_t>(body.size()));
  for (uint8_t byte : body) line.Write(byte);
  return line.Bytes();
}

std::vector<uint8_t> TapImage(const PackedBits& bits, const TimingProfile& timing,
                              std::string_view title) {
  if (bits.count > kPlayerMaxBits) throw TooLong(bits, timing);
  const std::string name = TapeName(title);
  const std::vector<uint8_t> program = LoaderProgram();
  const std::vector<uint8_t> code = PlayerBlock(bits, timing);
  const auto programLength = static_cast<uint16_t>(program.size());
  const auto codeLength = static_cast<uint16_t>(code.size());
  std::vector<uint8_t> image;
  for (const std::vector<uint8_t>& block :
       {TapBlock(kHeaderFlag,
                 TapHeader(kProgramType, name, programLength, kLoaderLine, programLength)),
        TapBlock(kDataFlag, program),
        TapBlock(kHeaderFlag, TapHeader(kBytesType, name, codeLength, kPlayerAddress, 32768)),
        TapBlock(kDataFlag, code)})
    image.insert(image.end(), block.begin(), block.end());
  return image;
}

}  // namespace tonvar
