// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/preview_wav.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/byte_order.h"
#include "support/wav_bytes.h"

namespace tonvar {
namespace {

// The header byte for byte with the placeholder sizes a writer puts first; the size fields of an
// empty, a small and the largest sound; and the reader finding the sound behind a header.
TEST(PreviewWavHeader, IsTheFixedHeaderWithTheSizesFilledIn) {
  // Multi-byte fields are little-endian: A0 EA 1A 00 reads as 0x001AEAA0, which is 1764000. The
  // RIFF size also counts the 36 header bytes that follow it.
  const std::vector<uint8_t> placeholder = {
      'R',  'I',  'F',  'F',  0xC4, 0xEA, 0x1A, 0x00,  // 1764036: the data and 36
      'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  16,   0,    0,    0,
      1,    0,    1,    0,    0x44, 0xAC, 0x00, 0x00,  // PCM, mono, 44100 Hz
      0x88, 0x58, 0x01, 0x00,                          // 88200 bytes/s
      2,    0,    16,   0,    'd',  'a',  't',  'a',  0xA0, 0xEA, 0x1A, 0x00,  // 1764000
  };
  EXPECT_EQ(PreviewWavHeader(kPlaceholderDataBytes), placeholder);
  struct Case {
    uint32_t dataBytes;
    uint32_t riffSize;
  };
  // The RIFF size is the data size plus 36, and 0xFFFFFFDB + 36 is exactly 0xFFFFFFFF, so one more
  // data byte would wrap the 32-bit field to 0.
  for (const Case c : {Case{0, 36}, {6, 42}, {0xFFFFFFDB, 0xFFFFFFFF}}) {
    const std::vector<uint8_t> header = PreviewWavHeader(c.dataBytes);
    ASSERT_EQ(header.size(), size_t{kWavHeaderSize});
    EXPECT_EQ(FromLittleEndian<uint32_t>(std::span(header).subspan<4, 4>()), c.riffSize);
    EXPECT_EQ(FromLittleEndian<uint32_t>(std::span(header).subspan<40, 4>()), c.dataBytes);
  }
  std::vector<uint8_t> file = PreviewWavHeader(6);
  // Six bytes, as the header says: the 16-bit samples 2000 (0x07D0, low byte first), 0 and -32768.
  for (uint8_t byte : {0xD0, 0x07, 0x00, 0x00, 0x01, 0x80}) file.push_back(byte);
  const auto pcm = PreviewPcm(file);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(std::vector<uint8_t>(pcm->begin(), pcm->end()),
            std::vector<uint8_t>(file.begin() + kWavHeaderSize, file.end()));
}

TEST(PreviewPcm, ReadsOnlyThePreviewFormat) {
  using namespace testing;
  const std::string sound = Samples({0, 2000, -3, 7});
  // An accepted file may still hold no sound, as the row with empty data does, so playable and pcm
  // are checked apart; pcm is not compared for a refused file.
  struct Case {
    const char* name;
    std::string file;
    bool playable;
    std::string pcm;
  };
  // The stereo, 8 bit, 22050 Hz and float rows each change one format field, so each field is
  // shown to be refused on its own. A data chunk that claims 16 bytes but has 8 is read up to the
  // end of the file, whereas a different chunk running past the end leaves no sound to find.
  const Case cases[] = {
      {"preview", PreviewWav({0, 2000, -3, 7}), true, sound},
      {"chunk before fmt, odd padding",
       Riff(Chunk("LIST", "abc") + FmtChunk({}) + Chunk("data", sound)), true, sound},
      {"data claims more than the file holds",
       Riff(FmtChunk({})) + "data" + std::string("\x10\0\0\0", 4) + sound, true, sound},
      {"odd data byte dropped", Riff(FmtChunk({}) + Chunk("data", sound + "x")), true, sound},
      {"empty data", PreviewWav({}), true, ""},
      {"stereo", Riff(FmtChunk({.channels = 2}) + Chunk("data", sound)), false, ""},
      {"8 bit", Riff(FmtChunk({.bits = 8}) + Chunk("data", sound)), false, ""},
      {"22050 Hz", Riff(FmtChunk({.rate = 22050}) + Chunk("data", sound)), false, ""},
      {"float", Riff(FmtChunk({.format = 3}) + Chunk("data", sound)), false, ""},
      {"data before fmt", Riff(Chunk("data", sound) + FmtChunk({})), false, ""},
      {"no data", Riff(FmtChunk({})), false, ""},
      {"chunk longer than the file", Riff(FmtChunk({})) + "LIST\x40\0\0\0" + sound, false, ""},
      {"not RIFF", "RIFX" + PreviewWav({1}).substr(4), false, ""},
      {"not WAVE", PreviewWav({1}).replace(8, 4, "AVI "), false, ""},
      {"text file", "0\r\n10,0\r\n", false, ""},
      {"empty file", "", false, ""},
      {"cut inside fmt", PreviewWav({1}).substr(0, 30), false, ""},
  };
  for (const Case& c : cases) {
    // The size goes with the pointer because sounds and chunk sizes contain zero bytes, which
    // would end a C string early.
    const auto pcm =
        PreviewPcm(std::span(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()));
    ASSERT_EQ(pcm.has_value(), c.playable) << c.name;
    if (pcm) {
      EXPECT_EQ(std::string(pcm->begin(), pcm->end()), c.pcm) << c.name;
    }
  }
}

}  // namespace
}  // namespace tonvar
