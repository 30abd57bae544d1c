// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/wav_preview_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/byte_order.h"
#include "common/errors.h"
#include "support/expect_error.h"
#include "support/pulse_decoding.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::PreviewSoundOf;
using testing::RaisesMessage;
using testing::ReadBytes;
using testing::TempDir;

// Checks the bytes a WavPreviewWriter leaves on disk: the header, its size fields with and without
// Close, the pulses and the stop at the size limit. Each test makes a TempDir first and then names
// its files relative to the current folder. Bits go in as text, and the finished file is read back
// whole and compared. The expected sizes rest on 16-bit mono samples: a short bit is 21 samples or
// 42 bytes, a long one 41 samples or 82 bytes, after a header of 44.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return FromLittleEndian<uint32_t>(std::span(bytes).subspan(offset).first<4>());
}
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
  return FromLittleEndian<uint16_t>(std::span(bytes).subspan(offset).first<2>());
}

// Only '1' gives a long bit here, unlike WriteAuditionWav, where anything but '0' does. Closing is
// left to the caller, so a test can also drop the writer unclosed.
void Put(WavPreviewWriter& writer, const std::string& bits) {
  for (char b : bits) writer.Put(b == '1');
}

// One run over the bit text, handed from one writer to another halfway, as the renderer moves
// it in and out for each pattern; returns the file.
std::vector<uint8_t> WavOf(const std::string& bits) {
  WavPreviewWriter first("out.wav");
  Put(first, bits.substr(0, bits.size() / 2));
  // The move has to carry over the pulses still buffered and the count of bytes so far, or the
  // first half or the final sizes would be wrong. For "010" the first writer gets "0" and the
  // second "10".
  WavPreviewWriter second = std::move(first);
  Put(second, bits.substr(bits.size() / 2));
  // Must come before the read: until Close the header holds the placeholder sizes and the last
  // pulses may still be in the buffer.
  second.Close();
  return ReadBytes("out.wav");
}

TEST(WavPreviewWriter, HeaderIsTheTemplateWithSizesFilledIn) {
  TempDir dir;
  std::vector<uint8_t> bytes = WavOf("");
  ASSERT_EQ(bytes.size(), 44u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 4), "RIFF");
  EXPECT_EQ(text.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(text.substr(36, 4), "data");
  EXPECT_EQ(U32At(bytes, 16), 16u);
  EXPECT_EQ(U32At(bytes, 24), 44100u);
  EXPECT_EQ(U32At(bytes, 28), 88200u);
  EXPECT_EQ(U16At(bytes, 20), 1);  // PCM
  EXPECT_EQ(U16At(bytes, 22), 1);  // mono
  EXPECT_EQ(U16At(bytes, 32), 2);
  EXPECT_EQ(U16At(bytes, 34), 16);
  // With no pulses Close still replaces the placeholder 1764000, leaving 0 here and 0 + 36 in the
  // RIFF field.
  EXPECT_EQ(U32At(bytes, 40), 0u);
  EXPECT_EQ(U32At(bytes, 4), 36u);
}

TEST(WavPreviewWriter, SizesFollowThePulsesOfTheBits) {
  TempDir dir;
  struct Case {
    const char* bits;
    uint32_t dataSize;
  };
  // For "010" the data is 42 + 82 + 42 = 166 bytes, and for "1111" it is 4 * 82 = 328.
  for (Case c : {Case{"0", 42}, {"1", 82}, {"010", 166}, {"1111", 328}}) {
    std::vector<uint8_t> bytes = WavOf(c.bits);
    EXPECT_EQ(bytes.size(), 44 + c.dataSize) << c.bits;
    EXPECT_EQ(U32At(bytes, 40), c.dataSize) << c.bits;
    EXPECT_EQ(U32At(bytes, 4), c.dataSize + 36) << c.bits;
  }
}

TEST(WavPreviewWriter, PulsesAreSilenceThenLevel2000) {
  TempDir dir;
  std::vector<uint8_t> bytes = WavOf("01");
  std::vector<uint8_t> data(bytes.begin() + 44, bytes.end());
  const std::vector<uint8_t> expected = PreviewSoundOf("01");
  EXPECT_EQ(data, expected) << testing::FirstDifference(data, expected);
  // A short bit starts with 11 silent samples, so its level begins at byte 44 + 22 = 66, where
  // 2000 is stored as D0 07.
  EXPECT_EQ(bytes[44 + 2 * 11], 0xD0);
  EXPECT_EQ(bytes[44 + 2 * 11 + 1], 0x07);
}

TEST(WavPreviewWriter, ANewWriterTruncatesAnOlderLongerFile) {
  TempDir dir;
  WavOf("1111111111");
  // The first file has 44 + 820 = 864 bytes; without truncation its tail would stay behind the new
  // 86.
  EXPECT_EQ(WavOf("0").size(), 86u);
}

