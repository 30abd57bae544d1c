/*
 * Checks the bytes that runs of a TapeBinarySink leave in its file. Each test makes its TempDir
 * first, because the file names are relative, then takes the sink through Open, one emit call per
 * bit, and Close or Abandon. The file is read back only once the run has ended.
 */
#include "tracker/sinks/tape_binary_sink.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::TempDir;

void Emit(TapeBinarySink& sink, const std::string& bits, double& clock) {
  for (char b : bits) {
    if (b == '1')
      sink.EmitOne(clock);
    else
      sink.EmitZero(clock);
  }
}

std::vector<uint8_t> TapeOf(const std::string& bits) {
  TapeBinarySink sink("out.bin");
  double clock = 0.0;
  sink.Open();
  Emit(sink, bits, clock);
  sink.Close();
  return ReadBytes("out.bin");
}

TEST(TapeBinarySink, PacksBitsHighFirstAndAppendsTheNineZeroTail) {
  TempDir dir;
  struct Case {
    std::string bits;
    std::vector<uint8_t> bytes;
  };
  // Nine zero bits follow the data and only whole bytes reach the file. 101 makes 12 bits, so A0
  // is written and four bits are dropped; seven 1s make 16, so FE 00.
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

TEST(TapeBinarySink, ANewRunCarriesNothingOfTheLast) {
  TempDir dir;
  TapeBinarySink sink("out.bin");
  double clock = 0.0;
  sink.Open();
  Emit(sink, "11111", clock);
  sink.Close();  // leaves six zero bits pending
  sink.Open();
  // Were the six old bits still there, 6 + 1 + 9 bits would give 02 00.
  Emit(sink, "1", clock);
  sink.Close();
  EXPECT_EQ(ReadBytes("out.bin"), (std::vector<uint8_t>{0x80}));
}

TEST(TapeBinarySink, AnAbandonedRunKeepsItsCompleteBytes) {
  TempDir dir;
  TapeBinarySink sink("out.bin");
  double clock = 0.0;
  sink.Open();
  Emit(sink, "1010101011", clock);
  // No tail is added here, so the ninth and tenth bits never fill a byte and are lost.
  sink.Abandon();
  EXPECT_EQ(ReadBytes("out.bin"), (std::vector<uint8_t>{0xAA}));
}

}  // namespace
}  // namespace tonvar
