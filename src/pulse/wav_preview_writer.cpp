#include "pulse/wav_preview_writer.h"

#include <algorithm>
#include <memory>

#include "common/errors.h"

namespace tonvar {

WavPreviewWriter::WavPreviewWriter(const std::filesystem::path& path, uint64_t maxDataBytes) {
  auto file = std::make_unique<File>(maxDataBytes);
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

std::span<uint8_t> WavPreviewWriter::AppendPulse(File& file, bool one) {
  const std::span<const uint8_t> pulse =
      one ? std::span<const uint8_t>(kOnePulseBytes) : std::span<const uint8_t>(kZeroPulseBytes);
  if (file.dataBytes + pulse.size() > file.maxDataBytes)
    throw Error("The preview is too long for a WAV file (more than 4 GiB of sound)");
  file.out.Append(pulse);
  file.dataBytes += pulse.size();
  return Room(file);
}

void WriteAuditionWav(std::string_view bits, const std::filesystem::path& path) {
  WavPreviewWriter writer(path);
  for (char c : bits) writer.Put(c != '0');
  writer.Close();
}

}  // namespace tonvar
