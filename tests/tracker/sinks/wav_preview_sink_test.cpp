#include "tracker/sinks/wav_preview_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/errors.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::TempDir;

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         uint32_t{bytes[offset + 3]} << 24;
}

// Runs one output run over the bit text and returns the file.
std::vector<uint8_t> WavOf(const std::string& bits, double* clock = nullptr) {
  WavPreviewSink sink("out.wav");
  double local = 0.0;
  double& c = clock ? *clock : local;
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
  EXPECT_EQ(U32At(bytes, 28), 88200u);
  EXPECT_EQ(bytes[20] | bytes[21] << 8, 1);  // PCM
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 1);  // mono
  EXPECT_EQ(bytes[32] | bytes[33] << 8, 2);
  EXPECT_EQ(bytes[34] | bytes[35] << 8, 16);
  EXPECT_EQ(U32At(bytes, 40), 0u);
  EXPECT_EQ(U32At(bytes, 4), 36u);
  EXPECT_EQ(U32At(std::vector<uint8_t>(kWavHeaderTemplate.begin(), kWavHeaderTemplate.end()), 4),
            1764036u);
  EXPECT_EQ(U32At(std::vector<uint8_t>(kWavHeaderTemplate.begin(), kWavHeaderTemplate.end()), 40),
            1764000u);
}

TEST(WavPreviewSink, SizesFollowThePulsesOfTheBits) {
  TempDir dir;
  struct Case {
    const char* bits;
    uint32_t dataSize;
  };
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
  auto samples = [&](int count, int16_t value) {
    for (int i = 0; i < count; ++i) {
      expected.push_back(static_cast<uint8_t>(value & 0xFF));
      expected.push_back(static_cast<uint8_t>(value >> 8));
    }
  };
  samples(11, 0), samples(10, 2000), samples(21, 0), samples(20, 2000);
  std::vector<uint8_t> data(bytes.begin() + 44, bytes.end());
  EXPECT_EQ(data, expected) << testing::FirstDifference(data, expected);
  EXPECT_EQ(bytes[44 + 2 * 11], 0xD0);
  EXPECT_EQ(bytes[44 + 2 * 11 + 1], 0x07);
}

TEST(WavPreviewSink, ClockAdvancesInExtendedPrecisionStepByStep) {
  TempDir dir;
  double clock = 0.0;
  WavOf("0", &clock);
  EXPECT_EQ(clock, static_cast<double>(19.0L / 44100.0L));

  clock = 0.0;
  WavOf("010", &clock);
  double expected = 0.0;
  for (long double step : {19.0L / 44100, 39.0L / 44100, 19.0L / 44100})
    expected = static_cast<double>(static_cast<long double>(expected) + step);
  EXPECT_EQ(clock, expected);
  EXPECT_NEAR(clock, 77.0 / 44100, 1e-15);
}

TEST(WavPreviewSink, OpenTruncatesAnOlderLongerFile) {
  TempDir dir;
  WavOf("1111111111");
  EXPECT_EQ(WavOf("0").size(), 86u);
}

TEST(WavPreviewSink, AnUncreatableFileRaisesAndAnAbandonedRunKeepsItsPulses) {
  TempDir dir;
  std::filesystem::create_directory("Kobsnd.wav");
  WavPreviewSink blocked;
  try {
    blocked.Open();
    ADD_FAILURE();
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "File access denied");
  }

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
  EXPECT_EQ(WavPreviewSink::kMaxDataBytes, 0xFFFFFFFFu - 36);
  WavPreviewSink sink("big.wav", 42 + 82);  // the same check with a small limit
  double clock = 0.0;
  sink.Open();
  sink.EmitZero(clock);
  sink.EmitOne(clock);
  try {
    sink.EmitZero(clock);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
  }
  sink.Abandon();
  EXPECT_EQ(ReadBytes("big.wav").size(), 44u + 42u + 82u);
}

TEST(WavPreviewSink, AThirdPartyReaderAcceptsTheFile) {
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
