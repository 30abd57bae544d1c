// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tape_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/tape_checks.h"
#include "support/temp_dir.h"
#ifdef TONVAR_HAVE_Z80EX
#include "support/z80_machine.h"
#endif

namespace tonvar {
namespace {

using testing::PackedOf;

// The song after the player: the bits that do not fill a byte first, above a 1 bit, then the
// whole bytes.
TEST(PlayerSong, PartOfAByteWithItsStopBitThenTheWholeBytes) {
  struct Case {
    std::string bits;
    std::vector<uint8_t> song;
  };
  const Case cases[] = {{"", {0x80}},
                        {"1", {0xC0}},
                        {"101", {0xB0}},
                        {"1111111", {0xFF}},
                        {"10000001", {0x80, 0x81}},
                        {"110000001", {0xC0, 0x81}},
                        {"0101010111110000", {0x80, 0x55, 0xF0}}};
  for (const Case& c : cases) EXPECT_EQ(PlayerSong(PackedOf(c.bits)), c.song) << c.bits;
}

// A pulse lasts 135 T-states of loop and 13 and 16 a turn of the two waits.
TEST(PlayerCode, WaitCountsMakeEachPulseOfTheTiming) {
  for (int tStates : {833, 855, 1627, 1710, 400, 3000}) {
    const std::optional<PulseWait> wait = WaitFor(tStates);
    ASSERT_TRUE(wait) << tStates;
    EXPECT_EQ(135 + 13 * wait->turns13 + 16 * wait->turns16, tStates);
  }
  EXPECT_FALSE(WaitFor(200));
  const std::vector<uint8_t> code = PlayerCode(kPreviewTiming, 0x1234);
  ASSERT_EQ(code.size(), static_cast<size_t>(kPlayerSize));
  EXPECT_EQ(code[kPlayerSize - 2], 0x34);
  EXPECT_EQ(code[kPlayerSize - 1], 0x12);
}

// The bytes the program writes are those of the source kept beside it, at the 48k timing its
// data holds.
TEST(PlayerCode, IsTheAssembledSource) {
  if (std::system("command -v pasmo > /dev/null") != 0)
    GTEST_SKIP() << "pasmo is not installed (scripts/install-deps.sh installs it)";
  testing::TempDir dir;
  const std::string source = std::string(TONVAR_SOURCE_DIR) + "/src/tracker/sinks/tape_player.asm";
  ASSERT_EQ(std::system(("pasmo --bin '" + source + "' player.bin").c_str()), 0);
  const std::vector<uint8_t> assembled = testing::ReadBytes("player.bin");
  const std::vector<uint8_t> code = PlayerCode(k48kTiming, 0);
  EXPECT_EQ(code, assembled) << testing::FirstDifference(code, assembled);
}

#ifdef TONVAR_HAVE_Z80EX

std::string Scrambled(size_t count) {
  std::mt19937 random(21);
  std::string bits;
  for (size_t i = 0; i < count; ++i) bits += random() % 2 ? '1' : '0';
  return bits;
}

// Run under the Z80 emulation where the loader puts it: every pulse edge at its exact T-state,
// for songs that end anywhere in a byte, at both timings, and back to BASIC with the
// interrupts on. The border colour comes from the system variable and stays.
TEST(PlayerCode, PlaysEveryEdgeOnTimeAndReturns) {
  const std::string songs[] = {
      "", "0", "1", "0110101", "10011010", "100110101", "1111111100000000", Scrambled(3001)};
  for (const TimingProfile* timing : TimingProfiles()) {
    for (const std::string& bits : songs) {
      SCOPED_TRACE(std::string(timing->name) + ", " + std::to_string(bits.size()) + " bits");
      const PackedBits packed = PackedOf(bits);
      testing::Z80Machine machine;
      machine.Memory()[23624] = 5 << 3;  // a cyan border
      const testing::PlayerRun run =
          machine.Call(PlayerBlock(packed, *timing), kPlayerAddress, uint64_t{1} << 32);
      EXPECT_TRUE(run.returned);
      EXPECT_EQ(run.writesWithInterruptsOn, 0);
      EXPECT_TRUE(testing::PlaysEdgesOf(run.writes, packed, *timing, 5, 0));
    }
  }
}

// On the 48K machine the video circuit holds the processor while it draws the screen, at
// every access to the memory below 32768 and at every write to the port. The player touches
// only the memory above (the stack, which BASIC keeps below 32768, not at all), so only the
// port write waits: each pulse at most 6 T-states long, wherever in the frame the song starts,
// and at the 48k timing the song within 1.5 cents of the tape's. (The preview timing's pulses
// lose more to the port's wait: a song of 0 bits plays 2.4 cents flat.)
TEST(PlayerCode, KeepsItsPulsesWhileTheScreenIsDrawn) {
  const PackedBits scrambled = PackedOf(Scrambled(6000));
  const PackedBits zeros = PackedOf(std::string(6000, '0'));
  for (const TimingProfile* timing : TimingProfiles()) {
    const double cents = timing == &k48kTiming ? 1.5 : 3;
    for (const PackedBits* packed : {&scrambled, &zeros}) {
      for (uint32_t start : {0u, 14335u, 40001u}) {
        SCOPED_TRACE(std::string(timing->name) + (packed == &zeros ? ", zeros" : ", scrambled") +
                     ", from T " + std::to_string(start) + " of the frame");
        testing::Z80Machine machine(start);
        machine.Memory()[23624] = 5 << 3;
        const testing::PlayerRun run =
            machine.Call(PlayerBlock(*packed, *timing), kPlayerAddress, uint64_t{1} << 32);
        EXPECT_TRUE(run.returned);
        EXPECT_EQ(run.writesWithInterruptsOn, 0);
        EXPECT_TRUE(testing::PlaysPulsesOf(run.writes, *packed, *timing, 5, 6, cents));
      }
    }
  }
}

#else

TEST(PlayerCode, PlaysEveryEdgeOnTimeAndReturns) {
  GTEST_SKIP()
      << "the Z80 emulation library is not installed (libz80ex-dev, scripts/install-deps.sh)";
}

#endif

}  // namespace
}  // namespace tonvar
