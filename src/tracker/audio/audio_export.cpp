// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/audio/audio_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>

#include "common/file_access.h"

namespace tonvar {

namespace {

// The shortest text that reads back as value: a value just outside a range is shown as it is.
std::string ShortestText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void RefuseBadRequest(const TrackerState& state, const AudioRequest& request) {
  if (request.range.range == RenderRequest::Range::OrderList && state.song.orderList.empty())
    throw Error("The order list is empty: there is no song to export");
  if (request.loops < 1 || request.loops > kMaxAudioLoops)
    throw OutOfRange("--loops", request.loops, "1.." + std::to_string(kMaxAudioLoops));
  if (!(request.fadeSeconds >= 0 && request.fadeSeconds <= kMaxFadeSeconds)) {
    RangeError error;
    error.AddContext("--fade " + ShortestText(request.fadeSeconds) +
                     " lies outside 0..60 seconds.");
    throw error;
  }
}

// Runs work; an error that leaves it, a cancel excepted, names the step.
template <class Work>
decltype(auto) Step(const std::string& sentence, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const Cancelled&) {
    throw;
  } catch (Error& error) {
    error.AddContext(sentence);
    throw;
  }
}

std::string Writing(const std::filesystem::path& file) {
  return "Writing the audio file " + FileAndFolder(file) + ".";
}

InOutError CannotSeek(const std::filesystem::path& file) {
  InOutError error(ESPIPE, QuoteForMessage(file.string()) + " is not a regular file");
  error.AddHint(
      "A FLAC file gets its sizes written into its header at the end, which a pipe, a socket or "
      "a terminal cannot take back: write the FLAC to a file, or name a WAV, whose sizes come "
      "first.");
  return error;
}

// One file of the export: staged beside its name and opened before the song is rendered, so
// that an output that cannot be written is reported before any work; renamed into place by
// Commit. Messages name the file the user gave.
class AudioOutput {
 public:
  AudioOutput(const std::filesystem::path& file, bool flac) : file_(file) {
    Step(Writing(file), [&] {
      staged_ = std::make_unique<StagedOutput>(file);
      if (flac && !staged_->CanSeek()) throw CannotSeek(file);
      sound_ = std::make_unique<SoundFile>(staged_->WritePath(), flac);
    });
  }
  const std::filesystem::path& File() const { return file_; }
  void Write(const Playing& playing, ProgressCount& progress, uint64_t plainWavBytes) {
    Step(Writing(file_), [&] { sound_->Write(playing, progress, plainWavBytes); });
  }
  void Commit() {
    Step(Writing(file_), [&] { staged_->Commit(); });
  }

 private:
  std::filesystem::path file_;
  std::unique_ptr<StagedOutput> staged_;
  std::unique_ptr<SoundFile> sound_;
};

Playing PlayingOf(const PulseTrack& track, const AudioRequest& request) {
  const auto fade = static_cast<uint64_t>(std::llround(request.fadeSeconds * kSampleRate));
  return {&track, request.loops, track.frames ? fade : 0};
}

AudioReport ReportOf(const std::filesystem::path& file, const Playing& playing) {
  AudioReport report{file, playing.Frames(), playing.track->frames, {}};
  report.rowStarts.reserve(playing.track->rows.size());
  for (const TrackRow& row : playing.track->rows) report.rowStarts.push_back(row.sample);
  return report;
}

}  // namespace

bool IsFlacName(const std::filesystem::path& file) {
  std::string ending = file.extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ending == ".flac";
}

void RefuseAudioOutput(const std::filesystem::path& file, bool flac) {
  if (!flac) return;
  Step(Writing(file), [&] {
    if (!StagedOutput(file).CanSeek()) throw CannotSeek(file);
  });
}

AudioReport ExportAudio(TrackerState& state, const AudioRequest& request,
                        const std::filesystem::path& file) {
  RefuseBadRequest(state, request);
  AudioOutput output(file, IsFlacName(file));
  const PulseTrack song = Step(Writing(file), [&] { return SongTrack(state, request.range); });
  const Playing playing = PlayingOf(song, request);
  ProgressCount progress{&request.progress, 0, playing.Frames()};
  output.Write(playing, progress, request.plainWavBytes);
  output.Commit();
  return ReportOf(file, playing);
}

AudioReport StreamAudio(TrackerState& state, const AudioRequest& request, const ByteSink& sink) {
  RefuseBadRequest(state, request);
  const PulseTrack song = SongTrack(state, request.range);
  const Playing playing = PlayingOf(song, request);
  ProgressCount progress{&request.progress, 0, playing.Frames()};
  WriteWav(playing, sink, progress, request.plainWavBytes);
  return ReportOf({}, playing);
}

std::vector<std::filesystem::path> StemFiles(const std::filesystem::path& folder,
                                             const std::string& name, bool flac) {
  std::vector<std::filesystem::path> files;
  for (int channel = 0; channel < kChannelCount; ++channel)
    files.push_back(folder / StemFileName(name, channel, flac));
  return files;
}

std::string StemFileName(const std::string& name, int channel, bool flac) {
  return name + "-channel" + std::to_string(channel + 1) + (flac ? ".flac" : ".wav");
}

std::vector<AudioReport> ExportStems(TrackerState& state, const AudioRequest& request,
                                     const std::filesystem::path& folder, const std::string& name,
                                     bool flac) {
  RefuseBadRequest(state, request);
  std::vector<std::unique_ptr<AudioOutput>> outputs;
  for (const std::filesystem::path& file : StemFiles(folder, name, flac))
    outputs.push_back(std::make_unique<AudioOutput>(file, flac));
  const ChannelSet before = state.channels;
  const PulseTrack song = Step("Writing the stems in " + FolderText(folder) + ".",
                               [&] { return SongTrack(state, request.range); });
  ProgressCount progress{&request.progress, 0, kChannelCount * PlayingOf(song, request).Frames()};
  std::vector<AudioReport> reports;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const PulseTrack stem = StemTrack(state, before, song, channel, request.range.timing);
    const Playing playing = PlayingOf(stem, request);
    AudioOutput& output = *outputs[static_cast<size_t>(channel)];
    output.Write(playing, progress, request.plainWavBytes);
    reports.push_back(ReportOf(output.File(), playing));
  }
  for (const auto& output : outputs) output->Commit();
  return reports;
}

}  // namespace tonvar
