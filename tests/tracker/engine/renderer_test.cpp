// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_writer.h"

namespace tonvar {
namespace {

using testing::RecordingWriter;

// Sample 0 is the zero sample, 1 the one sample, 2 alternates 1 and 0.
SampleBank SmallBank() {
  SampleBank bank;
  // Each number from 0 to 47 gets a playable text, so the channels a test leaves alone play sample
  // 0 and add nothing to the mix.
  for (SmpRec& s : bank.samples) s = {"0", 0};
  bank[1] = {"1", 0};
  bank[2] = {"10", 0};
  bank[3] = {"110", 1};
  bank[4] = {"1100", 0};
  return bank;
}

// Renders pattern 0 with the given sample on all 64 rows of channel 1.
std::string RenderOne(int tempo, uint8_t sample) {
  SongData song;
  song.tempo = tempo;
  for (int row = 0; row < kRowsPerPattern; ++row) song.patterns.Cell(0, 0, row) = sample;
  SampleBank bank = SmallBank();
  ChannelSet channels;
  RecordingWriter writer;
  // The other three channels stay on sample 0, and XOR with zeros changes nothing, so the returned
  // text is the sample's own bits, cut off where the pattern's time is up.
  RenderPattern(song, bank, channels, writer, 0);
  return writer.bits;
}

TEST(RowDuration, FollowsTheTempo) {
  // The duration is (1 + 4 * tempo / 100) / 64 seconds, so a pattern of 64 rows lasts 1 s at tempo
  // 0, 3 s at 50 and 5 s at 100.
  EXPECT_EQ(RowDuration(0), 0.015625);
  EXPECT_EQ(RowDuration(50), 0.046875);
  EXPECT_EQ(RowDuration(100), 0.078125);
}

TEST(RenderPattern, BitCountsPerTempoAndSample) {
  struct Case {
    int tempo;
    uint8_t sample;
    size_t bits;
    char only;  // every bit, or 0 for a mix
  };
  // A zero lasts 19 and a one 39 periods of 1/44100 s, and the bit that crosses the end still
  // counts. One second of zeros is 44100 / 19 = 2321.05, so 2322 bits. For sample 2, 760 pairs of
  // 58 periods reach 44080, and one more bit makes 1521.
  for (Case c : {Case{0, 0, 2322, '0'},
                 {0, 1, 1131, '1'},
                 {100, 1, 5654, '1'},
                 {100, 0, 11606, '0'},
                 {50, 0, 6964, '0'},
                 {50, 1, 3393, '1'},
                 {0, 2, 1521, 0}}) {
    std::string bits = RenderOne(c.tempo, c.sample);
    EXPECT_EQ(bits.size(), c.bits) << "tempo " << c.tempo << " sample " << int{c.sample};
    if (c.only) {
      EXPECT_EQ(std::count(bits.begin(), bits.end(), c.only), long(bits.size()));
    }
  }
  std::string alternating = RenderOne(0, 2);
  EXPECT_EQ(alternating.substr(0, 6), "101010");
}

// Renders pattern 0 and splits its bits by row. Channel 2 alternates two zero samples,
// which changes no bit but marks each row for the watching writer.
std::vector<std::string> RowBits(SongData song, SampleBank bank) {
  bank[9] = {"0", 0};
  // Neighbouring rows must have different samples on this channel, as a row is recognised only by
  // the change of mark. Song and bank are copies, so the caller's stay as they were, but whatever
  // it put on channel 2 or in sample 9 is replaced.
  for (int row = 0; row < kRowsPerPattern; ++row) song.patterns.Cell(0, 1, row) = row % 2 ? 0 : 9;
  ChannelSet channels;
  RecordingWriter writer;
  writer.watched = &channels[1];
  RenderPattern(song, bank, channels, writer, 0);
  std::vector<std::string> rows;
  for (size_t pos = 0; pos < writer.marks.size();) {
    // A run of equal marks is one row. With marks 9 9 0 0 0 9 the first search stops at 2 and the
    // second at 5, giving rows of two and three bits. The last run has no successor and ends with
    // the text.
    size_t end = writer.marks.find_first_not_of(writer.marks[pos], pos);
    if (end == std::string::npos) end = writer.marks.size();
    rows.push_back(writer.bits.substr(pos, end - pos));
    pos = end;
  }
  return rows;
}

std::vector<size_t> RowLengths(uint8_t sample) {
  SongData song;
  for (int row = 0; row < kRowsPerPattern; ++row) song.patterns.Cell(0, 0, row) = sample;
  std::vector<size_t> lengths;
  for (const std::string& row : RowBits(song, SmallBank())) lengths.push_back(row.size());
  return lengths;
}

TEST(RenderPattern, RowsEndAtTheFirstBitThatReachesTheirEndTime) {
  std::vector<size_t> zeros = RowLengths(0);
  ASSERT_EQ(zeros.size(), 64u);
  // A row is 689.0625 periods long. Its end is passed after 37 zeros, the second row's after 73,
  // the third's after 109 and the fourth's after 146, which gives 37, 36, 36, 37. Row ends are
  // measured from the pattern's start, so an overrun shortens the next row instead of adding up.
  EXPECT_EQ((std::vector<size_t>(zeros.begin(), zeros.begin() + 4)),
            (std::vector<size_t>{37, 36, 36, 37}));
  EXPECT_EQ(zeros[63], 37u);

  std::vector<size_t> alternating = RowLengths(2);
  EXPECT_EQ((std::vector<size_t>(alternating.begin(), alternating.begin() + 4)),
            (std::vector<size_t>{24, 24, 23, 24}));
}

TEST(RenderPattern, ChannelsAreMixedByExclusiveOr) {
  SongData song;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    song.patterns.Cell(0, 1, row) = 3;
    song.patterns.Cell(0, 3, row) = 3;
  }
  SampleBank bank = SmallBank();
  ChannelSet channels;
  RecordingWriter writer;
  RenderPattern(song, bank, channels, writer, 0);
  // Two channels with the same sample at the same position cancel out. The count equals that of a
  // silent pattern, so time is counted by the mixed bit and not by what the single channels play.
  EXPECT_EQ(writer.bits, std::string(2322, '0'));
}

TEST(RenderPattern, ARepeatedCellPlaysOnAndANewSampleRestarts) {
  SampleBank bank = SmallBank();
  // The text is a '1' followed by 800 zeros, looping past the '1'. It is far longer than the rows
  // it plays in, so a '1' in the output can only mean that the sample was started from the top.
  bank[5] = {std::string(800, '0').insert(0, "1"), 1};
  SongData song;
  song.patterns.Cell(0, 0, 0) = 5;
  song.patterns.Cell(0, 0, 1) = 5;  // plays on: no second leading '1'
  song.patterns.Cell(0, 0, 2) = 4;
  song.patterns.Cell(0, 0, 3) = 5;  // a different sample before it: starts from the top
  std::vector<std::string> rows = RowBits(song, bank);
  ASSERT_FALSE(rows[0].empty());
  EXPECT_EQ(rows[0][0], '1');
  EXPECT_EQ(rows[0].find('1', 1), std::string::npos);
  EXPECT_EQ(rows[1], std::string(rows[1].size(), '0'));
  EXPECT_EQ(rows[2].substr(0, 5), "11001");
  EXPECT_EQ(rows[3].substr(0, 3), "100");
}

TEST(RenderPattern, ALoopRestartsTheSampleAtItsLoopPosition) {
  std::string bits = RenderOne(0, 3);
  // The text 110 is played once, then reading goes on at position 1, so 10 repeats: 110 10 10 10.
  EXPECT_EQ(bits.substr(0, 9), "110101010");
}

TEST(RenderPattern, TwoEqualPatternsGiveTwiceTheBits) {
  SongData song;
  song.patterns.Cell(0, 2, 5) = 1;
  SampleBank bank = SmallBank();
  ChannelSet channels;
  RecordingWriter writer;
  RenderPattern(song, bank, channels, writer, 0);
  const size_t once = writer.bits.size();
  RenderPattern(song, bank, channels, writer, 0);
  // The count doubles exactly because each pattern's clock starts at zero. If the first pattern's
  // overrun were carried over, the second could come out shorter.
  EXPECT_EQ(writer.bits.size(), 2 * once);
}

TEST(RenderPattern, AWriterErrorLeavesTheChannelsWhereMixingLeftThem) {
  struct FailingWriter : RecordingWriter {
    // Put is not virtual and merely hides the inherited one, so it takes effect because
    // RenderPattern works on the writer's own type.
    void Put(bool one) {
      if (bits.size() == 10) throw Error("Disk full");
      RecordingWriter::Put(one);
    }
  };
  SampleBank bank = SmallBank();
  bank[5] = {"1101000", 2};
  SongData song;
  song.patterns.Cell(0, 0, 0) = 5;
  song.patterns.Cell(0, 1, 0) = 3;
  ChannelSet channels;
  FailingWriter writer;
  EXPECT_THROW(RenderPattern(song, bank, channels, writer, 0), Error);
  EXPECT_EQ(writer.bits.size(), 10u);  // handed back, with what it took before it failed

  // The eleventh bit was mixed before its writer failed.
  ChannelSet expected;
  SetChannel(expected, 0, 5);
  SetChannel(expected, 1, 3);
  // Eleven bits go past the end of both texts, of seven and three characters, so the loops are
  // covered too. They also fit into row 0, which needs at least 18 bits, so no later cell has to
  // be set here.
  for (int i = 0; i < 11; ++i) MixBit(expected, bank);
  for (int c = 0; c < kChannelCount; ++c) {
    EXPECT_EQ(channels[c].sample, expected[c].sample) << c;
    EXPECT_EQ(channels[c].position, expected[c].position) << c;
  }
}

TEST(RenderPattern, InvalidCellsSamplesAndPatternsAreRangeErrors) {
  SampleBank bank = SmallBank();
  // A loop position must lie inside the text, so for two characters only 0 and 1 are valid. It
  // matters once the text has run out, which happens well within the first row, so a single cell
  // is enough.
  bank[6] = {"11", 2};  // loop beyond the text
  bank[7] = {"", 0};    // nothing to read
  bank[8] = {"101", -1};
  struct Case {
    const char* name;
    uint8_t sample;
    int pattern;
  };
  for (Case c : {Case{"cell 48", 48, 0},
                 {"cell 255", 255, 0},
                 {"loop past the end", 6, 0},
                 {"empty sample", 7, 0},
                 {"negative loop", 8, 0},
                 {"pattern 101", 1, 101},
                 {"pattern -1", 1, -1}}) {
    SongData song;
    // In the two pattern cases this cell holds a valid sample, so the pattern number, outside 0 to
    // 100, is the only cause of the error.
    song.patterns.Cell(0, 2, 0) = c.sample;
    ChannelSet channels;
    RecordingWriter writer;
    EXPECT_THROW(RenderPattern(song, bank, channels, writer, c.pattern), RangeError) << c.name;
  }
}

}  // namespace
}  // namespace tonvar
