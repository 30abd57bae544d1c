// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "common/byte_order.h"
#include "support/pulse_decoding.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

// Renders the shipped demo song once to a WAV and a binary, then checks the two against each
// other: the WAV is decoded back to a string of bits, and those bits must account for its playing
// time, its size and the packed binary. U32At reads the little-endian sizes in the WAV header.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return FromLittleEndian<uint32_t>(std::span(bytes).subspan(offset).first<4>());
}

TEST(DemoSong, RendersWithTheShippedBankToMatchingPreviewAndBinary) {
  testing::TempDir dir;
  const std::string source = TONVAR_SOURCE_DIR;
  std::ostringstream out, err;
  const int code =
      cli::RunTonvar({"render", source + "/examples/demo.tnv", "--samples",
                      source + "/data/samples", "--wav", "demo.wav", "--bin", "demo.bin"},
                     out, err);
  ASSERT_EQ(code, 0) << err.str();

  const std::vector<uint8_t> wav = testing::ReadBytes("demo.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
  EXPECT_EQ(U32At(wav, 40), wav.size() - 44);

  const std::string bits = testing::BitsOfWav(wav);
  // The sums below count whatever is not a '1' as a 0, so a '?' has to stop the test here.
  ASSERT_EQ(bits.find('?'), std::string::npos);
  // Eight patterns of 64 rows at tempo 12 last 11.84 s by the renderer's clock.
  const size_t ones = static_cast<size_t>(std::count(bits.begin(), bits.end(), '1'));
  const double seconds = (19.0 * (bits.size() - ones) + 39.0 * ones) / 44100;
  EXPECT_NEAR(seconds, 8 * 64 * (1 + 4 * 0.12) / 64, 0.01);
  EXPECT_EQ(wav.size(), 44 + 42 * (bits.size() - ones) + 82 * ones);

  const std::vector<uint8_t> binary = testing::ReadBytes("demo.bin");
  EXPECT_EQ(binary, testing::PackWithTail(bits));
  // The tail adds a byte even after a whole number of bytes, and two after a remainder of 7: 16
  // bits give 3 bytes, and so do 15.
  EXPECT_EQ(binary.size(), bits.size() / 8 + (bits.size() % 8 == 7 ? 2 : 1));
}

}  // namespace
}  // namespace tonvar