TEST(WavPreviewWriter, AnUncreatableFileRaisesAndAWriterDroppedUnclosedKeepsItsPulses) {
  TempDir dir;
  // A folder under the writer's default file name makes creating the file fail.
  std::filesystem::create_directory("Kobsnd.wav");
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { WavPreviewWriter blocked; }, "File access denied"));

  {
    // The block ends the writer's life before the file is read, so its destructor has to write out
    // the buffered pulse.
    WavPreviewWriter writer("cut.wav");
    writer.Put(true);
  }
  std::vector<uint8_t> bytes = ReadBytes("cut.wav");
  EXPECT_EQ(bytes.size(), 44u + 82u);
  EXPECT_EQ(U32At(bytes, 4), 1764036u);  // placeholders stay: Close never ran
  EXPECT_EQ(U32At(bytes, 40), 1764000u);
}

// The size limit stops the writer before the pulse that would pass it, also where the pulses
// run across the output buffer's flushes; what was written stays.
TEST(WavPreviewWriter, LongRunsCrossTheOutputBufferAndStopAtTheSizeLimit) {
  TempDir dir;
  EXPECT_EQ(WavPreviewWriter::kMaxDataBytes, 0xFFFFFFFFu - 36);
  std::mt19937 random(5);
  std::string scrambled;  // about 7 MB of pulses: the buffer of 2 MiB is flushed three times
  for (int i = 0; i < 100000; ++i) scrambled += random() % 3 ? '1' : '0';
  struct Case {
    const char* what;
    std::string bits;
    uint64_t limit;
  };
  // The limit of 124 bytes holds the first two bits of "010" exactly and refuses the third, while
  // 166 holds all three. 5000001 lies past two flushes of 2097152 bytes and, being odd, can't be
  // met exactly by whole samples.
  const Case cases[] = {
      {"a small limit", "010", 42 + 82},
      {"a limit met exactly", "010", 166},
      {"no limit", scrambled, WavPreviewWriter::kMaxDataBytes},
      {"a limit after two flushes", scrambled, 5000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t fits = 0;
    // The break skips the increment, so fits counts the bits before the one that passes the limit.
    // With "010" and 124 the sums are 42, 124 and 166, which leaves fits at 2.
    for (uint64_t bytes = 0; fits < c.bits.size(); ++fits) {
      bytes += c.bits[fits] == '1' ? 82 : 42;
      if (bytes > c.limit) break;
    }
    std::string error;
    {
      WavPreviewWriter writer("big.wav", c.limit);
      try {
        Put(writer, c.bits);
        writer.Close();
      } catch (const Error& e) {
        error = e.what();
      }
    }
    const bool cut = fits < c.bits.size();
    EXPECT_EQ(error,
              cut ? "The preview is too long for a WAV file (more than 4 GiB of sound)" : "");
    const std::vector<uint8_t> sound = PreviewSoundOf(c.bits.substr(0, fits));
    // In a cut run Put throws before Close is reached, so the header keeps its placeholder sizes.
    std::vector<uint8_t> expected =
        PreviewWavHeader(cut ? kPlaceholderDataBytes : static_cast<uint32_t>(sound.size()));
    expected.insert(expected.end(), sound.begin(), sound.end());
    const std::vector<uint8_t> bytes = ReadBytes("big.wav");
    ASSERT_TRUE(bytes == expected) << testing::FirstDifference(bytes, expected);
  }
}

TEST(WavPreviewWriter, AThirdPartyReaderAcceptsTheFile) {
  TempDir dir;
  WavOf(std::string(1000, '0') + std::string(500, '1'));
  const std::string command = "soxi out.wav > info.txt 2>&1";
  if (std::system("command -v soxi > /dev/null") != 0) GTEST_SKIP() << "sox is not installed";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadText("info.txt");
  const std::string info = testing::ReadText("info.txt");
  EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
  EXPECT_NE(info.find("Channels       : 1"), std::string::npos) << info;
  EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
  const uint64_t frames = 1000 * 21 + 500 * 41;
  EXPECT_NE(info.find("= " + std::to_string(frames) + " samples"), std::string::npos) << info;
}

TEST(WriteAuditionWav, WritesEachCharacterAsAPulseAndNothingForAnEmptyText) {
  TempDir dir;
  WriteAuditionWav("0110", "a.wav");
  // Two short and two long bits: 2 * 42 + 2 * 82 = 248 bytes.
  std::vector<uint8_t> bytes = ReadBytes("a.wav");
  EXPECT_EQ(bytes.size(), 44u + 248u);
  EXPECT_EQ(U32At(bytes, 40), 248u);
  WriteAuditionWav("0x", "b.wav");  // any character but '0' is a long pulse
  EXPECT_EQ(ReadBytes("b.wav").size(), 44u + 42u + 82u);
  WriteAuditionWav("", "c.wav");
  EXPECT_EQ(ReadBytes("c.wav").size(), 44u);
}

}  // namespace
}  // namespace tonvar
