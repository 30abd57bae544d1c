// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tape_signal.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/byte_order.h"
#include "common/output_file.h"
#include "pulse/preview_wav.h"
#include "pulse/timing_profile.h"

namespace tonvar {

void ForEachTapePulse(std::span<const uint8_t> tap, const std::function<void(uint32_t)>& pulse) {
  ByteReader reader(tap);
  while (reader.Remaining() > 0) {
    const std::span<const uint8_t> block = reader.Take(reader.U16());
    // The flag is the block's first byte: 0x00 gets the 8063 pilot pulses, 0xFF the 3223. An empty
    // block has no flag to read and takes the shorter pilot.
    const bool header = !block.empty() && block[0] < 0x80;
    for (uint32_t i = header ? kHeaderPilotPulses : kDataPilotPulses; i > 0; --i)
      pulse(kPilotPulse);
    pulse(kFirstSyncPulse);
    pulse(kSecondSyncPulse);
    for (uint8_t byte : block)
      for (int bit = 7; bit >= 0; --bit) {
        const uint32_t length = (byte >> bit) & 1 ? kOneBitPulse : kZeroBitPulse;
        pulse(length);
        pulse(length);
      }
    pulse(kBlockPause);
  }
}

void WriteTapeWav(const std::filesystem::path& path, std::span<const uint8_t> tap) {
  OutputFile out;
  out.Create(path);
  // The data size is unknown until every pulse is placed, so this header only reserves the space
  // that the final WriteAt fills.
  out.Append(PreviewWavHeader(kPlaceholderDataBytes));
  // Runs of samples at each level, appended a piece at a time.
  std::array<std::array<uint8_t, 2 * 4096>, 2> runs{};
  for (bool high : {false, true}) {
    const auto level = LittleEndianBytes(static_cast<uint16_t>(high ? kTapeLevel : -kTapeLevel));
    for (size_t i = 0; i < runs[high].size(); i += 2)
      runs[high][i] = level[0], runs[high][i + 1] = level[1];
  }
  bool high = true;
  uint64_t tStates = 0;
  uint64_t samples = 0;
  ForEachTapePulse(tap, [&](uint32_t pulse) {
    tStates += pulse;
    // The edge comes from the running total of T-states, not from this pulse alone, so rounding
    // errors do not add up over a long tape.
    const uint64_t edge = SampleAtTState(tStates);
    const auto& run = runs[high];
    // A stretch may outlast the prepared run: the one-second pause, about 44100 samples, takes ten
    // full pieces of 4096 and a remainder.
    for (uint64_t left = edge - samples; left > 0;) {
      const uint64_t piece = std::min<uint64_t>(left, run.size() / 2);
      out.Append(std::span(run).first(2 * piece));
      left -= piece;
    }
    samples = edge;
    high = !high;
  });
  out.WriteAt(0, PreviewWavHeader(static_cast<uint32_t>(2 * samples)));
  out.Close();
}

}  // namespace tonvar
