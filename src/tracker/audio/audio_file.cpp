// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/audio/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "common/byte_order.h"
#include "common/errors.h"
#include "pulse/preview_wav.h"
#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

// Samples handed on at a time: 1.5 s of sound, a smooth progress bar at a cheap hook's cost.
constexpr size_t kBlockFrames = size_t{1} << 16;

// The samples of a playing, block after block: each pulse's silent stretch low and its loud one
// high, the track over and over, the fade's samples scaled down.
class PlayingSamples {
 public:
  explicit PlayingSamples(const Playing& playing)
      : pulses_(playing.track->pulses),
        loopFrames_(playing.Frames() - playing.fadeFrames),
        fadeFrames_(playing.fadeFrames),
        total_(playing.Frames()) {}

  // Fills block from its start; how many samples it took, 0 once all were given.
  size_t Fill(std::span<int16_t> block) {
    size_t n = 0;
    while (n < block.size() && given_ < total_) {
      if (pulse_ == pulses_.size()) pulse_ = 0;  // the fade plays on from the start
      const Pulse pulse = pulses_[pulse_];
      const uint32_t length = uint32_t{pulse.silent} + pulse.loud;
      if (within_ >= length) {
        within_ = 0;
        ++pulse_;
        continue;
      }
      const bool loud = within_ >= pulse.silent;
      const uint32_t runEnd = loud ? length : pulse.silent;
      const auto run = static_cast<size_t>(
          std::min<uint64_t>({runEnd - within_, block.size() - n, total_ - given_}));
      const int16_t level = loud ? kAudioPeak : static_cast<int16_t>(-kAudioPeak);
      if (given_ < loopFrames_) {
        std::fill_n(block.begin() + static_cast<ptrdiff_t>(n), run, level);
      } else {
        for (size_t k = 0; k < run; ++k) {
          const uint64_t i = given_ - loopFrames_ + k;
          const double gain =
              static_cast<double>(fadeFrames_ - i) / static_cast<double>(fadeFrames_);
          block[n + k] = static_cast<int16_t>(std::lround(level * gain));
        }
      }
      n += run;
      given_ += run;
      within_ += static_cast<uint32_t>(run);
    }
    return n;
  }

 private:
  const std::vector<Pulse>& pulses_;
  uint64_t loopFrames_;
  uint64_t fadeFrames_;
  uint64_t total_;
  uint64_t given_ = 0;
  size_t pulse_ = 0;
  uint32_t within_ = 0;  // samples of the pulse already given
};

// Hands each block of the playing to write, and counts it.
template <class Write>
void ForEachBlock(const Playing& playing, ProgressCount& progress, Write&& write) {
  PlayingSamples samples(playing);
  std::vector<int16_t> block(kBlockFrames);
  ReportProgress(*progress.hook, progress.done, progress.total);
  for (size_t n; (n = samples.Fill(block)) > 0;) {
    write(std::span<const int16_t>(block.data(), n));
    progress.done += n;
    ReportProgress(*progress.hook, progress.done, progress.total);
  }
}

// The RF64 header: the RIFF layout with its 32-bit sizes at their maximum, the real ones in a
// "ds64" chunk before the format.
std::vector<uint8_t> Rf64Header(uint64_t frames) {
  const std::vector<uint8_t> wav = PreviewWavHeader(0);
  // The plain header's "fmt " chunk: its id, size and the 16 bytes of the format.
  const std::span<const uint8_t> format = std::span(wav).subspan(12, 24);
  constexpr uint32_t kDs64Bytes = 28;
  const uint64_t dataBytes = 2 * frames;
  ByteWriter out;
  out.Text("RF64").U32(0xFFFFFFFF).Text("WAVE");
  out.Text("ds64").U32(kDs64Bytes);
  out.Write(uint64_t{4 + 8 + kDs64Bytes + format.size() + 8} + dataBytes);
  out.Write(dataBytes).Write(frames).U32(0);  // no table of other chunks' sizes
  for (uint8_t byte : format) out.Write(byte);
  out.Text("data").U32(0xFFFFFFFF);
  return out.Bytes();
}

// libsndfile writes FLAC through these, into the output file: a failure is kept, libsndfile
// is told of it, and it is raised once libsndfile has returned.
class FlacStream {
 public:
  explicit FlacStream(OutputFile& file) : file_(file) {}

