// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tape_binary_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// Any character but '1' goes in as a 0 bit.
void Put(TapeBinaryWriter& writer, const std::string& bits) {
  for (char b : bits) writer.Put(b == '1');
}

// One run over the bit text, handed from one writer to another halfway, as the renderer moves
// it in and out for each pattern.
std::vector<uint8_t> TapeOf(const std::string& bits) {
  TapeBinaryWriter first("out.bin");
  Put(first, bits.substr(0, bits.size() / 2));
  // The split often falls inside a byte: 15 bits go in as 7 and 8. The move must therefore carry
  // the unfinished byte as well as the open file, or the bits after it would land in the wrong
  // places.
  TapeBinaryWriter second = std::move(first);
  Put(second, bits.substr(bits.size() / 2));
  second.Close();
  return ReadBytes("out.bin");
}

TEST(TapeBinaryWriter, PacksBitsHighFirstAndAppendsTheNineZeroTail) {
  TempDir dir;
  struct Case {
    std::string bits;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"", {0x00}},
      {"101", {0xA0}},
      {"10000000", {0x80, 0x00}},
      {"11111111", {0xFF, 0x00}},
      {"111111111", {0xFF, 0x80}},
      {"111111", {0xFC}},
      {"1111111", {0xFE, 0x00}},
      {std::string(15, '1'), {0xFF, 0xFE, 0x00}},
      {"010101011", {0x55, 0x80}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = TapeOf(c.bits);
    EXPECT_EQ(bytes, c.bytes) << c.bits << ": " << testing::FirstDifference(bytes, c.bytes);
  }
}

TEST(TapeBinaryWriter, ANewWriterTruncatesTheFileAndCarriesNothingOfTheLast) {
  TempDir dir;
  EXPECT_EQ(TapeOf("11111"), (std::vector<uint8_t>{0xF8}));
  // The second writer starts both file and byte afresh. Appending would give F8 80, and the six
  // zero bits left from the first run (5 + 9 = 14 bits) would shift the 1 down to give 02 00.
  EXPECT_EQ(TapeOf("1"), (std::vector<uint8_t>{0x80}));
}

TEST(TapeBinaryWriter, AWriterDroppedUnclosedKeepsItsCompleteBytes) {
  TempDir dir;
  {
    TapeBinaryWriter writer("out.bin");
    Put(writer, "1010101011");
  }
  EXPECT_EQ(ReadBytes("out.bin"), (std::vector<uint8_t>{0xAA}));
}

}  // namespace
}  // namespace tonvar
