// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/song_length.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::TempDir;

// Four entries whose samples run on across the patterns, so that a start after the first
// is not the tail of the whole song.
std::unique_ptr<TrackerState> Song() {
  auto state = std::make_unique<TrackerState>();
  for (SmpRec& s : state->bank.samples) s = {"0", 0};
  state->bank[1] = {"1101000", 2};
  state->bank[2] = {"111000111", 0};
  state->bank[3] = {"10", 0};
  PatternStore& p = state->song.patterns;
  for (int row = 0; row < kRowsPerPattern; row += 8) {
    p.Cell(0, 0, row) = 1;
    p.Cell(1, 1, row + 3) = 2;
    p.Cell(2, 2, row + 5) = 3;
  }
  state->song.tempo = 40;
  state->song.orderList = {0, 1, 2, 1};
  return state;
}

// The length without output is the one a render of the tape reports, from every start and at
// every timing; the state's channels are left as they were.
TEST(SongLength, IsWhatARenderOfTheSameRangeReports) {
  TempDir dir;
  for (const TimingProfile* timing : TimingProfiles()) {
    for (int start = 0; start < 4; ++start) {
      auto state = Song();
      state->channels[0].sample = 2;
      const SongLength length = OrderListLength(*state, start, *timing);
      EXPECT_EQ(state->channels[0].sample, 2);
      const RenderReport report =
          Render(*state, RenderRequest::OrderList(start).Timing(*timing).Tzx("song.tzx"));
      SCOPED_TRACE(std::string(timing->name) + " from entry " + std::to_string(start));
      EXPECT_EQ(length.bits, report.bits);
      EXPECT_EQ(length.oneBits, report.oneBits);
      EXPECT_DOUBLE_EQ(length.tapeSeconds, report.tapeSeconds);
      EXPECT_GT(length.tapeSeconds, 0);
    }
  }
}

TEST(SongLength, AnEmptyRangeIsNoLengthAndABadEntryIsRefused) {
  auto state = Song();
  EXPECT_EQ(OrderListLength(*state, 4, kPreviewTiming).bits, 0u);
  state->song.orderList.clear();
  EXPECT_EQ(OrderListLength(*state, 0, kPreviewTiming).tapeSeconds, 0);
  state->song.orderList = {0, 200};
  EXPECT_THROW(OrderListLength(*state, 0, kPreviewTiming), RangeError);
}

}  // namespace
}  // namespace tonvar
