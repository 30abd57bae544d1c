// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/song/module_file.h"

#include <gtest/gtest.h>

#include <random>

#include "common/byte_order.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::RaisesMessage;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A song with a value in every part of the layout. The 200 would be out of range as a sample
// number in block 3, but block 4 takes it and it must survive a save and load. 254 is an order
// entry next to the terminator value 255.
SongData ExampleSong() {
  SongData song;
  song.tempo = 37;
  song.patterns.Cell(0, 0, 0) = 7;
  song.patterns.Cell(3, 4, 63) = 200;  // block 4 only travels with the file
  song.patterns.Cell(kAuditionPattern, 0, 0) = 9;
  song.orderList = {3, 0, 254};
  return song;
}

TEST(ModuleFile, LaysOutTempoCellsAndOrderListAtFixedOffsets) {
  SongData song = ExampleSong();
  std::vector<uint8_t> bytes = EncodeModule(song);
  ASSERT_EQ(bytes.size(), 32825u);
  EXPECT_EQ(bytes[0], 37);
  EXPECT_EQ(bytes[4], 7);
  // The cells follow the four tempo bytes, with 5 blocks of 64 rows to a pattern, so 320 bytes
  // each. Pattern 3, block 4, row 63 is at 4 + 960 + 256 + 63 = 1283.
  EXPECT_EQ(bytes[4 + 3 * 320 + 4 * 64 + 63], 200);
  // The audition pattern comes last, at 4 + 100 * 320, and the order list starts 320 bytes later
  // at 32324.
  EXPECT_EQ(bytes[32004], 9);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 32324, bytes.begin() + 32328)),
            (std::vector<uint8_t>{3, 0, 254, 255}));
}

TEST(ModuleFile, OrderListTerminatorPositions) {
  SongData song;
  EXPECT_EQ(EncodeModule(song)[32324], 255);
  song.orderList.assign(500, 1);
  // With 500 entries the terminator takes the last byte of the file, 32324 + 500, so a 501st entry
  // has no room and raises.
  EXPECT_EQ(EncodeModule(song)[32824], 255);
  song.orderList.push_back(1);
  EXPECT_THROW(EncodeModule(song), RangeError);
}

TEST(ModuleFile, BytesBehindTheTerminatorKeepWhatEarlierSavesLeft) {
  SongData song;
  song.orderList = {1, 2, 3, 4};
  // Encoding has a lasting effect, so the dropped result matters: this call leaves 1 2 3 4 255
  // behind, and the next overwrites only the first two bytes with 9 255.
  EncodeModule(song);
  song.orderList = {9};
  std::vector<uint8_t> bytes = EncodeModule(song);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 32324, bytes.begin() + 32329)),
            (std::vector<uint8_t>{9, 255, 3, 4, 255}));
}

TEST(ModuleFile, SaveAndLoadGiveBackTheWholeSong) {
  TempDir dir;
  SongData song = ExampleSong();
  SaveModule(song, "song.tnv");
  EXPECT_EQ(std::filesystem::file_size("song.tnv"), 32825u);

  SongData loaded;
  // Entries that the load must replace, not add to.
  loaded.orderList = {5, 5};
  LoadModule(loaded, "song.tnv");
  EXPECT_EQ(loaded.tempo, 37);
  EXPECT_EQ(loaded.patterns.Bytes(), song.patterns.Bytes());
  EXPECT_EQ(loaded.orderList, song.orderList);
}

TEST(ModuleFile, TempoIsClampedToTheTrackBarRange) {
  struct Case {
    int32_t stored;
    int loaded;
  };
  for (Case c : {Case{150, 100}, {-5, 0}, {100, 100}, {0, 0}, {55, 55}}) {
    SongData song;
    std::vector<uint8_t> bytes = EncodeModule(song);
    // The tempo is stored as a signed 32-bit number, low byte first. The cast keeps the bit
    // pattern, so -5 is written as FB FF FF FF and has to come back as a negative number to be
    // clamped to 0.
    const auto tempo = LittleEndianBytes(static_cast<uint32_t>(c.stored));
    std::copy(tempo.begin(), tempo.end(), bytes.begin());
    DecodeModule(song, bytes);
    EXPECT_EQ(song.tempo, c.loaded) << c.stored;
  }
}

TEST(ModuleFile, ExtraBytesAreIgnoredAndALeadingTerminatorIsAnEmptyList) {
  SongData song = ExampleSong();
  std::vector<uint8_t> bytes = EncodeModule(song);
  // Puts the terminator over the first entry. The 0 and 254 behind it must then not be read as
  // entries.
  bytes[32324] = 255;
  bytes.resize(40000, 0xAB);
  SongData loaded;
  loaded.orderList = {1};
  DecodeModule(loaded, bytes);
  EXPECT_TRUE(loaded.orderList.empty());
}

