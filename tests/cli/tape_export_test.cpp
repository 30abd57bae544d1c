// SPDX-License-Identifier: GPL-3.0-or-later
// The demo song's tape exports checked by programs no one here wrote: the tape tools list, pulse
// and render the images, and a Z80 emulation library runs the TAP's player.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "support/tape_checks.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/sinks/tape_signal.h"
#include "tracker/song/module_file.h"
#include "tracker/song/sample_bank.h"
#ifdef TONVAR_HAVE_Z80EX
#include "support/z80_machine.h"
#endif

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::TempDir;

const std::string kSource = TONVAR_SOURCE_DIR;

bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " > /dev/null").c_str()) == 0;
}

#define SKIP_WITHOUT(tool) \
  if (!Installed(tool))    \
  GTEST_SKIP() << tool << " is not installed (fuse-emulator-utils, scripts/install-deps.sh)"

// Runs a command line and returns what it printed; a failure fails the test.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command << ":\n" << text;
  return text;
}

// The demo song exported at a timing with every output, and its bits as the engine's binary
// holds them.
PackedBits ExportDemo(const TimingProfile& timing) {
  const testing::Outcome run = testing::Tonvar(
      {"render", kSource + "/examples/demo.tnv", "--samples", kSource + "/data/samples", "--timing",
       std::string(timing.name), "--wav", "demo.wav", "--tzx", "demo.tzx", "--tap", "demo.tap",
       "--tape-wav", "tape.wav"});
  EXPECT_EQ(run.code, 0) << run.err;
  TrackerState state;
  LoadSamples(state.bank, kSource + "/data/samples");
  LoadModule(state.song, kSource + "/examples/demo.tnv");
  const RenderReport report =
      Render(state, RenderRequest::OrderList(0).Binary("demo.bin").Timing(timing));
  const std::vector<uint8_t> binary = ReadBytes("demo.bin");
  BitCollector bits;
  for (uint64_t i = 0; i < report.bits; ++i) bits.Put((binary[i / 8] >> (7 - i % 8)) & 1);
  return bits.Take();
}

// The lengths of the runs of equal samples of a mono PCM WAV of 8 or 16 bits.
std::vector<int64_t> RunsOfWav(const std::string& path) {
  const std::vector<uint8_t> file = ReadBytes(path);
  ByteReader reader(file);
  reader.Take(12);
  int bits = 0;
  std::vector<int64_t> runs;
  while (reader.Remaining() >= 8) {
    const std::string id(reader.Text(4));
    const auto chunk = reader.Take(reader.U32());
    if (id == "fmt ") bits = chunk[14];
    if (id != "data") continue;
    const size_t width = static_cast<size_t>(bits / 8);
    int last = -1;
    for (size_t at = 0; at + width <= chunk.size(); at += width) {
      const int sample = width == 1 ? chunk[at] : chunk[at] | chunk[at + 1] << 8;
      if (sample != last) runs.push_back(0), last = sample;
      ++runs.back();
    }
  }
  return runs;
}

TEST(TapeExport, TheTapeToolsListEveryBlockWithEveryChecksumCorrect) {
  SKIP_WITHOUT("tzxlist");
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(std::string(timing->name));
    TempDir dir;
    const PackedBits bits = ExportDemo(*timing);
    const std::string tzx = Output("tzxlist demo.tzx");
    EXPECT_NE(tzx.find("Full Title: demo"), std::string::npos) << tzx;
    EXPECT_NE(tzx.find("Comment: Tonvar"), std::string::npos) << tzx;
    EXPECT_NE(
        tzx.find("Data bits are " + std::to_string(timing->pulseTStates[0]) + " (reset) and " +
                 std::to_string(timing->pulseTStates[1]) + " (set) tstates"),
        std::string::npos)
        << tzx;
    EXPECT_NE(
        tzx.find("Data length: " + std::to_string(bits.bytes.size()) + " bytes (" +
                 std::to_string(bits.count % 8 ? bits.count % 8 : 8) + " bits in last byte used)"),
        std::string::npos)
        << tzx;
    const std::string tap = Output("tzxlist demo.tap");
    size_t passes = 0;
    for (size_t at = tap.find("(PASS)"); at != std::string::npos; at = tap.find("(PASS)", at + 1))
      ++passes;
    EXPECT_EQ(passes, 4u) << tap;
    EXPECT_EQ(tap.find("FAIL"), std::string::npos) << tap;
    EXPECT_NE(tap.find("Program: \"demo      \" LINE 10"), std::string::npos) << tap;
    EXPECT_NE(tap.find("Bytes: \"demo      \" CODE  32768"), std::string::npos) << tap;
  }
}

