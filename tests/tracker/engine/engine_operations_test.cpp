// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/engine_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>

#include "common/byte_order.h"
#include "pulse/wav_preview_writer.h"
#include "support/pulse_decoding.h"
#include "support/temp_dir.h"
#include "tracker/sinks/packed_bits.h"
#include "tracker/sinks/tap_image.h"
#include "tracker/sinks/tape_signal.h"
#include "tracker/sinks/tzx_image.h"

namespace tonvar {
namespace {

using testing::BitsOfWav;
using testing::PackWithTail;
using testing::ReadBytes;
using testing::TempDir;

// Checks rendering end to end: a small song is rendered to files in a temporary directory, and the
// files are read back and compared with each other, with the returned report or with fixed values.
// StateWithBank supplies the samples, and DemoState adds patterns, a tempo and an order list on
// top of them. Tests that compare two renders mostly build a fresh state for each, because a
// render works on the state it is given and may leave its channels moved. File names are relative,
// so the TempDir has to exist before the first render and outlive the last read.
std::unique_ptr<TrackerState> StateWithBank() {
  auto owned = std::make_unique<TrackerState>();
  TrackerState& state = *owned;
  // Filling the whole bank first makes each sample number playable. A cell that names a sample not
  // set below sounds as zeros instead of failing on an empty text.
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
  // Tempo 20 makes a row last (1 + 4 * 0.2) / 64 = 0.028125 s, so one pattern takes 1.8 s.
  state.song.tempo = 20;
  // Several tests depend on these positions: index 3 is the one place where pattern 2 plays, and
  // it is the last entry, so a song started there is exactly that pattern.
  state.song.orderList = {0, 1, 0, 2};
  return owned;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  // This is the 64-bit FNV-1a hash: each byte is XORed in before the multiplication, and the
  // unsigned product wraps modulo 2^64. Swapping the two steps would give another hash and break
  // the constants in the known-bytes test.
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

TEST(EngineOperations, MakeAndPlayFeedTheSameBitsToTheirWriters) {
  TempDir dir;
  auto state = DemoState();
  PlaySong(*state, 0);
  // The state is rebuilt so that the binary starts from the same channel positions as the preview
  // did. Otherwise the two files could differ for a reason that has nothing to do with their
  // writers.
  state = DemoState();
  MakeBinary(*state, 0);
  std::string bits = BitsOfWav(ReadBytes("Kobsnd.wav"));
  // The comparison below packs this text into bytes, which makes sense only for '0' and '1', so a
  // '?' in the decoded preview ends the test here.
  ASSERT_EQ(bits.find('?'), std::string::npos);
  std::vector<uint8_t> expected = PackWithTail(bits);
  std::vector<uint8_t> tape = ReadBytes("Kobtap.bin");
  EXPECT_EQ(tape, expected) << testing::FirstDifference(tape, expected);
  // Two empty outputs would also be equal. The 7.2 s of song need over 8000 bits even if each were
  // a one of 39/44100 s, so this bound is passed easily by a real render.
  EXPECT_GT(bits.size(), 4000u);
}

// Guards the rendered output of a small song against silent changes.
TEST(EngineOperations, ADemoSongRendersToKnownBytes) {
  TempDir dir;
  auto state = DemoState();
  PlaySong(*state, 0);
  // The binary starts at entry 1 and so covers three patterns, while the preview covers four. It
  // also runs on the state the preview has just used, so the order of these two calls is part of
  // what the hashes pin down.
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
  // An existing preview is planted so that the test can tell "not opened" from "opened and left
  // empty": opening the file for writing would have lost this text.
  testing::WriteBytes("Kobsnd.wav", std::string("old preview"));
  auto state = StateWithBank();
  PlaySong(*state, 0);
  MakeBinary(*state, 0);
  EXPECT_EQ(testing::ReadText("Kobsnd.wav"), "old preview");
  EXPECT_FALSE(std::filesystem::exists("Kobtap.bin"));
}

TEST(EngineOperations, TheSongStartsAtTheGivenEntry) {
  TempDir dir;
  auto state = DemoState();
  // Pattern 2 is named directly here and reached below through entry 3 of the order list, so equal
  // files show that the start argument of PlaySong is a zero-based index into that list.
  PlayPattern(*state, 2);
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
  // Prefilling every block with 7 makes untouched cells recognisable. After the audition, block 0
  // holds the sample, blocks 1 to 3 are cleared so that nothing else sounds, and block 4, which is
  // not a channel, must still hold 7.
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int block = 0; block < kBlocksPerPattern; ++block)
      p.Cell(kAuditionPattern, block, row) = 7;
  AuditionSample(*state, 5);
  for (int row = 0; row < kRowsPerPattern; ++row) {
    EXPECT_EQ(p.Cell(kAuditionPattern, 0, row), 5);
    for (int block = 1; block < 4; ++block) EXPECT_EQ(p.Cell(kAuditionPattern, block, row), 0);
    EXPECT_EQ(p.Cell(kAuditionPattern, 4, row), 7);
  }
  // Sample 5 is plain zeros here, and the default tempo makes the pattern last one second. A zero
  // counts as 19/44100 s, so 44100 / 19 = 2321.05 rounds up to 2322 bits, each 21 samples of two
  // bytes, after a 44-byte header.
  EXPECT_EQ(ReadBytes("Kobsnd.wav").size(), 44u + 2322u * 42u);
  // The bank ends at sample 47, so 48 is the first number that is refused.
  EXPECT_THROW(AuditionSample(*state, 48), RangeError);
}

TEST(EngineOperations, ResetKeepsThePositionOfAChannelAlreadyOnSampleZero) {
  ChannelSet channels;
  // Resetting follows the rule for a repeated cell: a channel that already has the sample plays on
  // from its position, and only a change of sample goes back to 0. Channel 0 therefore keeps 5,
  // while channel 1 loses its 7.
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
  // Entry 0 is valid and entry 1 is not, so the failure comes after one complete pattern has gone
  // to the writer.
  state->song.orderList = {2, 101};
  EXPECT_THROW(PlaySong(*state, 0), RangeError);
  std::vector<uint8_t> stopped = ReadBytes("Kobsnd.wav");
  state = DemoState();
  PlayPattern(*state, 2);
  std::vector<uint8_t> full = ReadBytes("Kobsnd.wav");
  ASSERT_EQ(stopped.size(), full.size());  // the pattern before the error is all there
  // Bytes 40 to 43 of the header give the length of the sound data. It is filled in when the
  // writer is closed, so a stopped render still has the placeholder, and the comparison below has
  // to skip the 44 header bytes.
  EXPECT_EQ(FromLittleEndian<uint32_t>(std::span(stopped).subspan<40, 4>()), 1764000u);
  EXPECT_TRUE(std::equal(full.begin() + 44, full.end(), stopped.begin() + 44));

  state->song.orderList = {0};
  // The bad cell is on row 10, so rows 0 to 9 are rendered first. They last 0.28125 s, which takes
  // at least 319 bits even if all are ones, so 39 whole bytes or more have reached the file.
  state->song.patterns.Cell(0, 3, 10) = 48;
  EXPECT_THROW(MakeBinary(*state, 0), RangeError);
  EXPECT_GT(ReadBytes("Kobtap.bin").size(), 10u);
}

// The detail says which file was being written and where in the song the render stopped.
TEST(Render, AnErrorNamesTheFileTheEntryThePatternAndTheRow) {
  TempDir dir;
  const std::string folder = dir.path().string();
  // Joins the message and the detail of an Error so that one comparison covers both. A render that
  // does not throw yields "(no error)", which makes the comparison fail with a readable text.
  auto detail = [](auto render) -> std::string {
    try {
      render();
    } catch (const Error& e) {
      return e.what() + std::string(" / ") + e.detail();
    }
    return "(no error)";
  };
  auto state = DemoState();
  state->song.orderList = {0, 2, 101};
  // The message counts entries from 1 although the start argument counts from 0: the render begins
  // at index 1, plays pattern 2, and fails at index 2, which is reported as entry 3.
  EXPECT_EQ(detail([&] { PlaySong(*state, 1); }),
            "Range check error / Writing the preview \"Kobsnd.wav\" in the folder " + folder +
                ". Order list entry 3 names pattern 101; the patterns are 0..100.");
  state->song.patterns.Cell(2, 3, 10) = 48;
  // Pattern 2 stands at index 1 of the list, hence entry 2. Pattern and row are reported with the
  // same zero-based numbers that the cell was set with.
  EXPECT_EQ(detail([&] { MakeBinary(*state, 0); }),
            "Range check error / Writing the binary \"Kobtap.bin\" in the folder " + folder +
                ". Order list entry 2, pattern 2, row 10.");
  // A single pattern is not played through the order list, so the same bad cell is reported
  // without an entry.
  EXPECT_EQ(detail([&] { PlayPattern(*state, 2); }),
            "Range check error / Writing the preview \"Kobsnd.wav\" in the folder " + folder +
                ". Pattern 2, row 10.");
  // A directory that already has the output's name makes opening the file fail on any platform.
  // Since no row has been rendered by then, the detail ends after the folder.
  std::filesystem::create_directory("out.wav");
  EXPECT_EQ(detail([&] { PlayPattern(*state, 0, "out.wav"); }),
            "File access denied / Writing the preview \"out.wav\" in the folder " + folder + ".");
  std::filesystem::create_directory("out.tzx");
  EXPECT_EQ(detail([&] { Render(*state, RenderRequest::OnePattern(0).Tzx("out.tzx")); }),
            "File access denied / Writing the TZX image \"out.tzx\" in the folder " + folder + ".");
  EXPECT_EQ(detail([&] { Render(*state, RenderRequest::OnePattern(2).Tap("t.tap")); }),
            "Range check error / Writing the tape image \"t.tap\" in the folder " + folder +
                ". Pattern 2, row 10.");
  // A binary that fails after a whole preview names no row of the preview.
  std::filesystem::create_directory("out.bin");
  EXPECT_EQ(detail([&] {
              Render(*state, RenderRequest::OnePattern(0).Preview("p.wav").Binary("out.bin"));
            }),
            "File access denied / Writing the binary \"out.bin\" in the folder " + folder + ".");
}

// The one render entry: a request names the range and the files, the report what was written.
TEST(Render, TheThinCallersWriteWhatTheirRequestsWrite) {
  TempDir dir;
  auto state = DemoState();
  const RenderReport song = PlaySong(*state, 1, "song.wav");
  state = DemoState();
  const RenderReport made = MakeBinary(*state, 1, "song.bin");
  state = DemoState();
  const RenderReport both =
      Render(*state, RenderRequest::OrderList(1).Preview("both.wav").Binary("both.bin"));
  EXPECT_EQ(ReadBytes("both.wav"), ReadBytes("song.wav"));
  EXPECT_EQ(ReadBytes("both.bin"), ReadBytes("song.bin"));
  EXPECT_EQ(both.preview, std::filesystem::path("both.wav"));
  EXPECT_EQ(both.binary, std::filesystem::path("both.bin"));
  EXPECT_EQ(song.preview, std::filesystem::path("song.wav"));
  // The paths in a report are optional: an output that was not requested stays unset, which is how
  // a caller learns what was written.
  EXPECT_FALSE(song.binary);
  EXPECT_EQ(made.binary, std::filesystem::path("song.bin"));
  EXPECT_FALSE(made.preview);
  // Explicit names replace the default ones, so no file with a default name may appear beside
  // them.
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
  EXPECT_FALSE(std::filesystem::exists("Kobtap.bin"));
  EXPECT_EQ(both.bits, song.bits);
  EXPECT_EQ(both.bits, made.bits);
  EXPECT_EQ(both.rows.size(), song.rows.size());
}

TEST(Render, TheReportCountsWhatTheFilesHold) {
  TempDir dir;
  auto state = DemoState();
  const RenderReport report =
      Render(*state, RenderRequest::OrderList(0).Preview("p.wav").Binary("p.bin"));
  const std::vector<uint8_t> wav = ReadBytes("p.wav");
  const std::string bits = BitsOfWav(wav);
  EXPECT_EQ(report.bits, bits.size());
  EXPECT_EQ(report.oneBits, static_cast<uint64_t>(std::count(bits.begin(), bits.end(), '1')));
  EXPECT_EQ(report.previewBytes, wav.size());
  EXPECT_EQ(report.binaryBytes, ReadBytes("p.bin").size());
  // The header takes 44 bytes and a sample two, so this is the playing time of the file itself.
  EXPECT_DOUBLE_EQ(report.previewSeconds, (wav.size() - 44) / 2 / 44100.0);
  const uint64_t zeros = report.bits - report.oneBits;
  // The song clock counts 19 sample periods for a zero and 39 for a one, while the file holds 21
  // and 41. The two durations in the report therefore differ by two periods per bit and must not
  // be swapped.
  EXPECT_DOUBLE_EQ(report.seconds, (zeros * 19 + report.oneBits * 39) / 44100.0);
}

TEST(Render, EachRowSaysWhereItStartsInEveryOutput) {
  TempDir dir;
  auto state = DemoState();
  const RenderReport report =
      Render(*state, RenderRequest::OrderList(1).Preview("r.wav").Binary("r.bin"));
  const std::vector<uint8_t> wav = ReadBytes("r.wav");
  const std::string bits = BitsOfWav(wav);
  // Entries 1..3 of 0, 1, 0, 2: three patterns of 64 rows.
  ASSERT_EQ(report.rows.size(), 3u * 64u);
  uint64_t lastBit = 0;
  for (size_t i = 0; i < report.rows.size(); ++i) {
    const RowStart& row = report.rows[i];
    // In the report entries count from 0, unlike in the error messages. The render starts at entry
    // 1, so row 64 of the list, for example, belongs to entry 2.
    EXPECT_EQ(row.entry, 1 + static_cast<int>(i / 64));
    EXPECT_EQ(row.pattern, state->song.orderList[static_cast<size_t>(row.entry)]);
    EXPECT_EQ(row.row, static_cast<int>(i % 64));
    EXPECT_GE(row.bit, lastBit);
    lastBit = row.bit;
    // The samples before the row are the pulses of the bits before it.
    const uint64_t ones =
        static_cast<uint64_t>(std::count(bits.begin(), bits.begin() + row.bit, '1'));
    // A zero takes 21 samples and a one 41, that is 20 more. A row at bit 10 with three ones
    // before it starts at sample 10 * 21 + 3 * 20 = 270, which is byte 44 + 540 = 584.
    EXPECT_EQ(row.previewSample, row.bit * 21 + ones * 20) << i;
    EXPECT_EQ(row.previewByte, 44 + 2 * row.previewSample);
    // A row need not start on a byte boundary: this is the byte that holds its first bit, and the
    // bits before it in that byte belong to the previous row.
    EXPECT_EQ(row.binaryByte, row.bit / 8);
  }
  EXPECT_EQ(report.rows[0].bit, 0u);
  EXPECT_LT(report.rows.back().bit, report.bits);
  // Each row starts with a pulse: its first sample is silence after the previous pulse's end.
  for (const RowStart& row : report.rows) {
    ASSERT_LT(row.previewByte + 1, wav.size());
    EXPECT_EQ(wav[row.previewByte], 0);
    // The first row comes straight after the header and has no pulse before it to look back at.
    if (row.previewByte > 44) {
      EXPECT_NE(wav[row.previewByte - 2], 0);
    }
  }
}

TEST(Render, ASinglePatternHasNoEntryAndAnEmptyOrderListNoFile) {
  TempDir dir;
  auto state = DemoState();
  const RenderReport one = PlayPattern(*state, 2, "one.wav");
  ASSERT_EQ(one.rows.size(), 64u);
  // The value -1 marks a row that was not reached through the order list, so code that uses the
  // entry as an index has to check for it.
  EXPECT_EQ(one.rows[5].entry, -1);
  EXPECT_EQ(one.rows[5].pattern, 2);
  state->song.orderList.clear();
  const RenderReport none =
      Render(*state, RenderRequest::OrderList(0).Preview("none.wav").Binary("none.bin"));
  EXPECT_FALSE(none.preview);
  EXPECT_FALSE(none.binary);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_FALSE(std::filesystem::exists("none.wav"));
  EXPECT_FALSE(std::filesystem::exists("none.bin"));
}

// A silent channel plays as zeros: the preview is the song with that channel's cells emptied
// (sample 0 is all zeros), while the binary keeps all four channels.
TEST(Render, SilentChannelsPlayAsZerosInThePreviewOnly) {
  struct Case {
    ChannelMask audible;
    const char* what;
  };
  for (const Case& c : {Case{0b1110, "channel 1 muted"}, Case{0b0100, "channel 3 solo"},
                        Case{0b0000, "all muted"}, Case{0b1111, "all heard"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto emptied = DemoState();
    for (int channel = 0; channel < kChannelCount; ++channel)
      for (int pattern = 0; pattern < 3; ++pattern)
        for (int row = 0; row < kRowsPerPattern; ++row)
          if (!((c.audible >> channel) & 1)) emptied->song.patterns.Cell(pattern, channel, row) = 0;
    PlaySong(*emptied, 0, "expected.wav");
    const RenderReport full = MakeBinary(*DemoState(), 0, "full.bin");

    auto state = DemoState();
    const RenderReport report = Render(
        *state,
        RenderRequest::OrderList(0).Preview("Kobsnd.wav").Binary("Kobtap.bin").Audible(c.audible));
    const std::vector<uint8_t> wav = ReadBytes("Kobsnd.wav"), expected = ReadBytes("expected.wav");
    EXPECT_EQ(wav, expected) << testing::FirstDifference(wav, expected);
    EXPECT_EQ(ReadBytes("Kobtap.bin"), ReadBytes("full.bin"));
    EXPECT_EQ(report.previewBytes, wav.size());
    // The binary's figures are its own, whatever the preview leaves out.
    EXPECT_EQ(report.binaryBytes, ReadBytes("Kobtap.bin").size());
    ASSERT_EQ(report.rows.size(), full.rows.size());
    // Muting changes which bits are ones, and ones last longer, so the preview's rows can start at
    // other bits than the binary's. The byte offsets must still match a render that made only the
    // binary.
    for (size_t i = 0; i < report.rows.size(); ++i)
      EXPECT_EQ(report.rows[i].binaryByte, full.rows[i].binaryByte) << "row " << i;
  }
}

TEST(Render, AnAuditionNamesItsPreview) {
  TempDir dir;
  auto state = StateWithBank();
  const RenderReport report = AuditionSample(*state, 3, "sample.wav");
  EXPECT_EQ(report.preview, std::filesystem::path("sample.wav"));
  EXPECT_EQ(report.previewBytes, ReadBytes("sample.wav").size());
  EXPECT_EQ(report.rows.size(), 64u);
  EXPECT_FALSE(std::filesystem::exists("Kobsnd.wav"));
}

// The bits of a binary without the zeros that close it.
std::string BitsOfBinary(const std::vector<uint8_t>& binary, uint64_t count) {
  std::string bits;
  // The first bit of the song is the top bit of byte 0. Bit 10, for example, is in byte 1, shifted
  // down by 7 - 2 = 5. The count must come from the report, as the closing zeros look like song
  // bits.
  for (uint64_t i = 0; i < count; ++i) bits += (binary[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  return bits;
}

// At the 48k timing the clock counts each bit's true duration, so a row holds other bits than
// in the preview; the preview sounds those bits at the machine's timing, and the report places
// every row by it.
TEST(Render, EveryOutputFollowsTheTimingOfTheRequest) {
  TempDir dir;
  const RenderReport preview = MakeBinary(*DemoState(), 0, "preview.bin");
  auto state = DemoState();
  const RenderReport report = Render(
      *state, RenderRequest::OrderList(0).Preview("m.wav").Binary("m.bin").Timing(k48kTiming));
  // At this timing a zero takes 1710 / 3500000 s, about 0.489 ms, against 19 / 44100 s, about
  // 0.431 ms, in the default one, so fewer bits fit into the same row.
  EXPECT_NE(report.bits, preview.bits);
  const std::string bits = BitsOfBinary(ReadBytes("m.bin"), report.bits);
  EXPECT_EQ(ReadBytes("m.bin"), PackWithTail(bits));
  {
    WavPreviewWriter expected("expected.wav", k48kTiming);
    for (char b : bits) expected.Put(b == '1');
    // The header gets its final length here, so the file must be closed before it is read and
    // compared.
    expected.Close();
  }
  const std::vector<uint8_t> wav = ReadBytes("m.wav"), expected = ReadBytes("expected.wav");
  EXPECT_EQ(wav, expected) << testing::FirstDifference(wav, expected);
  EXPECT_EQ(report.previewBytes, wav.size());
  EXPECT_DOUBLE_EQ(report.previewSeconds, (wav.size() - 44) / 2 / 44100.0);
  const uint64_t zeros = report.bits - report.oneBits;
  EXPECT_DOUBLE_EQ(report.seconds, (zeros * 1710.0 + report.oneBits * 3420.0) / 3500000);
  // Four patterns at tempo 20 last 4 * (1 + 4 * 0.2) s; each pattern's last bit may run over.
  EXPECT_NEAR(report.seconds, 4 * 1.8, 4 * 3420.0 / 3500000);
  for (const RowStart& row : report.rows) {
    const uint64_t ones =
        static_cast<uint64_t>(std::count(bits.begin(), bits.begin() + row.bit, '1'));
    EXPECT_EQ(row.previewSample, PreviewSampleOfBit(k48kTiming, row.bit, ones));
  }
}

// The tape images hold the binary's bits, whatever the preview leaves out: the TZX exactly
// them, the TAP's code block the player with them, the tape WAV that TAP's signal.
TEST(Render, TheTapeImagesHoldTheBinarysBitsAtTheTiming) {
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(std::string(timing->name));
    TempDir dir;
    const RenderReport alone =
        Render(*DemoState(), RenderRequest::OrderList(1).Binary("alone.bin").Timing(*timing));
    // The expected bits are taken from a binary rendered alone, with no preview whose muting or
    // bit count could influence them.
    BitCollector collector;
    for (char b : BitsOfBinary(ReadBytes("alone.bin"), alone.bits)) collector.Put(b == '1');
    const PackedBits bits = collector.Take();

    auto state = DemoState();
    const RenderReport report = Render(*state, RenderRequest::OrderList(1)
                                                   .Preview("p.wav")
                                                   .Audible(0b0001)
                                                   .Binary("b.bin")
                                                   .Tzx("t.tzx")
                                                   .Tap("t.tap")
                                                   .TapeWav("t.wav")
                                                   .Timing(*timing)
                                                   .Title("demo"));
    EXPECT_EQ(ReadBytes("b.bin"), ReadBytes("alone.bin"));
    EXPECT_EQ(ReadBytes("t.tzx"), TzxImage(bits, *timing, "demo"));
    const std::vector<uint8_t> tap = ReadBytes("t.tap");
    EXPECT_EQ(tap, TapImage(bits, *timing, "demo"));
    // The expected signal is made from the TAP bytes that were just checked, so the tape WAV is
    // held to the TAP file and not to the raw bits.
    WriteTapeWav("expected.wav", tap);
    EXPECT_EQ(ReadBytes("t.wav"), ReadBytes("expected.wav"));
    EXPECT_EQ(report.tzx, std::filesystem::path("t.tzx"));
    EXPECT_EQ(report.tap, std::filesystem::path("t.tap"));
    EXPECT_EQ(report.tapeWav, std::filesystem::path("t.wav"));
    EXPECT_EQ(report.tzxBytes, ReadBytes("t.tzx").size());
    EXPECT_EQ(report.tapBytes, tap.size());
    EXPECT_EQ(report.tapeWavBytes, ReadBytes("t.wav").size());
    // The tape's length follows from the binary's count of bits and ones, at 3.5 million T-states
    // a second, and not from the preview's figures.
    EXPECT_DOUBLE_EQ(report.tapeSeconds,
                     static_cast<double>(TapeTStates(*timing, bits.count, bits.oneBits)) / 3.5e6);
    // The report's bits follow the preview, which has bits of its own.
    EXPECT_NE(report.bits, alone.bits);
    EXPECT_EQ(report.rows.size(), alone.rows.size());
  }
}

// A song longer than the memory above 32768 is refused before any output is written: every
// file is as it was, and no new one appears.
TEST(Render, ATapTooLongForTheMemoryLeavesEveryFileAsItWas) {
  TempDir dir;
  auto state = StateWithBank();
  state->song.tempo = 100;  // 5 s a pattern
  // Empty patterns play as zeros of 1710 T-states, so 5 s take 10234 bits. Thirty patterns make
  // 307020 bits, about 38378 bytes, more than the 32768 bytes above address 32768 even before the
  // player is added.
  state->song.orderList.assign(30, 0);
  // Four outputs exist beforehand and must keep their text, while the tape WAV is left out so that
  // the end of the test can check that no new file appears.
  for (const char* name : {"p.wav", "b.bin", "t.tzx", "t.tap"})
    testing::WriteBytes(name, std::string("old ") + name);
  try {
    Render(*state, RenderRequest::OrderList(0)
                       .Preview("p.wav")
                       .Binary("b.bin")
                       .Tzx("t.tzx")
                       .Tap("t.tap")
                       .TapeWav("t.wav")
                       .Timing(k48kTiming));
    FAIL() << "no error";
  } catch (const Error& e) {
    // Only the fixed first 47 characters are compared, so the rest of the message may change
    // without breaking this test.
    EXPECT_EQ(std::string(e.what()).substr(0, 47),
              "The song is too long for the machine's memory: ");
    // The TZX has no limit: the file named is the TAP, which has.
    EXPECT_NE(e.detail().find("Making the TAP image \"t.tap\""), std::string::npos) << e.detail();
  }
  for (const char* name : {"p.wav", "b.bin", "t.tzx", "t.tap"})
    EXPECT_EQ(testing::ReadText(name), std::string("old ") + name);
  EXPECT_FALSE(std::filesystem::exists("t.wav"));
}

}  // namespace
}  // namespace tonvar