// Each damaged file is decoded into a fresh example song, which must come out unchanged. The files
// are built from another song, with its own tempo, cell and order list, so that a part stored
// before the error was found would show.
TEST(ModuleFile, AFailedLoadChangesNothing) {
  SongData original = ExampleSong();
  SongData other;
  other.tempo = 80;
  other.patterns.Cell(5, 1, 1) = 4;
  other.orderList = {1, 2};
  std::vector<uint8_t> good = EncodeModule(other);

  auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
  // The last cut lacks only the final byte. The list 1, 2 ended long before it, yet the load still
  // fails: the whole order area has to be there.
  const std::vector<uint8_t> inTempo = cut(3), inPatterns = cut(4000), inOrderList = cut(32824);
  std::vector<uint8_t> unterminated = good;
  std::fill(unterminated.begin() + 32324, unterminated.end(), 7);
  // A cell outside the bank in the last channel of the last pattern, and a damaged file of
  // the right size whose order list happens to hold a terminator.
  std::vector<uint8_t> lastCellBad = good;
  // Block 3 is checked against the 48 samples of the bank, so 48 is the lowest value refused.
  lastCellBad[4 + kAuditionPattern * 320 + 3 * 64 + 63] = 48;
  std::vector<uint8_t> garbage(kModuleSize);
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(10);
  for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());
  garbage[32324 + 20] = 255;
  struct Case {
    const char* name;
    // A reference, so the byte vectors above have to outlive the cases.
    const std::vector<uint8_t>& bytes;
    const char* message;
  };
  for (Case c : {Case{"ends in the tempo", inTempo, "Read beyond end of file"},
                 {"ends in the patterns", inPatterns, "Read beyond end of file"},
                 {"ends in the order list", inOrderList, "Read beyond end of file"},
                 {"no terminator", unterminated, "Range check error"},
                 {"cell outside the bank", lastCellBad, "Range check error"},
                 {"garbage", garbage, "Range check error"}}) {
    SongData song = ExampleSong();
    EXPECT_TRUE(RaisesMessage<Error>([&] { DecodeModule(song, c.bytes); }, c.message)) << c.name;
    EXPECT_EQ(song.tempo, original.tempo) << c.name;
    EXPECT_EQ(song.patterns.Bytes(), original.patterns.Bytes()) << c.name;
    EXPECT_EQ(song.orderList, original.orderList) << c.name;
  }
}

TEST(ModuleFile, ErrorsNameTheFileItsFolderAndTheOrderEntry) {
  TempDir dir;
  const std::string folder = dir.path().string();
  SongData song = ExampleSong();
  try {
    LoadModule(song, "absent.tnv");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "File not found");
    // The short message stays in what(); the file, its folder and the operation go into detail().
    EXPECT_EQ(e.detail(), "Loading the module \"absent.tnv\" in the folder " + folder + ".");
  }
  song.orderList.assign(500, 1);
  // Index 20 is reported as entry 21, since the message counts from 1. In the second case each
  // pattern is valid and the length is at fault, so the first entry past the limit of 500 is
  // named.
  song.orderList[20] = 256;
  for (auto [order, entry] : {std::pair{song.orderList, "21 (pattern 256)"},
                              std::pair{std::vector<int>(501, 3), "501 (pattern 3)"}}) {
    song.orderList = order;
    try {
      SaveModule(song, "song.tnv");
      ADD_FAILURE();
    } catch (const RangeError& e) {
      EXPECT_STREQ(e.what(), "Range check error");
      EXPECT_EQ(e.detail(), "Saving the module \"song.tnv\" in the folder " + folder +
                                ". Order list entry " + entry +
                                ". A module keeps at most 500 order list entries, each a "
                                "pattern number 0..255.");
    }
  }
}

TEST(ModuleFile, FileErrorsUseTheUsersMessagesAndSaveIsAtomic) {
  TempDir dir;
  SongData song = ExampleSong();
  EXPECT_THROW(LoadModule(song, "absent.tnv"), InOutError);

  WriteBytes("keep.tnv", std::string("precious"));
  // One entry too many makes the encoding fail, and the file already there must keep its old
  // content.
  song.orderList.assign(501, 0);
  EXPECT_THROW(SaveModule(song, "keep.tnv"), RangeError);
  EXPECT_EQ(testing::ReadText("keep.tnv"), "precious");

  // A directory in the file's place cannot be replaced by the save.
  std::filesystem::create_directory("dir.tnv");
  song.orderList = {1};
  EXPECT_TRUE(
      RaisesMessage<InOutError>([&] { SaveModule(song, "dir.tnv"); }, "File access denied"));
}

}  // namespace
}  // namespace tonvar
