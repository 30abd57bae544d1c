// SPDX-License-Identifier: GPL-3.0-or-later
// The audio to share and its stems from a small song made of the input: every stem lasts as
// long as the song and starts each row on the song's sample, and the WAV, plain or RF64 as its
// length asks, holds exactly the sizes its header states and nothing but the pulses' levels
// before the fade.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/byte_order.h"
#include "tracker/audio/audio_export.h"
#include "tracker/audio/pulse_track.h"

namespace {

using namespace tonvar;

// Reads the input a byte at a time, over and over: a short input still makes a whole song.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> data) : data_(data) {}
  uint8_t Next() { return data_.empty() ? 0 : data_[next_++ % data_.size()]; }

 private:
  std::span<const uint8_t> data_;
  size_t next_ = 0;
};

// Samples 1..7 of up to 16 bits with a loop inside, one or two patterns of their cells, at a
// slow tempo so that an input renders quickly.
TrackerState SongOf(Bytes& bytes) {
  TrackerState state;
  for (SmpRec& sample : state.bank.samples) sample = {"0", 0};
  for (int s = 1; s < 8; ++s) {
    const int length = 1 + bytes.Next() % 16;
    std::string text;
    for (int i = 0; i < length; ++i) text += (bytes.Next() & 1) ? '1' : '0';
    state.bank[s] = {text, bytes.Next() % length};
  }
  state.song.tempo = bytes.Next() % 11;
  const int patterns = 1 + bytes.Next() % 2;
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < kRowsPerPattern; ++row)
      for (int channel = 0; channel < kChannelCount; ++channel)
        state.song.patterns.Cell(p, channel, row) = bytes.Next() % 8;
    state.song.orderList.push_back(p);
  }
  return state;
}

void CheckStem(const PulseTrack& song, const PulseTrack& stem) {
  if (stem.frames != song.frames || stem.rows.size() != song.rows.size()) std::abort();
  uint64_t frames = 0;
  for (const Pulse& pulse : stem.pulses) frames += pulse.silent + pulse.loud;
  if (frames != stem.frames) std::abort();
  for (size_t i = 0; i < song.rows.size(); ++i)
    if (stem.rows[i].sample != song.rows[i].sample) std::abort();
}

void CheckWav(const std::vector<uint8_t>& wav, const Playing& playing, uint64_t plainWavBytes) {
  const uint64_t dataBytes = 2 * playing.Frames();
  const bool plain = dataBytes <= plainWavBytes;
  const size_t header = plain ? 44 : 80;
  if (wav.size() != header + dataBytes) std::abort();
  ByteReader reader(wav);
  if (reader.Text(4) != (plain ? "RIFF" : "RF64")) std::abort();
  if (plain) {
    if (reader.U32() != dataBytes + 36) std::abort();
    // "WAVE", the format chunk, "data"
    reader.Take(32);
    if (reader.U32() != dataBytes) std::abort();
  } else {
    reader.Take(16);  // the RIFF size's mark, "WAVE", "ds64" and its size
    ByteReader sizes(reader.Take(24));
    const auto riff = sizes.Read<uint64_t>();
    const auto data = sizes.Read<uint64_t>();
    const auto frames = sizes.Read<uint64_t>();
    if (riff != wav.size() - 8 || data != dataBytes || frames != playing.Frames()) std::abort();
  }
  const uint64_t played = 2 * (playing.Frames() - playing.fadeFrames);
  for (uint64_t i = header; i < header + played; i += 2) {
    const auto sample = static_cast<int16_t>(wav[i] | wav[i + 1] << 8);
    if (sample != kAudioPeak && sample != -kAudioPeak) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(std::span(data, size));
  const TimingProfile& timing = bytes.Next() & 1 ? k48kTiming : kPreviewTiming;
  AudioRequest request;
  request.range = RenderRequest::OrderList(0).Timing(timing);
  request.loops = 1 + bytes.Next() % 2;
  request.fadeSeconds = bytes.Next() % 3 / 100.0;
  TrackerState state = SongOf(bytes);

  const ChannelSet before = state.channels;
  PulseTrack song;
  try {
    song = SongTrack(state, request.range);
  } catch (const Error&) {
    return 0;  // a sample the song cannot play: refused as the preview refuses it
  }
  for (int channel = 0; channel < kChannelCount; ++channel)
    CheckStem(song, StemTrack(state, before, song, channel, timing));

  // A limit at, below or far from the sound's bytes: plain or RF64.
  const uint64_t fade =
      song.frames ? static_cast<uint64_t>(std::llround(request.fadeSeconds * kSampleRate)) : 0;
  const Playing playing{&song, request.loops, fade};
  request.plainWavBytes = 2 * playing.Frames() - bytes.Next() % 3;
  std::vector<uint8_t> wav;
  state.channels = before;
  StreamAudio(state, request, [&](std::span<const uint8_t> chunk) {
    wav.insert(wav.end(), chunk.begin(), chunk.end());
  });
  CheckWav(wav, playing, request.plainWavBytes);
  return 0;
}
