// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/audio/audio_export.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/file_access.h"
#include "pulse/preview_wav.h"

namespace tonvar {

namespace {

// Far above the longest song a module holds (500 entries of the slowest rows).
constexpr size_t kLongestPreview = size_t{1} << 30;

// A file of our own in the system's temporary folder, removed when it goes out of scope.
class ScratchFile {
 public:
  ScratchFile() {
    std::string name = (std::filesystem::temp_directory_path() / "tonvar-audio-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) throw InOutErrorFromErrno(errno);
    close(fd);
    path_ = name;
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One playing of the song as the preview sounds it, each pulse's silent half low and its loud
// half high.
std::vector<int16_t> SongSamples(TrackerState& state, RenderRequest request, ChannelMask audible) {
  ScratchFile scratch;
  request.preview = scratch.Path();
  request.binary.reset();
  request.tzx.reset();
  request.tap.reset();
  request.tapeWav.reset();
  request.previewAudible = audible;
  Render(state, request);
  const std::vector<uint8_t> bytes = ReadFileBytes(scratch.Path(), kLongestPreview);
  const std::optional<std::span<const uint8_t>> pcm = PreviewPcm(bytes);
  if (!pcm) throw Error("The rendered song could not be read back");
  std::vector<int16_t> samples(pcm->size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        ((*pcm)[2 * i] | (*pcm)[2 * i + 1]) ? kAudioPeak : static_cast<int16_t>(-kAudioPeak);
  return samples;
}

// After the last loop the song plays on from its start, falling in a straight line to silence.
std::vector<int16_t> FadeOut(const std::vector<int16_t>& song, double fadeSeconds) {
  const auto frames = static_cast<size_t>(std::llround(fadeSeconds * kSampleRate));
  std::vector<int16_t> fade(song.empty() ? 0 : frames);
  for (size_t i = 0; i < fade.size(); ++i) {
    const double gain = static_cast<double>(frames - i) / static_cast<double>(frames);
    fade[i] = static_cast<int16_t>(std::lround(song[i % song.size()] * gain));
  }
  return fade;
}

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

Error SoundFileError(SNDFILE* file, const std::filesystem::path& path) {
  Error error(sf_strerror(file));
  error.AddContext("Writing the audio file " + FileAndFolder(path) + ".");
  return error;
}

// The song loops times, then the fade; the loops are written from the one playing in memory.
void WriteSoundFile(const std::filesystem::path& writePath, bool flac,
                    const std::vector<int16_t>& song, int loops, const std::vector<int16_t>& fade) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SoundFileCloser> file(sf_open(writePath.c_str(), SFM_WRITE, &info));
  if (!file) throw SoundFileError(nullptr, writePath);
  auto write = [&](const std::vector<int16_t>& samples) {
    const auto frames = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(file.get(), samples.data(), frames) != frames)
      throw SoundFileError(file.get(), writePath);
  };
  for (int loop = 0; loop < loops; ++loop) write(song);
  write(fade);
  if (sf_close(file.release()) != 0) throw SoundFileError(nullptr, writePath);
}

void RefuseBadRequest(const TrackerState& state, const AudioRequest& request) {
  if (request.range.range == RenderRequest::Range::OrderList && state.song.orderList.empty())
    throw Error("The order list is empty: there is no song to export");
  if (request.loops < 1 || request.loops > kMaxAudioLoops)
    throw OutOfRange("--loops", request.loops, "1.." + std::to_string(kMaxAudioLoops));
  if (!(request.fadeSeconds >= 0 && request.fadeSeconds <= kMaxFadeSeconds))
    throw OutOfRange("--fade", std::lround(request.fadeSeconds), "0..60 seconds");
}

AudioReport WriteAudio(TrackerState& state, const AudioRequest& request, ChannelMask audible,
                       const std::filesystem::path& file, bool flac) {
  StagedOutput output(file);
  const std::vector<int16_t> song = SongSamples(state, request.range, audible);
  const std::vector<int16_t> fade = FadeOut(song, request.fadeSeconds);
  try {
    WriteSoundFile(output.WritePath(), flac, song, request.loops, fade);
  } catch (Error& error) {
    error.ReplaceInDetail(FileAndFolder(output.WritePath()), FileAndFolder(file));
    throw;
  }
  output.Commit();
  return {file, song.size() * static_cast<size_t>(request.loops) + fade.size(), song.size()};
}

}  // namespace

bool IsFlacName(const std::filesystem::path& file) {
  std::string ending = file.extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ending == ".flac";
}

AudioReport ExportAudio(TrackerState& state, const AudioRequest& request,
                        const std::filesystem::path& file) {
  RefuseBadRequest(state, request);
  return WriteAudio(state, request, kAllChannels, file, IsFlacName(file));
}

std::string StemFileName(const std::string& name, int channel, bool flac) {
  return name + "-channel" + std::to_string(channel + 1) + (flac ? ".flac" : ".wav");
}

std::vector<AudioReport> ExportStems(TrackerState& state, const AudioRequest& request,
                                     const std::filesystem::path& folder, const std::string& name,
                                     bool flac) {
  RefuseBadRequest(state, request);
  std::vector<AudioReport> reports;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    reports.push_back(WriteAudio(state, request, static_cast<ChannelMask>(1u << channel),
                                 folder / StemFileName(name, channel, flac), flac));
  }
  return reports;
}

}  // namespace tonvar
