// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tap_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "common/errors.h"
#include "support/tape_checks.h"
#include "tracker/sinks/tape_player.h"

namespace tonvar {
namespace {

using testing::PackedOf;

TEST(TapBlock, LengthFlagDataAndTheirExclusiveOr) {
  struct Case {
    uint8_t flag;
    std::vector<uint8_t> data;
    std::vector<uint8_t> block;
  };
  const Case cases[] = {{0x00, {}, {0x02, 0x00, 0x00, 0x00}},
                        {0xFF, {0x01, 0x02, 0x03}, {0x05, 0x00, 0xFF, 0x01, 0x02, 0x03, 0xFF}},
                        {0x00, {0xA5, 0x5A}, {0x04, 0x00, 0x00, 0xA5, 0x5A, 0xFF}}};
  for (const Case& c : cases) EXPECT_EQ(TapBlock(c.flag, c.data), c.block);
}

TEST(TapHeader, TypeNamePaddedToTenLengthAndParameters) {
  const std::vector<uint8_t> expected = {0x03, 'd', 'e',  'm',  'o',  ' ',  ' ',  ' ', ' ',
                                         ' ',  ' ', 0x34, 0x12, 0x00, 0x80, 0x00, 0x80};
  EXPECT_EQ(TapHeader(kBytesType, "demo", 0x1234, 32768, 32768), expected);
  struct Case {
    std::string title;
    std::string name;
  };
  for (const Case& c : {Case{"demo", "demo"}, Case{"a long song name", "a long son"},
                        Case{"t\xC3\xA9te", "t??te"}, Case{"", ""}})
    EXPECT_EQ(TapeName(c.title), c.name) << c.title;
}

// 10 CLEAR 32767: LOAD ""CODE : RANDOMIZE USR 32768, as the machine keeps it: the line number
// high byte first, the length of the rest, tokens, each number's digits and its five-byte form.
TEST(LoaderProgram, IsTheOneLineThatLoadsAndStartsThePlayer) {
  const std::vector<uint8_t> expected = {
      0x00, 0x0A, 0x20, 0x00,                                                 // line 10, 32 bytes
      0xFD, '3',  '2',  '7',  '6',  '7', 0x0E, 0x00, 0x00, 0xFF, 0x7F, 0x00,  // CLEAR 32767
      ':',  0xEF, '"',  '"',  0xAF,                                           // : LOAD ""CODE
      ':',  0xF9, 0xC0, '3',  '2',  '7', '6',  '8',  0x0E, 0x00, 0x00, 0x00,
      0x80, 0x00, 0x0D};  // : RANDOMIZE USR 32768, ENTER
  EXPECT_EQ(LoaderProgram(), expected);
}

// The blocks of a TAP image as a reader takes them.
std::vector<std::vector<uint8_t>> BlocksOf(const std::vector<uint8_t>& image) {
  std::vector<std::vector<uint8_t>> blocks;
  ByteReader reader(image);
  while (reader.Remaining() > 0) {
    const auto block = reader.Take(reader.U16());
    blocks.emplace_back(block.begin(), block.end());
  }
  return blocks;
}

TEST(TapImage, TheLoaderThenThePlayerWithTheSongEachWithItsHeader) {
  const PackedBits bits = PackedOf("110000001");
  const std::vector<std::vector<uint8_t>> blocks = BlocksOf(TapImage(bits, k48kTiming, "demo"));
  ASSERT_EQ(blocks.size(), 4u);
  for (const std::vector<uint8_t>& block : blocks) {
    uint8_t sum = 0;
    for (uint8_t b : block) sum ^= b;
    EXPECT_EQ(sum, 0) << "a block's checksum";
  }
  const std::vector<uint8_t> program = LoaderProgram();
  std::vector<uint8_t> code = PlayerCode(k48kTiming, 1);
  for (uint8_t b : {0xC0, 0x81}) code.push_back(b);
  struct Expected {
    uint8_t flag;
    std::vector<uint8_t> data;
  };
  const Expected expected[] = {
      {0x00, TapHeader(kProgramType, "demo", 36, 10, 36)},
      {0xFF, program},
      {0x00, TapHeader(kBytesType, "demo", static_cast<uint16_t>(code.size()), 32768, 32768)},
      {0xFF, code}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(blocks[i].front(), expected[i].flag) << "block " << i;
    EXPECT_EQ(std::vector<uint8_t>(blocks[i].begin() + 1, blocks[i].end() - 1), expected[i].data)
        << "block " << i;
  }
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// The memory from 32768 to the top holds the player and 32651 bytes of song: a song one bit
// longer is refused, saying how much of it fits.
TEST(TapImage, ASongTooLongForTheMemoryAbove32768IsRefusedWithTheSecondsThatFit) {
  EXPECT_EQ(kPlayerMaxBits, 32651u * 8 + 7);
  const std::string longest(kPlayerMaxBits, '0');
  const std::vector<std::vector<uint8_t>> blocks =
      BlocksOf(TapImage(PackedOf(longest), k48kTiming, "long"));
  EXPECT_EQ(blocks[3].size(), 32768u + 2);

  const std::string tooLong = longest + std::string(10000, '1');
  try {
    TapImage(PackedOf(tooLong), k48kTiming, "long");
    FAIL() << "no error";
  } catch (const Error& e) {
    const double fit = kPlayerMaxBits * 1710.0 / 3500000;
    const double plays = fit + 10000 * 3420.0 / 3500000;
    EXPECT_EQ(std::string(e.what()),
              "The song is too long for the machine's memory: " + Seconds(fit) +
                  " s of it fit above 32768, and it plays " + Seconds(plays) + " s");
    // The tape WAV is this image's signal, with its limit: only the TZX image is offered.
    EXPECT_EQ(e.detail(),
              "Play a part of it, or make a TZX image, which takes a song of any length.");
  }
}

}  // namespace
}  // namespace tonvar