// Two pulses of the timing's lengths for every bit of the stream, in order, no tail; then the
// pause.
TEST(TapeExport, TapeToPulsesGivesTwoPulsesOfTheTimingForEveryBit) {
  SKIP_WITHOUT("tape2pulses");
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(std::string(timing->name));
    TempDir dir;
    const PackedBits bits = ExportDemo(*timing);
    Output("tape2pulses demo.tzx pulses.txt");
    std::ifstream in("pulses.txt");
    std::vector<long> pulses;
    for (std::string line; std::getline(in, line);) pulses.push_back(std::stol(line));
    ASSERT_EQ(pulses.size(), 2 * bits.count + 1);
    for (uint64_t i = 0; i < bits.count; ++i) {
      const long length = timing->pulseTStates[bits.At(i)];
      ASSERT_EQ(pulses[2 * i], length) << "bit " << i;
      ASSERT_EQ(pulses[2 * i + 1], length) << "bit " << i;
    }
    EXPECT_EQ(pulses.back(), 3500000);
    std::cout << "tape2pulses, " << timing->name << ": " << pulses.size() - 1 << " pulses for "
              << bits.count << " bits, each of the timing's length\n";
  }
}

// The largest difference between two files' runs, pulse for pulse; the tape tool counts a
// sample as 79 T-states, so its pulse of L T-states may be L (1/79 - 44100/3500000) samples
// longer than the exact one, which counts for its pauses of a second (204 samples).
int64_t MostApart(const std::vector<int64_t>& exact, const std::vector<int64_t>& tool,
                  const std::vector<int64_t>& tStates) {
  int64_t most = 0;
  for (size_t i = 0; i < exact.size(); ++i) {
    const double drift = static_cast<double>(tStates[i]) * (1.0 / 79 - 44100.0 / 3500000);
    const int64_t apart = std::abs(exact[i] - tool[i]);
    EXPECT_LE(static_cast<double>(apart), 1 + drift) << "pulse " << i;
    if (tStates[i] < 1000000) most = std::max(most, apart);
  }
  return most;
}

TEST(TapeExport, TapeToWavAgreesPulseForPulseWithThePreviewAndTheTapeWav) {
  SKIP_WITHOUT("tape2wav");
  TempDir dir;
  const PackedBits bits = ExportDemo(k48kTiming);
  Output("tape2wav -r 44100 demo.tzx tool-tzx.wav");
  Output("tape2wav -r 44100 demo.tap tool-tap.wav");

  const std::vector<int64_t> preview = RunsOfWav("demo.wav");
  const std::vector<int64_t> fromTzx = RunsOfWav("tool-tzx.wav");
  ASSERT_EQ(preview.size(), 2 * bits.count);
  ASSERT_EQ(fromTzx.size(), 2 * bits.count + 1);  // and the pause
  std::vector<int64_t> lengths;
  for (uint64_t i = 0; i < 2 * bits.count; ++i)
    lengths.push_back(k48kTiming.pulseTStates[bits.At(i / 2)]);
  const int64_t previewApart = MostApart(preview, fromTzx, lengths);

  const std::vector<int64_t> tape = RunsOfWav("tape.wav");
  const std::vector<int64_t> fromTap = RunsOfWav("tool-tap.wav");
  ASSERT_EQ(tape.size(), fromTap.size());
  lengths.clear();
  ForEachTapePulse(ReadBytes("demo.tap"), [&](uint32_t pulse) { lengths.push_back(pulse); });
  ASSERT_EQ(lengths.size(), tape.size());
  const int64_t tapeApart = MostApart(tape, fromTap, lengths);
  std::cout << "tape2wav against --wav --timing 48k: " << preview.size() << " pulses, at most "
            << previewApart << " sample apart; against --tape-wav: " << tape.size()
            << " pulses, at most " << tapeApart << " sample apart besides the pauses\n";
}

