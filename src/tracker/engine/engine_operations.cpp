#include "tracker/engine/engine_operations.h"

#include <span>
#include <vector>

#include "pulse/pulse_format.h"
#include "pulse/wav_preview_writer.h"

namespace tonvar {

namespace {

// Resets the channels, renders the patterns in order and closes the writer. Channel samples and
// positions carry over from pattern to pattern. On an error the writer is dropped unclosed,
// which keeps what it wrote.
template <class Writer>
void RenderPatterns(TrackerState& state, Writer& writer, std::span<const int> patterns,
                    RenderTally* tally, ChannelMask audible = kAllChannels) {
  ResetChannels(state.channels);
  for (int pattern : patterns)
    RenderPattern(state.song, state.bank, state.channels, writer, pattern, tally, audible);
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

constexpr uint64_t kZeroSamples = kZeroPulse.Samples();
constexpr uint64_t kExtraOneSamples = kOnePulse.Samples() - kZeroPulse.Samples();

uint64_t PreviewSamples(uint64_t bits, uint64_t oneBits) {
  return bits * kZeroSamples + oneBits * kExtraOneSamples;
}

void FillReport(RenderReport& report, const Playlist& list, const std::vector<RowMark>& marks,
                const RenderTally& tally) {
  report.bits = tally.bits;
  report.oneBits = tally.oneBits;
  const uint64_t zeroBits = tally.bits - tally.oneBits;
  report.seconds =
      static_cast<double>(zeroBits * kZeroBitTicks + tally.oneBits * kOneBitTicks) / kSampleRate;
  report.rows.reserve(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    const RowMark& mark = marks[i];
    const int entry =
        list.firstEntry < 0 ? -1 : list.firstEntry + static_cast<int>(i / kRowsPerPattern);
    const uint64_t sample = PreviewSamples(mark.bit, mark.oneBits);
    report.rows.push_back({entry, mark.pattern, mark.row, mark.bit, sample,
                           kWavHeaderSize + 2 * sample, mark.bit / 8});
  }
}

// Where a render stopped: the order list entry, the pattern and the row it was rendering.
std::string RenderPlace(const Playlist& list, const std::vector<RowMark>& marks) {
  // Rows are marked as they start: with whole patterns marked, the next one may be refused.
  const size_t next = marks.size() / kRowsPerPattern;
  const bool refusedPattern = marks.size() % kRowsPerPattern == 0 && next < list.patterns.size() &&
                              (list.patterns[next] < 0 || list.patterns[next] >= kPatternCount);
  if (!refusedPattern && marks.empty()) return {};
  const size_t index = refusedPattern ? next : (marks.size() - 1) / kRowsPerPattern;
  std::string place;
  if (list.firstEntry >= 0)
    place = "Order list entry " + std::to_string(list.firstEntry + static_cast<int>(index) + 1);
  if (refusedPattern)
    return place + " names pattern " + std::to_string(list.patterns[index]) +
           "; the patterns are 0.." + std::to_string(kPatternCount - 1) + ".";
  const RowMark& mark = marks.back();
  return (place.empty() ? "Pattern " : place + ", pattern ") + std::to_string(mark.pattern) +
         ", row " + std::to_string(mark.row) + ".";
}

// The preview, then the binary, of one playlist. The report's bits and rows follow the preview
// when there is one; a preview with silent channels has bits of its own, so the binary counts
// its bytes and its rows' bytes itself.
void RenderPlaylist(TrackerState& state, const RenderRequest& request, const Playlist& list,
                    std::vector<RowMark>& marks, RenderReport& report) {
  const ChannelSet before = state.channels;
  RenderTally tally{0, 0, &marks};
  std::vector<RowMark> binaryMarks;
  RenderTally binaryTally{0, 0, &binaryMarks};
  auto pass = [&](const char* output, const std::filesystem::path& file, const RenderTally& counts,
                  auto render) {
    try {
      render();
    } catch (Error& error) {
      error.AddContext(RenderPlace(list, *counts.rows));
      error.AddContext(std::string("Writing the ") + output + " " + FileAndFolder(file) + ".");
      throw;
    }
  };
  if (request.preview) {
    pass("preview", *request.preview, tally, [&] {
      WavPreviewWriter wav(*request.preview);
      RenderPatterns(state, wav, list.patterns, &tally, request.previewAudible);
    });
    const uint64_t samples = PreviewSamples(tally.bits, tally.oneBits);
    report.preview = request.preview;
    report.previewBytes = kWavHeaderSize + 2 * samples;
    report.previewSeconds = static_cast<double>(samples) / kSampleRate;
  }
  if (request.binary) {
    if (request.preview) {
      state.channels = before;
      binaryMarks.reserve(marks.capacity());
    }
    RenderTally& counts = request.preview ? binaryTally : tally;
    pass("binary", *request.binary, counts, [&] {
      TapeBinaryWriter tape(*request.binary);
      RenderPatterns(state, tape, list.patterns, &counts);
    });
    report.binary = request.binary;
    // Whole bytes only reach the file.
    report.binaryBytes = (counts.bits + TapeBinaryWriter::kTailZeroBits) / 8;
  }
  FillReport(report, list, marks, tally);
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

RenderReport PlayPattern(TrackerState& state, int pattern, const std::filesystem::path& preview,
                         ChannelMask audible) {
  return Render(state, RenderRequest::OnePattern(pattern).Preview(preview).Audible(audible));
}

RenderReport PlaySong(TrackerState& state, int start, const std::filesystem::path& preview,
                      ChannelMask audible) {
  return Render(state, RenderRequest::OrderList(start).Preview(preview).Audible(audible));
}

RenderReport MakeBinary(TrackerState& state, int start, const std::filesystem::path& binary) {
  return Render(state, RenderRequest::OrderList(start).Binary(binary));
}

RenderReport AuditionSample(TrackerState& state, int sample, const std::filesystem::path& preview) {
  if (sample < 0 || sample >= kSampleCount) throw RangeError();
  PatternStore& cells = state.song.patterns;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    cells.Cell(kAuditionPattern, 0, row) = static_cast<uint8_t>(sample);
    for (int block = 1; block < kChannelCount; ++block)
      cells.Cell(kAuditionPattern, block, row) = 0;
  }
  return PlayPattern(state, kAuditionPattern, preview);
}

}  // namespace tonvar
