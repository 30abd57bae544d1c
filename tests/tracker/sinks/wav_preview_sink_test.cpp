/*
 * Checks the WAV files written by WavPreviewSink and by WriteAuditionWav. Most tests make a
 * TempDir, emit a few bits between Open and Close, and compare the file's header fields and
 * samples with sizes worked out by hand. A 0 bit takes 21 samples and a 1 bit 41, at two bytes a
 * sample behind a 44-byte header. The two size fields are filled in by Close, so a run that ends
 * in Abandon keeps its placeholders.
 */
#include "tracker/sinks/wav_preview_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/byte_order.h"
#include "common/errors.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::RaisesMessage;
using testing::ReadBytes;
using testing::TempDir;

// Reads a little-endian field at a byte offset. The offset plus four must lie inside the file,
// since the span is not checked.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return FromLittleEndian<uint32_t>(std::span(bytes).subspan(offset).first<4>());
}
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
  return FromLittleEndian<uint16_t>(std::span(bytes).subspan(offset).first<2>());
}

// Runs one output run over the bit text and returns the file.
std::vector<uint8_t> WavOf(const std::string& bits) {
  WavPreviewSink sink("out.wav");
  double c = 0.0;
  sink.Open();
  for (char b : bits) {
    if (b == '1')
      sink.EmitOne(c);
    else
      sink.EmitZero(c);
  }
  sink.Close();
  return ReadBytes("out.wav");
}

TEST(WavPreviewSink, HeaderIsTheTemplateWithSizesFilledIn) {
  TempDir dir;
  std::vector<uint8_t> bytes = WavOf("");
  ASSERT_EQ(bytes.size(), 44u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 4), "RIFF");
  EXPECT_EQ(text.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(text.substr(36, 4), "data");
  EXPECT_EQ(U32At(bytes, 16), 16u);
  EXPECT_EQ(U32At(bytes, 24), 44100u);
  // Bytes a second: 44100 samples of 2 bytes in one channel.
  EXPECT_EQ(U32At(bytes, 28), 88200u);
  EXPECT_EQ(U16At(bytes, 20), 1);  // PCM
  EXPECT_EQ(U16At(bytes, 22), 1);  // mono
  EXPECT_EQ(U16At(bytes, 32), 2);
  EXPECT_EQ(U16At(bytes, 34), 16);
  EXPECT_EQ(U32At(bytes, 40), 0u);
  // The RIFF size counts everything after its own field: 44 - 8 = 36 bytes of header, plus the
  // data.
  EXPECT_EQ(U32At(bytes, 4), 36u);
}

TEST(WavPreviewSink, SizesFollowThePulsesOfTheBits) {
  TempDir dir;
  struct Case {
    const char* bits;
    uint32_t dataSize;
  };
  // The sizes add up pulse by pulse: 010 is 42 + 82 + 42 = 166 bytes.
  for (Case c : {Case{"0", 42}, {"1", 82}, {"010", 166}, {"1111", 328}}) {
    std::vector<uint8_t> bytes = WavOf(c.bits);
    EXPECT_EQ(bytes.size(), 44 + c.dataSize) << c.bits;
    EXPECT_EQ(U32At(bytes, 40), c.dataSize) << c.bits;
    EXPECT_EQ(U32At(bytes, 4), c.dataSize + 36) << c.bits;
  }
}

TEST(WavPreviewSink, PulsesAreSilenceThenLevel2000) {
  TempDir dir;
  std::vector<uint8_t> bytes = WavOf("01");
  std::vector<uint8_t> expected;
  // Appends count samples to the expected data. The bytes inside the lambda is the two-byte form
  // of one sample and hides the file's bytes outside.
  auto samples = [&](int count, int16_t value) {
    const auto bytes = LittleEndianBytes(static_cast<uint16_t>(value));
    for (int i = 0; i < count; ++i) expected.insert(expected.end(), bytes.begin(), bytes.end());
  };
  samples(11, 0), samples(10, 2000), samples(21, 0), samples(20, 2000);
  std::vector<uint8_t> data(bytes.begin() + 44, bytes.end());
  EXPECT_EQ(data, expected) << testing::FirstDifference(data, expected);
  // The first sample of the loud half of the 0 pulse, behind 11 silent ones: 2000 is 07D0, low
  // byte first.
  EXPECT_EQ(bytes[44 + 2 * 11], 0xD0);
  EXPECT_EQ(bytes[44 + 2 * 11 + 1], 0x07);
}

