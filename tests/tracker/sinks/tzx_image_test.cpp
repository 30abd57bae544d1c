// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tzx_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/byte_order.h"
#include "support/tape_checks.h"

namespace tonvar {
namespace {

using testing::PackedOf;

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(TzxImage, AWholeSmallFileByteForByte) {
  // Signature, end-of-text mark and version 1.20. The text holds no zero byte, which would end the
  // literal early; that is why the blocks, which do hold zeros, are added as byte lists.
  std::vector<uint8_t> expected = Bytes("ZXTape!\x1A\x01\x14");
  // Archive info: 12 bytes, two texts, the title "a" and the maker "Tonvar".
  expected.insert(expected.end(), {0x32, 0x0C, 0x00, 0x02, 0x00, 0x01, 'a', 0xFF, 0x06});
  // The 12 bytes of the block are the text count, then an id and a length before each text: 1 + (2
  // + 1) + (2 + 6).
  for (uint8_t b : Bytes("Tonvar")) expected.push_back(b);
  // Pure data: 855 and 1710 T-states, 3 bits used in the last byte, a pause of 1000 ms, one
  // byte, 101 in its top bits.
  for (uint8_t b : {0x14, 0x57, 0x03, 0xAE, 0x06, 0x03, 0xE8, 0x03, 0x01, 0x00, 0x00, 0xA0})
    expected.push_back(b);
  EXPECT_EQ(TzxImage(PackedOf("101"), k48kTiming, "a"), expected);
}

// The pure-data block holds exactly the stream's bits: no tail, and the used-bits field says
// how many of the last byte count.
TEST(TzxImage, ThePureDataBlockHoldsExactlyTheBitsWithThePulsesOfTheTiming) {
  struct Case {
    std::string bits;
    std::vector<uint8_t> data;
    uint8_t usedBits;
  };
  // The used bits run from 1 to 8, never 0: 9 bits leave 1 in the second byte, 16 leave a full 8.
  // An empty stream has no last byte but still stores 8.
  const Case cases[] = {{"", {}, 8},
                        {"1", {0x80}, 1},
                        {"1111111", {0xFE}, 7},
                        {"10000001", {0x81}, 8},
                        {"010101011", {0x55, 0x80}, 1},
                        {std::string(16, '1'), {0xFF, 0xFF}, 8},
                        {std::string(17, '1'), {0xFF, 0xFF, 0x80}, 1}};
  for (const TimingProfile* timing : TimingProfiles()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(timing->name) + " bits " + c.bits);
      const std::vector<uint8_t> image = TzxImage(PackedOf(c.bits), *timing, "song");
      ByteReader reader(image);
      EXPECT_EQ(reader.Text(8), "ZXTape!\x1A");
      EXPECT_EQ(reader.Take(2)[1], 20);
      EXPECT_EQ(reader.Take(1)[0], 0x32);
      // Skips the archive info by its own length field, so the title's size does not matter here.
      reader.Take(reader.U16());
      EXPECT_EQ(reader.Take(1)[0], 0x14);
      EXPECT_EQ(reader.U16(), timing->pulseTStates[0]);
      EXPECT_EQ(reader.U16(), timing->pulseTStates[1]);
      EXPECT_EQ(reader.Take(1)[0], c.usedBits);
      EXPECT_EQ(reader.U16(), 1000);
      // The data length is a three-byte little-endian number, so it is put together by hand.
      const auto length = reader.Take(3);
      EXPECT_EQ(length[0] | length[1] << 8 | length[2] << 16, static_cast<int>(c.data.size()));
      // Taking all that remains also proves that nothing follows the data: a tail byte or another
      // block would show up as extra data.
      const auto data = reader.Take(reader.Remaining());
      EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), c.data);
    }
  }
}

TEST(TzxImage, TheTitleIsPrintableAsciiOfAtMost255Characters) {
  struct Case {
    std::string title;
    std::string stored;
  };
  // The replacement goes byte by byte: the two UTF-8 bytes of the accented letter and the tab each
  // become a '?'. The cut at 255 is the most that the one-byte text length can hold.
  const Case cases[] = {{"demo", "demo"},
                        {"caf\xC3\xA9\tx", "caf???x"},
                        {std::string(300, 'x'), std::string(255, 'x')}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = TzxImage(PackedOf("0"), kPreviewTiming, c.title);
    ByteReader reader(image);
    // Skips the 10-byte file header, the block id with its two-byte length, and the text count, to
    // stand at the id of the first text.
    reader.Take(10 + 3 + 1);
    EXPECT_EQ(reader.Take(1)[0], 0x00);
    const uint8_t length = reader.Take(1)[0];
    EXPECT_EQ(reader.Text(length), c.stored);
    // The maker's id and its length byte. Finding them right behind the title shows that the
    // stored length matches the cut or replaced text.
    EXPECT_EQ(reader.Take(2)[0], 0xFF);
    EXPECT_EQ(reader.Text(6), "Tonvar");
  }
}

}  // namespace
}  // namespace tonvar