  SF_VIRTUAL_IO Calls() { return {&Length, &Seek, &Read, &Write, &Tell}; }
  // Raises what failed, else libsndfile's own message.
  [[noreturn]] void Raise(SNDFILE* sound) const {
    RaiseAnyFailure();
    throw Error(sf_strerror(sound));
  }
  // libsndfile does not always pass a failed write on: the header's rewrite at the end is
  // one it drops.
  void RaiseAnyFailure() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static FlacStream& Of(void* self) { return *static_cast<FlacStream*>(self); }
  static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).size_); }
  static sf_count_t Tell(void* self) { return static_cast<sf_count_t>(Of(self).position_); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    FlacStream& stream = Of(self);
    const uint64_t base = whence == SEEK_CUR   ? stream.position_
                          : whence == SEEK_END ? stream.size_
                                               : 0;
    const auto target = static_cast<sf_count_t>(base) + offset;
    if (target < 0) return -1;
    stream.position_ = static_cast<uint64_t>(target);
    return target;
  }
  // The encoder only writes.
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Write(const void* data, sf_count_t count, void* self) {
    FlacStream& stream = Of(self);
    if (stream.error_) return 0;
    try {
      const std::span bytes(static_cast<const uint8_t*>(data), static_cast<size_t>(count));
      if (stream.position_ == stream.size_)
        stream.file_.Append(bytes);
      else
        stream.file_.WriteAt(stream.position_, bytes);
    } catch (...) {
      stream.error_ = std::current_exception();
      return 0;
    }
    stream.position_ += static_cast<uint64_t>(count);
    stream.size_ = std::max(stream.size_, stream.position_);
    return count;
  }

  OutputFile& file_;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  std::exception_ptr error_;
};

struct SoundFileCloser {
  void operator()(SNDFILE* sound) const { sf_close(sound); }
};

}  // namespace

std::vector<uint8_t> SoundWavHeader(uint64_t frames, uint64_t maxWavDataBytes) {
  const uint64_t dataBytes = 2 * frames;
  if (dataBytes <= std::min(maxWavDataBytes, kMaxWavDataBytes))
    return PreviewWavHeader(static_cast<uint32_t>(dataBytes));
  return Rf64Header(frames);
}

void WriteWav(const Playing& playing, const ByteSink& sink, ProgressCount& progress,
              uint64_t maxWavDataBytes) {
  sink(SoundWavHeader(playing.Frames(), maxWavDataBytes));
  std::vector<uint8_t> bytes(2 * kBlockFrames);
  ForEachBlock(playing, progress, [&](std::span<const int16_t> block) {
    for (size_t i = 0; i < block.size(); ++i) {
      const auto sample = LittleEndianBytes(static_cast<uint16_t>(block[i]));
      bytes[2 * i] = sample[0];
      bytes[2 * i + 1] = sample[1];
    }
    sink(std::span<const uint8_t>(bytes.data(), 2 * block.size()));
  });
}

SoundFile::SoundFile(const std::filesystem::path& path, bool flac)
    : file_(std::make_unique<OutputFile>()), flac_(flac) {
  file_->Create(path);
}

SoundFile::~SoundFile() = default;

void SoundFile::Write(const Playing& playing, ProgressCount& progress, uint64_t maxWavDataBytes) {
  if (flac_)
    WriteFlac(playing, progress);
  else
    WriteWav(
        playing, [&](std::span<const uint8_t> bytes) { file_->Append(bytes); }, progress,
        maxWavDataBytes);
  file_->Close();
}

void SoundFile::WriteFlac(const Playing& playing, ProgressCount& progress) {
  FlacStream stream(*file_);
  SF_VIRTUAL_IO calls = stream.Calls();
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SoundFileCloser> sound(
      sf_open_virtual(&calls, SFM_WRITE, &info, &stream));
  if (!sound) stream.Raise(nullptr);
  ForEachBlock(playing, progress, [&](std::span<const int16_t> block) {
    const auto frames = static_cast<sf_count_t>(block.size());
    if (sf_write_short(sound.get(), block.data(), frames) != frames) stream.Raise(sound.get());
    stream.RaiseAnyFailure();
  });
  if (sf_close(sound.release()) != 0) stream.Raise(nullptr);
  stream.RaiseAnyFailure();
}

}  // namespace tonvar