TEST(WavPreviewSink, OpenTruncatesAnOlderLongerFile) {
  TempDir dir;
  // Leaves 44 + 820 bytes, so any part of it that survived would make the next file longer than 44
  // + 42.
  WavOf("1111111111");
  EXPECT_EQ(WavOf("0").size(), 86u);
}

TEST(WavPreviewSink, AnUncreatableFileRaisesAndAnAbandonedRunKeepsItsPulses) {
  TempDir dir;
  // A directory under the name that a sink built without a path uses makes its Open fail.
  std::filesystem::create_directory("Kobsnd.wav");
  WavPreviewSink blocked;
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { blocked.Open(); }, "File access denied"));

  WavPreviewSink sink("cut.wav");
  double clock = 0.0;
  sink.Open();
  sink.EmitOne(clock);
  sink.Abandon();
  std::vector<uint8_t> bytes = ReadBytes("cut.wav");
  EXPECT_EQ(bytes.size(), 44u + 82u);
  EXPECT_EQ(U32At(bytes, 4), 1764036u);  // placeholders stay: Close never ran
  EXPECT_EQ(U32At(bytes, 40), 1764000u);
}

TEST(WavPreviewSink, StopsBeforeTheSizeFieldsWouldWrap) {
  TempDir dir;
  // The RIFF size field holds the data size plus 36 in 32 bits, so the data must stop 36 bytes
  // short of the largest value.
  EXPECT_EQ(WavPreviewSink::kMaxDataBytes, 0xFFFFFFFFu - 36);
  WavPreviewSink sink("big.wav", 42 + 82);  // the same check with a small limit
  double clock = 0.0;
  sink.Open();
  sink.EmitZero(clock);
  // This pulse fills the limit of 124 bytes exactly and is still taken; the next would bring the
  // data to 166.
  sink.EmitOne(clock);
  EXPECT_TRUE(
      RaisesMessage<Error>([&] { sink.EmitZero(clock); },
                           "The preview is too long for a WAV file (more than 4 GiB of sound)"));
  sink.Abandon();
  // The refused pulse left nothing behind, not even its silent half.
  EXPECT_EQ(ReadBytes("big.wav").size(), 44u + 42u + 82u);
}

TEST(WavPreviewSink, AThirdPartyReaderAcceptsTheFile) {
  TempDir dir;
  WavOf(std::string(1000, '0') + std::string(500, '1'));
  const std::string command = "soxi out.wav > info.txt 2>&1";
  // The shell looks for the tool first, so a machine without it skips the test instead of failing
  // it.
  if (std::system("command -v soxi > /dev/null") != 0) GTEST_SKIP() << "sox is not installed";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadText("info.txt");
  const std::string info = testing::ReadText("info.txt");
  EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
  EXPECT_NE(info.find("Channels       : 1"), std::string::npos) << info;
  EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
  // 21000 + 20500 = 41500 samples, which the reader has to work out from the header.
  const uint64_t frames = 1000 * 21 + 500 * 41;
  EXPECT_NE(info.find("= " + std::to_string(frames) + " samples"), std::string::npos) << info;
}

TEST(WriteAuditionWav, WritesEachCharacterAsAPulseAndNothingForAnEmptyText) {
  TempDir dir;
  WriteAuditionWav("0110", "a.wav");
  std::vector<uint8_t> bytes = ReadBytes("a.wav");
  // Short, long, long, short: 42 + 82 + 82 + 42 = 248 bytes of data.
  EXPECT_EQ(bytes.size(), 44u + 248u);
  EXPECT_EQ(U32At(bytes, 40), 248u);
  WriteAuditionWav("0x", "b.wav");  // any character but '0' is a long pulse
  EXPECT_EQ(ReadBytes("b.wav").size(), 44u + 42u + 82u);
  WriteAuditionWav("", "c.wav");
  EXPECT_EQ(ReadBytes("c.wav").size(), 44u);
}

}  // namespace
}  // namespace tonvar