#ifdef TONVAR_HAVE_Z80EX

// The TAP's code block, loaded where its header says, plays the whole song: every edge within
// 4 T-states of the timing's, and back to BASIC. On the 48K machine, whose video circuit
// holds the processor while it draws the screen, every pulse stays within 6 T-states of its
// length, and at the 48k timing the song within 1.5 cents of the tape's.
TEST(TapeExport, ThePlayerPlaysTheWholeSongOnTimeUnderZ80Emulation) {
  for (const TimingProfile* timing : TimingProfiles()) {
    SCOPED_TRACE(std::string(timing->name));
    TempDir dir;
    const PackedBits bits = ExportDemo(*timing);
    const std::vector<uint8_t> tap = ReadBytes("demo.tap");
    ByteReader reader(tap);
    std::vector<std::span<const uint8_t>> blocks;
    while (reader.Remaining() > 0) blocks.push_back(reader.Take(reader.U16()));
    ASSERT_EQ(blocks.size(), 4u);
    const uint16_t address = FromLittleEndian<uint16_t>(blocks[2].subspan(14).first<2>());
    const std::span<const uint8_t> code = blocks[3].subspan(1, blocks[3].size() - 2);
    const testing::PlayerRun run = testing::Z80Machine().Call(code, address, uint64_t{1} << 36);
    EXPECT_TRUE(run.returned);
    EXPECT_TRUE(testing::PlaysEdgesOf(run.writes, bits, *timing, 0, 4));
    int64_t most = 0;
    uint64_t expected = run.writes.empty() ? 0 : run.writes[0].tState;
    for (size_t i = 0; i < run.writes.size(); ++i) {
      most = std::max(most, std::abs(static_cast<int64_t>(run.writes[i].tState - expected)));
      if (i / 2 < bits.count)
        expected += static_cast<uint64_t>(timing->pulseTStates[bits.At(i / 2)]);
    }

    const testing::PlayerRun onMachine =
        testing::Z80Machine(/*startInFrame=*/0).Call(code, address, uint64_t{1} << 36);
    EXPECT_TRUE(onMachine.returned);
    const double cents = timing == &k48kTiming ? 1.5 : 3;
    EXPECT_TRUE(testing::PlaysPulsesOf(onMachine.writes, bits, *timing, 0, 6, cents));
    const testing::PulseTiming played = testing::TimingOf(onMachine.writes, bits, *timing);
    std::cout << "Z80 emulation, " << timing->name << ": " << run.writes.size()
              << " writes to port 0xFE over " << bits.count << " bits, at most " << most
              << " T-states from the timing's edges; returned: " << run.returned
              << "; while the screen is drawn, the worst pulse " << played.worstError
              << " T-states off, " << played.exactPulses << " of " << played.pulses
              << " exact, the song " << played.cents << " cents\n";
  }
}

#else

TEST(TapeExport, ThePlayerPlaysTheWholeSongOnTimeUnderZ80Emulation) {
  GTEST_SKIP() << "the Z80 emulation library is not installed (libz80ex-dev, "
                  "scripts/install-deps.sh)";
}

#endif

}  // namespace
}  // namespace tonvar
