#include "tracker/engine/engine_operations.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/pulse_decoding.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::BitsOfWav;
using testing::PackWithTail;
using testing::ReadBytes;
using testing::TempDir;

std::unique_ptr<TrackerState> StateWithBank() {
  auto owned = std::make_unique<TrackerState>();
  TrackerState& state = *owned;
  for (SmpRec& s : state.bank.samples) s = {"0", 0};
  state.bank[1] = {"1", 0};
  state.bank[2] = {"10", 0};
  state.bank[3] = {"1101000", 2};
  state.bank[4] = {"111000111", 0};
  return owned;
}

// A short song over three patterns with all four channels busy.
std::unique_ptr<TrackerState> DemoState() {
  auto owned = StateWithBank();
  TrackerState& state = *owned;
  PatternStore& p = state.song.patterns;
  for (int row = 0; row < kRowsPerPattern; row += 4) {
    p.Cell(0, 0, row) = 2;
    p.Cell(0, 1, row + 1) = 3;
    p.Cell(1, 2, row) = 4;
    p.Cell(1, 3, row + 2) = 1;
    p.Cell(2, row % 4, row) = 3;
  }
  state.song.tempo = 20;
  state.song.orderList = {0, 1, 0, 2};
  return owned;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

TEST(EngineOperations, MakeAndPlayFeedTheSameBitsToTheirSinks) {
  TempDir dir;
  auto state = DemoState();
  PlaySong(*state, 0);
  state = DemoState();
  MakeBinary(*state, 0);
  std::string bits = BitsOfWav(ReadBytes("Kobsnd.wav"));
  ASSERT_EQ(bits.find('?'), std::string::npos);
  std::vector<uint8_t> expected = PackWithTail(bits);
  std::vector<uint8_t> tape = ReadBytes("Kobtap.bin");
  EXPECT_EQ(tape, expected) << testing::FirstDifference(tape, expected);
  EXPECT_GT(bits.size(), 4000u);
}

// Guards the rendered output of a small song against silent changes.
TEST(EngineOperations, ADemoSongRendersToKnownBytes) {
  TempDir dir;
  auto state = DemoState();
  PlaySong(*state, 0);
  MakeBinary(*state, 1);
  std::vector<uint8_t> wav = ReadBytes("Kobsnd.wav");
  std::vector<uint8_t> tape = ReadBytes("Kobtap.bin");
  EXPECT_EQ(wav.size(), 692744u);
  EXPECT_EQ(tape.size(), 1349u);
  EXPECT_EQ(Fnv1a(wav), 0xcb8dec131e05d24eu);
  EXPECT_EQ(Fnv1a(tape), 0xe9cee2342c335172u);
}

TEST(EngineOperations, AnEmptyOrderListTouchesNoFile) {
  TempDir dir;
  testing::WriteBytes("Kobsnd.wav", std::string("old preview"));
  auto state = StateWithBank();
  PlaySong(*state, 0);
  MakeBinary(*state, 0);
  EXPECT_EQ(testing::ReadText("Kobsnd.wav"), "old preview");
  EXPECT_FALSE(std::filesystem::exists("Kobtap.bin"));
  EXPECT_EQ(state->sinks.selected, nullptr);
}

TEST(EngineOperations, TheSongStartsAtTheGivenEntry) {
  TempDir dir;
  auto state = DemoState();
  state->editing.currentPattern = 2;
  PlayPattern(*state);
  std::vector<uint8_t> onePattern = ReadBytes("Kobsnd.wav");
  state = DemoState();
  PlaySong(*state, 3);
  EXPECT_EQ(ReadBytes("Kobsnd.wav"), onePattern);
  EXPECT_THROW(PlaySong(*state, -1), RangeError);
}

TEST(EngineOperations, AuditionFillsChannelOneOfTheAuditionPatternOnly) {
  TempDir dir;
  auto state = StateWithBank();
  PatternStore& p = state->song.patterns;
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int block = 0; block < kBlocksPerPattern; ++block)
      p.Cell(kAuditionPattern, block, row) = 7;
  AuditionSample(*state, 5);
  for (int row = 0; row < kRowsPerPattern; ++row) {
    EXPECT_EQ(p.Cell(kAuditionPattern, 0, row), 5);
    for (int block = 1; block < 4; ++block) EXPECT_EQ(p.Cell(kAuditionPattern, block, row), 0);
    EXPECT_EQ(p.Cell(kAuditionPattern, 4, row), 7);
  }
  EXPECT_EQ(ReadBytes("Kobsnd.wav").size(), 44u + 2322u * 42u);
  EXPECT_THROW(AuditionSample(*state, 48), RangeError);
}

TEST(EngineOperations, ResetKeepsThePositionOfAChannelAlreadyOnSampleZero) {
  ChannelSet channels;
  channels[0] = {0, 5};
  channels[1] = {3, 7};
  ResetChannels(channels);
  EXPECT_EQ(channels[0].position, 5);
  EXPECT_EQ(channels[1].sample, 0);
  EXPECT_EQ(channels[1].position, 0);
}

TEST(EngineOperations, AnErrorStopsTheRenderAndKeepsWhatWasEmitted) {
  TempDir dir;
  auto state = DemoState();
  state->song.orderList = {2, 101};
  EXPECT_THROW(PlaySong(*state, 0), RangeError);
  std::vector<uint8_t> stopped = ReadBytes("Kobsnd.wav");
  state = DemoState();
  state->editing.currentPattern = 2;
  PlayPattern(*state);
  std::vector<uint8_t> full = ReadBytes("Kobsnd.wav");
  ASSERT_EQ(stopped.size(), full.size());  // the pattern before the error is all there
  EXPECT_EQ(stopped[40] | stopped[41] << 8 | stopped[42] << 16, 1764000);
  EXPECT_TRUE(std::equal(full.begin() + 44, full.end(), stopped.begin() + 44));

  state->song.orderList = {0};
  state->song.patterns.Cell(0, 3, 10) = 48;
  EXPECT_THROW(MakeBinary(*state, 0), RangeError);
  EXPECT_GT(ReadBytes("Kobtap.bin").size(), 10u);
}

}  // namespace
}  // namespace tonvar
