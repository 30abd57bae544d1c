// SPDX-License-Identifier: GPL-3.0-or-later
// The operations behind the transport buttons and the palette. One entry, Render, takes a
// request that names what to render and where, and returns a report of what it wrote; the
// four operations of the transport and the palette are thin callers of it. Each output runs
// the one fixed sequence: build its writer for the run (which creates the file), reset the
// channels, render, close.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pulse/preview_wav.h"
#include "pulse/timing_profile.h"
#include "tracker/engine/channel_mixer.h"
#include "tracker/engine/renderer.h"
#include "tracker/sinks/packed_bits.h"
#include "tracker/sinks/tape_binary_writer.h"
#include "tracker/song/sample_bank.h"
#include "tracker/song/song_data.h"

namespace tonvar {

// The tracker's program-wide song state: one instance per program, passed explicitly. What
// the user is editing (current pattern and sample, clipboard) belongs to the window.
struct TrackerState {
  SongData song;
  SampleBank bank;
  ChannelSet channels;
};

// What to render, and into which files.
struct RenderRequest {
  enum class Range { Pattern, OrderList };
  Range range = Range::Pattern;
  int pattern = 0;  // Range::Pattern: the pattern, 0..100
  int start = 0;    // Range::OrderList: the first entry; the render goes on to the last
  // The looped-preview WAV and the compiled binary; at least one should be named. With both,
  // each is rendered from the channels as they stood before the request.
  std::optional<std::filesystem::path> preview;
  std::optional<std::filesystem::path> binary;
  // The channels heard in the preview; the binary and the tape images always hold all four.
  ChannelMask previewAudible = kAllChannels;
  // How long the clock counts each bit and how the preview and the tape images sound it.
  TimingProfile timing = kPreviewTiming;
  // The tape images, which hold the binary's bits: a TZX image, a TAP image that plays them
  // on the machine, and that TAP's tape signal as a WAV. A song too long for the TAP's memory
  // (and so for its signal) is refused before any output is written.
  std::optional<std::filesystem::path> tzx;
  std::optional<std::filesystem::path> tap;
  std::optional<std::filesystem::path> tapeWav;
  std::string title = "untitled";  // the song's name in the tape images
  // How messages number the order list's entries: the window shows them from 1, the command
  // line counts them from 0, as its --from does.
  int firstEntryNumber = 1;

  static RenderRequest OnePattern(int pattern) {
    RenderRequest request;
    request.pattern = pattern;
    return request;
  }
  static RenderRequest OrderList(int start) {
    RenderRequest request;
    request.range = Range::OrderList;
    request.start = start;
    return request;
  }
  RenderRequest& Preview(std::filesystem::path path) { return preview = std::move(path), *this; }
  RenderRequest& Binary(std::filesystem::path path) { return binary = std::move(path), *this; }
  RenderRequest& Audible(ChannelMask mask) { return previewAudible = mask, *this; }
  RenderRequest& Timing(const TimingProfile& profile) { return timing = profile, *this; }
  RenderRequest& Tzx(std::filesystem::path path) { return tzx = std::move(path), *this; }
  RenderRequest& Tap(std::filesystem::path path) { return tap = std::move(path), *this; }
  RenderRequest& TapeWav(std::filesystem::path path) { return tapeWav = std::move(path), *this; }
  RenderRequest& Title(std::string name) { return title = std::move(name), *this; }
  RenderRequest& NumberEntriesFrom(int first) { return firstEntryNumber = first, *this; }
  bool WantsTape() const { return tzx || tap || tapeWav; }
};

// Where one row starts in each output.
struct RowStart {
  int entry;  // the order list entry, or -1 for a single pattern
  int pattern;
  int row;
  uint64_t bit;            // the index of the row's first bit in the stream
  uint64_t previewSample;  // its first sample in the preview's data (44100 a second)
  uint64_t previewByte;    // the same as a byte offset in the preview file, header included
  uint64_t binaryByte;     // the byte of the binary that holds the first bit (bit / 8)
};

// What a render wrote. An empty order list renders nothing and names no file.
struct RenderReport {
  uint64_t bits = 0;  // the bits rendered, without the zeros that close the binary
  uint64_t oneBits = 0;
  double seconds = 0;         // the bits as the clock counts them at the request's timing
  double previewSeconds = 0;  // the length of the preview's sound
  uint64_t previewBytes = 0;  // the preview file's size, header included
  uint64_t binaryBytes = 0;   // the binary's size
  // How long the tape images play the song: its pulses at the timing's T-states.
  double tapeSeconds = 0;
  uint64_t tzxBytes = 0;  // the sizes of the tape images written
  uint64_t tapBytes = 0;
  uint64_t tapeWavBytes = 0;
  std::optional<std::filesystem::path> preview;  // the files written
  std::optional<std::filesystem::path> binary;
  std::optional<std::filesystem::path> tzx;
  std::optional<std::filesystem::path> tap;
  std::optional<std::filesystem::path> tapeWav;
  std::vector<RowStart> rows;  // one per row rendered, in order
};

// On an error the run stops where it stands; what was emitted stays in the file, Close does
// not run and no report comes back.
RenderReport Render(TrackerState& state, const RenderRequest& request);

// Renders what the request names into memory, its files left alone: the bits its preview hears
// (the audible channels), and the report's counts and rows, each row's preview sample included.
// An error names the place in the song, as Render's do.
RenderReport RenderBits(TrackerState& state, const RenderRequest& request, PackedBits& bits);

RenderReport PlayPattern(TrackerState& state, int pattern,
                         const std::filesystem::path& preview = kPreviewFileName,
                         ChannelMask audible = kAllChannels,
                         const TimingProfile& timing = kPreviewTiming);
// Render the order list from entry start to its end. An empty order list touches no file.
RenderReport PlaySong(TrackerState& state, int start,
                      const std::filesystem::path& preview = kPreviewFileName,
                      ChannelMask audible = kAllChannels,
                      const TimingProfile& timing = kPreviewTiming);
RenderReport MakeBinary(TrackerState& state, int start,
                        const std::filesystem::path& binary = kTapeFileName,
                        const TimingProfile& timing = kPreviewTiming);
// Fills channel 1 of the audition pattern with sample s, clears channels 2..4, renders it.
RenderReport AuditionSample(TrackerState& state, int sample,
                            const std::filesystem::path& preview = kPreviewFileName,
                            const TimingProfile& timing = kPreviewTiming);

}  // namespace tonvar
