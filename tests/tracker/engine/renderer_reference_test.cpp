// The renderer mixes a stretch of bits at a time and writes the known sinks directly; these
// tests hold it to the plain bit-by-bit rendering on random songs, loops that fail included.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "recording_sink.h"
#include "support/temp_dir.h"
#include "tracker/engine/renderer.h"
#include "tracker/sinks/tape_binary_sink.h"
#include "tracker/sinks/wav_preview_sink.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::RecordingSink;
using testing::TempDir;

// Texts of 0 to 90 characters, not only '0' and '1'; a loop now and then outside its text.
SampleBank RandomBank(std::mt19937& random) {
  SampleBank bank;
  for (SmpRec& sample : bank.samples) {
    const int size = random() % 30 == 0 ? 0 : 1 + static_cast<int>(random() % 90);
    for (int i = 0; i < size; ++i) sample.Data += "01x1"[random() % 4];
    const int loops[] = {0, static_cast<int>(random() % std::max(size, 1)), size, -1};
    sample.Loop = loops[random() % 20 == 0 ? 2 + random() % 2 : random() % 2];
  }
  return bank;
}

// Cells on every row, runs of one sample and now and then a number beyond the bank.
SongData RandomSong(std::mt19937& random) {
  SongData song;
  song.tempo = static_cast<int>(random() % 101);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    uint8_t sample = 0;
    for (int row = 0; row < kRowsPerPattern; ++row) {
      if (random() % 4 == 0) sample = static_cast<uint8_t>(random() % 48);
      if (random() % 2000 == 0) sample = 48;
      song.patterns.Cell(0, channel, row) = sample;
    }
  }
  return song;
}

struct Outcome {
  std::string bits;
  ChannelSet channels;
  bool failed = false;
};

// Reads all four channels, the silent ones as 0, then moves all four on.
bool MixAudible(ChannelSet& channels, const SampleBank& bank, ChannelMask audible) {
  bool bit = false;
  for (int c = 0; c < kChannelCount; ++c) {
    if (channels[c].sample >= kSampleCount) throw RangeError();
    const SmpRec& sample = bank.samples[channels[c].sample];
    const uint32_t at = static_cast<uint32_t>(channels[c].position);
    if (at >= sample.Data.size()) throw RangeError();
    bit ^= ((audible >> c) & 1) && sample.Data[at] == '1';
  }
  for (ChannelState& state : channels) {
    const SmpRec& sample = bank.samples[state.sample];
    if (static_cast<size_t>(++state.position) >= sample.Data.size()) state.position = sample.Loop;
  }
  return bit;
}

// One bit at a time: mix it, time it in 80 bits, until the clock reaches the row's end.
Outcome RenderBitByBit(const SongData& song, const SampleBank& bank, ChannelMask audible) {
  Outcome outcome;
  const long double rowDuration = RowDuration(song.tempo);
  double clock = 0.0;
  try {
    for (int row = 0; row < kRowsPerPattern; ++row) {
      for (int c = 0; c < kChannelCount; ++c)
        SetChannel(outcome.channels, c, song.patterns.Cell(0, c, row));
      while (static_cast<long double>(clock) < (row + 1) * rowDuration) {
        const bool bit = MixAudible(outcome.channels, bank, audible);
        outcome.bits += bit ? '1' : '0';
        AdvanceClock(clock, bit ? kOneBitSeconds : kZeroBitSeconds);
      }
    }
  } catch (const RangeError&) {
    outcome.failed = true;
  }
  return outcome;
}

void ExpectSameChannels(const ChannelSet& actual, const ChannelSet& expected) {
  for (int c = 0; c < kChannelCount; ++c) {
    EXPECT_EQ(actual[c].sample, expected[c].sample) << "channel " << c;
    EXPECT_EQ(actual[c].position, expected[c].position) << "channel " << c;
  }
}

TEST(RendererReference, MixesTimesAndFailsAsTheBitByBitRendering) {
  std::mt19937 random(2024);
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const SampleBank bank = RandomBank(random);
    const SongData song = RandomSong(random);
    const ChannelMask audible = run % 3 == 0 ? static_cast<ChannelMask>(random() % 16) : 0xF;
    const Outcome expected = RenderBitByBit(song, bank, audible);

    ChannelSet channels;
    RecordingSink sink;
    RenderTally tally;
    bool failed = false;
    try {
      RenderPattern(song, bank, channels, sink, 0, &tally, audible);
    } catch (const RangeError&) {
      failed = true;
    }
    ASSERT_EQ(failed, expected.failed);
    ASSERT_EQ(sink.bits, expected.bits);
    ExpectSameChannels(channels, expected.channels);
    EXPECT_EQ(tally.bits, expected.bits.size());
    EXPECT_EQ(tally.oneBits,
              static_cast<uint64_t>(std::count(sink.bits.begin(), sink.bits.end(), '1')));
  }
}

// Hands every call on, so that the renderer cannot tell the sink's kind and calls it per bit.
class Forwarding : public BitSink {
 public:
  explicit Forwarding(BitSink& sink) : sink_(sink) {}
  void Open() override { sink_.Open(); }
  void EmitZero(double& clock) override { sink_.EmitZero(clock); }
  void EmitOne(double& clock) override { sink_.EmitOne(clock); }
  void Close() override { sink_.Close(); }
  void Abandon() noexcept override { sink_.Abandon(); }

 private:
  BitSink& sink_;
};

struct Written {
  std::vector<uint8_t> bytes;
  ChannelSet channels;
  RenderTally tally;
  std::string error;
};

// Renders pattern 0 twice in one output run, as a song would, and keeps what the file holds.
Written RenderTo(BitSink& sink, const std::string& file, const SongData& song,
                 const SampleBank& bank) {
  Written written;
  sink.Open();
  try {
    for (int i = 0; i < 2; ++i)
      RenderPattern(song, bank, written.channels, sink, 0, &written.tally);
    sink.Close();
  } catch (const Error& error) {
    written.error = error.what();
    sink.Abandon();
  }
  written.bytes = ReadBytes(file);
  return written;
}

// The preview's size limit stops the direct writer at the same bit as the sink's own calls.
TEST(RendererReference, TheKnownSinksWriteWhatTheirOwnCallsWrite) {
  TempDir dir;
  std::mt19937 random(77);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const SampleBank bank = RandomBank(random);
    const SongData song = RandomSong(random);
    const uint64_t limit = run % 2 ? WavPreviewSink::kMaxDataBytes : random() % 400000;
    std::unique_ptr<BitSink> direct[] = {std::make_unique<WavPreviewSink>("direct.wav", limit),
                                         std::make_unique<TapeBinarySink>("direct.bin")};
    std::unique_ptr<BitSink> called[] = {std::make_unique<WavPreviewSink>("called.wav", limit),
                                         std::make_unique<TapeBinarySink>("called.bin")};
    const char* files[][2] = {{"direct.wav", "called.wav"}, {"direct.bin", "called.bin"}};
    for (int kind = 0; kind < 2; ++kind) {
      Forwarding forwarding(*called[kind]);
      const Written fast = RenderTo(*direct[kind], files[kind][0], song, bank);
      const Written slow = RenderTo(forwarding, files[kind][1], song, bank);
      EXPECT_EQ(fast.error, slow.error);
      ASSERT_EQ(fast.bytes, slow.bytes) << files[kind][0];
      ExpectSameChannels(fast.channels, slow.channels);
      EXPECT_EQ(fast.tally.bits, slow.tally.bits);
      EXPECT_EQ(fast.tally.oneBits, slow.tally.oneBits);
    }
  }
}

}  // namespace
}  // namespace tonvar
