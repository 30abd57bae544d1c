// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/wav_preview_writer.h"

#include <algorithm>
#include <memory>

#include "common/errors.h"

namespace tonvar {

namespace {

// The most samples a bit of a machine's timing spans: its T-states in samples, and a sample
// more at each end for the rounding of its edges.
constexpr int kMaxBitSamples = 64;
static_assert(BitTStates(k48kTiming, true) * kSampleRate / kTStatesPerSecond + 2 <= kMaxBitSamples);

}  // namespace

WavPreviewWriter::WavPreviewWriter(const std::filesystem::path& path, const TimingProfile& timing,
                                   uint64_t maxDataBytes)
    : timed_(!timing.fixedPreviewPulses) {
  auto file = std::make_unique<File>(maxDataBytes, timing);
  file->out.Create(path);
  file->out.Append(PreviewWavHeader(kPlaceholderDataBytes));
  file_ = file.release();
  const std::span<uint8_t> room = Room(*file_);
  start_ = next_ = room.data();
  end_ = room.data() + room.size();
}

void WavPreviewWriter::Close() {
  HandOver();
  File& file = *file_;
  // The size limit keeps the data within the size fields.
  file.out.WriteAt(0, PreviewWavHeader(static_cast<uint32_t>(file.dataBytes)));
  file.out.Close();
  delete std::exchange(file_, nullptr);
}

void WavPreviewWriter::Abandon(File* file) noexcept {
  delete file;
}

std::span<uint8_t> WavPreviewWriter::Room(File& file) {
  const std::span<uint8_t> room = file.out.Room();
  return room.first(std::min<uint64_t>(room.size(), file.maxDataBytes - file.dataBytes));
}

std::span<uint8_t> WavPreviewWriter::AppendPulse(File& file, std::span<const uint8_t> pulse) {
  if (file.dataBytes + pulse.size() > file.maxDataBytes)
    throw Error("The preview is too long for a WAV file (more than 4 GiB of sound)");
  file.out.Append(pulse);
  file.dataBytes += pulse.size();
  return Room(file);
}

void WavPreviewWriter::PutTimed(File& file, bool one, uint8_t*& start, uint8_t*& next,
                                uint8_t*& end) {
  const PulseShape shape = file.pulses.Next(one);
  std::array<uint8_t, 2 * kMaxBitSamples> pulse{};
  const auto bytes = static_cast<size_t>(shape.Bytes());
  constexpr auto level = LittleEndianBytes(static_cast<uint16_t>(kPulseLevel));
  for (size_t i = 2 * static_cast<size_t>(shape.silentSamples); i < bytes; i += 2) {
    pulse[i] = level[0];
    pulse[i + 1] = level[1];
  }
  if (static_cast<size_t>(end - next) >= bytes) {
    std::memcpy(next, pulse.data(), bytes);
    next += bytes;
    return;
  }
  file.out.Commit(static_cast<size_t>(next - start));
  file.dataBytes += static_cast<uint64_t>(next - start);
  start = next = end = nullptr;
  const std::span<uint8_t> room = AppendPulse(file, std::span(pulse).first(bytes));
  start = next = room.data();
  end = room.data() + room.size();
}

void WriteAuditionWav(std::string_view bits, const std::filesystem::path& path) {
  WavPreviewWriter writer(path);
  for (char c : bits) writer.Put(c != '0');
  writer.Close();
}

}  // namespace tonvar
