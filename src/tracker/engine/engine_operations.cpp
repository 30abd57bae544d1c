// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/engine/engine_operations.h"

#include <span>
#include <utility>
#include <vector>

#include "pulse/pulse_format.h"
#include "pulse/wav_preview_writer.h"
#include "tracker/sinks/image_file.h"
#include "tracker/sinks/packed_bits.h"
#include "tracker/sinks/tap_image.h"
#include "tracker/sinks/tape_player.h"
#include "tracker/sinks/tape_signal.h"
#include "tracker/sinks/tzx_image.h"

namespace tonvar {

namespace {

// Resets the channels, renders the patterns in order and closes the writer. Channel samples and
// positions carry over from pattern to pattern. On an error the writer is dropped unclosed,
// which keeps what it wrote.
template <class Writer>
void RenderPatterns(TrackerState& state, Writer& writer, std::span<const int> patterns,
                    RenderTally* tally, const TimingProfile& timing,
                    ChannelMask audible = kAllChannels) {
  ResetChannels(state.channels);
  for (int pattern : patterns)
    RenderPattern(state.song, state.bank, state.channels, writer, pattern, tally, audible, timing);
  writer.Close();
}

// The patterns a request names, with the order list entry of each (-1 for a single one).
struct Playlist {
  std::vector<int> patterns;
  int firstEntry = -1;
};

std::optional<Playlist> PlaylistOf(const TrackerState& state, const RenderRequest& request) {
  if (request.range == RenderRequest::Range::Pattern) return Playlist{{request.pattern}, -1};
  const std::vector<int>& order = state.song.orderList;
  if (order.empty()) return std::nullopt;
  if (request.start < 0) throw RangeError();
  Playlist list{{}, request.start};
  if (static_cast<size_t>(request.start) < order.size())
    list.patterns.assign(order.begin() + request.start, order.end());
  return list;
}

void FillReport(RenderReport& report, const Playlist& list, const std::vector<RowMark>& marks,
                const RenderTally& tally, const TimingProfile& timing) {
  report.bits = tally.bits;
  report.oneBits = tally.oneBits;
  const uint64_t zeroBits = tally.bits - tally.oneBits;
  report.seconds =
      static_cast<double>(static_cast<long double>(zeroBits) * timing.bitSeconds[0] +
                          static_cast<long double>(tally.oneBits) * timing.bitSeconds[1]);
  report.rows.reserve(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    const RowMark& mark = marks[i];
    const int entry =
        list.firstEntry < 0 ? -1 : list.firstEntry + static_cast<int>(i / kRowsPerPattern);
    const uint64_t sample = PreviewSampleOfBit(timing, mark.bit, mark.oneBits);
    report.rows.push_back({entry, mark.pattern, mark.row, mark.bit, sample,
                           kWavHeaderSize + 2 * sample, mark.bit / 8});
  }
}

// Where a render stopped: the order list entry (numbered from firstNumber), the pattern and the
// row it was rendering.
std::string RenderPlace(const Playlist& list, const std::vector<RowMark>& marks, int firstNumber) {
  // Rows are marked as they start: with whole patterns marked, the next one may be refused.
  const size_t next = marks.size() / kRowsPerPattern;
  const bool refusedPattern = marks.size() % kRowsPerPattern == 0 && next < list.patterns.size() &&
                              (list.patterns[next] < 0 || list.patterns[next] >= kPatternCount);
  if (!refusedPattern && marks.empty()) return {};
  const size_t index = refusedPattern ? next : (marks.size() - 1) / kRowsPerPattern;
  std::string place;
  if (list.firstEntry >= 0)
    place = "Order list entry " +
            std::to_string(list.firstEntry + static_cast<int>(index) + firstNumber);
  if (refusedPattern)
    return place + " names pattern " + std::to_string(list.patterns[index]) +
           "; the patterns are 0.." + std::to_string(kPatternCount - 1) + ".";
  const RowMark& mark = marks.back();
  return (place.empty() ? "Pattern " : place + ", pattern ") + std::to_string(mark.pattern) +
         ", row " + std::to_string(mark.row) + ".";
}

// The first entry from which the rest of a song too long for the TAP fits, as the request
// numbers entries; nothing when none does. marks are the song's rows.
std::optional<int> FirstEntryThatFits(const RenderRequest& request, const Playlist& list,
                                      const std::vector<RowMark>& marks, uint64_t bits) {
  if (list.firstEntry < 0) return std::nullopt;
  for (size_t row = kRowsPerPattern; row < marks.size(); row += kRowsPerPattern)
    if (bits - marks[row].bit <= kPlayerMaxBits)
      return list.firstEntry + static_cast<int>(row / kRowsPerPattern) + request.firstEntryNumber;
  return std::nullopt;
}

std::string Making(const char* image, const std::filesystem::path& file) {
  return std::string("Making the ") + image + " " + FileAndFolder(file) + ".";
}

// The tape images of a playlist's bits, each made in memory before any is written, so that a
// song the TAP cannot hold leaves every file as it was. marks are the rows of the bits.
void WriteTapeImages(const RenderRequest& request, const Playlist& list,
                     const std::vector<RowMark>& marks, const PackedBits& bits,
                     RenderReport& report) {
  std::vector<uint8_t> tzx, tap;
  if (request.tzx)
    InContext(Making("TZX image", *request.tzx),
              [&] { tzx = TzxImage(bits, request.timing, request.title); });
  // The tape WAV is the TAP's signal, with the TAP's limit: a message names the file asked for.
  if (request.tap || request.tapeWav) {
    try {
      tap = TapImage(bits, request.timing, request.title);
    } catch (Error& error) {
      error.AddContext(request.tap ? Making("TAP image", *request.tap)
                                   : Making("tape WAV", *request.tapeWav));
      if (const auto entry = FirstEntryThatFits(request, list, marks, bits.count))
        error.AddHint("From order list entry " + std::to_string(*entry) + " on, it fits.");
      throw;
    }
  }
  auto writing = [](const char* output, const std::filesystem::path& file) {
    return std::string("Writing the ") + output + " " + FileAndFolder(file) + ".";
  };
  if (request.tzx) {
    InContext(writing("TZX image", *request.tzx), [&] { WriteImageFile(*request.tzx, tzx); });
    report.tzx = request.tzx;
    report.tzxBytes = tzx.size();
  }
  if (request.tap) {
    InContext(writing("TAP image", *request.tap), [&] { WriteImageFile(*request.tap, tap); });
    report.tap = request.tap;
    report.tapBytes = tap.size();
  }
  if (request.tapeWav) {
    InContext(writing("tape WAV", *request.tapeWav), [&] { WriteTapeWav(*request.tapeWav, tap); });
    report.tapeWav = request.tapeWav;
    report.tapeWavBytes = std::filesystem::file_size(*request.tapeWav);
  }
  report.tapeSeconds = static_cast<double>(TapeTStates(request.timing, bits.count, bits.oneBits)) /
                       static_cast<double>(kTStatesPerSecond);
}

// The tape images, then the preview, then the binary, of one playlist, each rendered from the
// channels as they stood before the request. The report's bits and rows follow the preview
// when there is one, else the binary, else the tape; a preview with silent channels has bits
// of its own, so the binary counts its bytes and its rows' bytes itself.
void RenderPlaylist(TrackerState& state, const RenderRequest& request, const Playlist& list,
                    std::vector<RowMark>& marks, RenderReport& report) {
  const ChannelSet before = state.channels;
  const TimingProfile& timing = request.timing;
  // The report's tally, and the others' when the report follows another pass.
  RenderTally tally{0, 0, &marks};
  std::vector<RowMark> tapeMarks;
  RenderTally tapeTally{0, 0, &tapeMarks};
  std::vector<RowMark> binaryMarks;
  RenderTally binaryTally{0, 0, &binaryMarks};
  bool rendered = false;
  auto startPass = [&](RenderTally& counts) -> RenderTally& {
    if (std::exchange(rendered, true)) state.channels = before;
    if (&counts != &tally) counts.rows->reserve(marks.capacity());
    return counts;
  };
  auto pass = [&](const char* output, const std::filesystem::path& file, const RenderTally& counts,
                  auto render) {
    try {
      render();
    } catch (Error& error) {
      error.AddContext(RenderPlace(list, *counts.rows, request.firstEntryNumber));
      error.AddContext(std::string("Writing the ") + output + " " + FileAndFolder(file) + ".");
      throw;
    }
  };
  if (request.WantsTape()) {
    RenderTally& counts = startPass(request.preview || request.binary ? tapeTally : tally);
    // The render is named after the first tape file; they all take the same bits.
    const std::filesystem::path& named = request.tzx   ? *request.tzx
                                         : request.tap ? *request.tap
                                                       : *request.tapeWav;
    PackedBits bits;
    pass("tape image", named, counts, [&] {
      BitCollector collector;
      RenderPatterns(state, collector, list.patterns, &counts, timing);
      bits = collector.Take();
    });
    WriteTapeImages(request, list, *counts.rows, bits, report);
  }
  if (request.preview) {
    startPass(tally);
    pass("preview", *request.preview, tally, [&] {
      WavPreviewWriter wav(*request.preview, timing);
      RenderPatterns(state, wav, list.patterns, &tally, timing, request.previewAudible);
    });
    const uint64_t samples = PreviewSampleOfBit(timing, tally.bits, tally.oneBits);
    report.preview = request.preview;
    report.previewBytes = kWavHeaderSize + 2 * samples;
    report.previewSeconds = static_cast<double>(samples) / kSampleRate;
  }
  if (request.binary) {
    RenderTally& counts = startPass(request.preview ? binaryTally : tally);
    pass("binary", *request.binary, counts, [&] {
      TapeBinaryWriter tape(*request.binary);
      RenderPatterns(state, tape, list.patterns, &counts, timing);
    });
    report.binary = request.binary;
    // Whole bytes only reach the file.
    report.binaryBytes = (counts.bits + TapeBinaryWriter::kTailZeroBits) / 8;
  }
  FillReport(report, list, marks, tally, timing);
  for (size_t i = 0; i < binaryMarks.size(); ++i)
    report.rows[i].binaryByte = binaryMarks[i].bit / 8;
}

}  // namespace

RenderReport Render(TrackerState& state, const RenderRequest& request) {
  RenderReport report;
  const std::optional<Playlist> list = PlaylistOf(state, request);
  if (!list) return report;
  // Grown row by row, the marks moved to fresh pages on every render, a fifth of the binary's time.
  std::vector<RowMark> marks;
  marks.reserve(list->patterns.size() * kRowsPerPattern);
  RenderPlaylist(state, request, *list, marks, report);
  return report;
}

RenderReport RenderBits(TrackerState& state, const RenderRequest& request, PackedBits& bits) {
  RenderReport report;
  const std::optional<Playlist> list = PlaylistOf(state, request);
  if (!list) return report;
  std::vector<RowMark> marks;
  marks.reserve(list->patterns.size() * kRowsPerPattern);
  RenderTally tally{0, 0, &marks};
  try {
    BitCollector collector;
    RenderPatterns(state, collector, list->patterns, &tally, request.timing,
                   request.previewAudible);
    bits = collector.Take();
  } catch (Error& error) {
    error.AddContext(RenderPlace(*list, marks, request.firstEntryNumber));
    throw;
  }
  FillReport(report, *list, marks, tally, request.timing);
  const uint64_t samples = PreviewSampleOfBit(request.timing, tally.bits, tally.oneBits);
  report.previewSeconds = static_cast<double>(samples) / kSampleRate;
  return report;
}

RenderReport PlayPattern(TrackerState& state, int pattern, const std::filesystem::path& preview,
                         ChannelMask audible, const TimingProfile& timing) {
  return Render(
      state, RenderRequest::OnePattern(pattern).Preview(preview).Audible(audible).Timing(timing));
}

RenderReport PlaySong(TrackerState& state, int start, const std::filesystem::path& preview,
                      ChannelMask audible, const TimingProfile& timing) {
  return Render(state,
                RenderRequest::OrderList(start).Preview(preview).Audible(audible).Timing(timing));
}

RenderReport MakeBinary(TrackerState& state, int start, const std::filesystem::path& binary,
                        const TimingProfile& timing) {
  return Render(state, RenderRequest::OrderList(start).Binary(binary).Timing(timing));
}

RenderReport AuditionSample(TrackerState& state, int sample, const std::filesystem::path& preview,
                            const TimingProfile& timing) {
  if (sample < 0 || sample >= kSampleCount) throw RangeError();
  PatternStore& cells = state.song.patterns;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    cells.Cell(kAuditionPattern, 0, row) = static_cast<uint8_t>(sample);
    for (int block = 1; block < kChannelCount; ++block)
      cells.Cell(kAuditionPattern, block, row) = 0;
  }
  return PlayPattern(state, kAuditionPattern, preview, kAllChannels, timing);
}

}  // namespace tonvar
