#include "tracker/engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tracker/engine/bit_clock.h"
#include "tracker/sinks/tape_binary_sink.h"
#include "tracker/sinks/wav_preview_sink.h"

namespace tonvar {

double RowDuration(int tempo) {
  long double rows = (static_cast<long double>(tempo) / 100.0L * 4.0L + 1.0L) / 64.0L;
  return static_cast<double>(rows);
}

namespace {

// A channel's sample resolved for the length of one row, so that the per-bit work reads
// locals only. It mixes exactly as MixBit does.
struct LiveChannel {
  const char* data;
  uint32_t size;
  int32_t loop;
  int32_t position;
};

// Every row emits at least one bit, so a sample number above 47 fails at the row's start
// exactly where MixBit would fail on its first bit.
// A silent channel reads from zeros instead of its text, at the same positions.
void Resolve(const ChannelSet& channels, const SampleBank& bank, ChannelMask audible,
             const std::string& zeros, LiveChannel (&live)[kChannelCount]) {
  for (int c = 0; c < kChannelCount; ++c) {
    const ChannelState& state = channels[c];
    if (state.sample >= kSampleCount) throw RangeError();
    const SmpRec& sample = bank.samples[state.sample];
    const char* data = (audible >> c) & 1 ? sample.Data.data() : zeros.data();
    live[c] = {data, static_cast<uint32_t>(sample.Data.size()), sample.Loop, state.position};
  }
}

// As long as the longest sample, so that any silent channel can read from it.
std::string ZerosFor(const SampleBank& bank, ChannelMask audible) {
  if ((audible & kAllChannels) == kAllChannels) return {};
  size_t longest = 0;
  for (const SmpRec& sample : bank.samples) longest = std::max(longest, sample.Data.size());
  return std::string(longest, '0');
}

void StorePositions(ChannelSet& channels, const LiveChannel (&live)[kChannelCount]) {
  for (int c = 0; c < kChannelCount; ++c) channels[c].position = live[c].position;
}

// The smallest double not below the row's end, formed exactly in 80 bits: for a double clock,
// "end > clock" holds exactly when "clock < this" does, so the per-bit test stays in doubles.
double RowEndBound(int row, double rowDuration) {
  const long double end = static_cast<long double>(row + 1) * rowDuration;
  double bound = static_cast<double>(end);
  if (static_cast<long double>(bound) < end) bound = std::nextafter(bound, 2 * bound + 1);
  return bound;
}

// Any sink, through its own per-bit calls, which advance the clock.
class SinkCalls {
 public:
  explicit SinkCalls(BitSink& sink) : sink_(sink) {}
  double Seconds() const { return clock_; }
  void Emit(bool one) {
    if (one)
      sink_.EmitOne(clock_);
    else
      sink_.EmitZero(clock_);
  }

 private:
  BitSink& sink_;
  double clock_ = 0.0;
};

// A sink of a known kind, through a writer that keeps its state in registers. The bits are timed
// here, by the same steps the sink's own calls take.
template <class Writer>
class DirectWrites {
 public:
  template <class Sink>
  explicit DirectWrites(Sink& sink) : writer_(sink) {}
  double Seconds() const { return clock_.Seconds(); }
  void Emit(bool one) {
    writer_.Put(one);
    clock_.Advance(one);
  }

 private:
  Writer writer_;
  BitClock clock_;
};

// Instantiated per output so that the per-bit calls inline. The four channels are unrolled
// into locals so that their positions stay in registers.
template <class Output>
void RenderRows(const SongData& song, const SampleBank& bank, ChannelSet& channels, Output& output,
                int pattern, RenderTally& tally, ChannelMask audible) {
  const double rowDuration = RowDuration(song.tempo);
  const std::string zeros = ZerosFor(bank, audible);
  LiveChannel live[kChannelCount];
  uint64_t zeroBits = tally.bits - tally.oneBits, oneBits = tally.oneBits;
  for (int row = 0; row < kRowsPerPattern; ++row) {
    if (tally.rows) tally.rows->push_back({pattern, row, zeroBits + oneBits, oneBits});
    for (int channel = 0; channel < kChannelCount; ++channel)
      SetChannel(channels, channel, song.patterns.Cell(pattern, channel, row));
    Resolve(channels, bank, audible, zeros, live);
    LiveChannel a = live[0], b = live[1], c = live[2], d = live[3];
    auto store = [&] {
      live[0] = a, live[1] = b, live[2] = c, live[3] = d;
      StorePositions(channels, live);
      tally.bits = zeroBits + oneBits, tally.oneBits = oneBits;
    };
    // A negative position wraps to a huge unsigned one: one test covers both ends.
    auto readable = [](const LiveChannel& ch) {
      return static_cast<uint32_t>(ch.position) < ch.size;
    };
    auto advance = [](LiveChannel& ch) {
      if (static_cast<uint32_t>(++ch.position) >= ch.size) ch.position = ch.loop;
    };
    const double rowEnd = RowEndBound(row, rowDuration);
    try {
      while (output.Seconds() < rowEnd) {
        if (!(readable(a) && readable(b) && readable(c) && readable(d))) throw RangeError();
        const bool bit = (a.data[a.position] == '1') ^ (b.data[b.position] == '1') ^
                         (c.data[c.position] == '1') ^ (d.data[d.position] == '1');
        advance(a), advance(b), advance(c), advance(d);
        // Counted before the output takes the bit: a failing output still counts it.
        oneBits += bit;
        zeroBits += !bit;
        output.Emit(bit);
      }
    } catch (...) {
      // The channels keep where they stood, as after the mixing of every bit so far.
      store();
      throw;
    }
    store();
  }
}

// Each pattern's clock starts again from 0.
template <class Output, class Sink>
void RenderRowsTo(Sink& sink, const SongData& song, const SampleBank& bank, ChannelSet& channels,
                  int pattern, RenderTally& tally, ChannelMask audible) {
  Output output(sink);
  RenderRows(song, bank, channels, output, pattern, tally, audible);
}

}  // namespace

void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   BitSink& sink, int pattern, RenderTally* tally, ChannelMask audible) {
  if (pattern < 0 || pattern >= kPatternCount) throw RangeError();
  RenderTally scratch;
  RenderTally& counts = tally ? *tally : scratch;
  if (auto* wav = dynamic_cast<WavPreviewSink*>(&sink))
    RenderRowsTo<DirectWrites<WavPreviewSink::PulseWriter>>(*wav, song, bank, channels, pattern,
                                                            counts, audible);
  else if (auto* tape = dynamic_cast<TapeBinarySink*>(&sink))
    RenderRowsTo<DirectWrites<TapeBinarySink::BitWriter>>(*tape, song, bank, channels, pattern,
                                                          counts, audible);
  else
    RenderRowsTo<SinkCalls>(sink, song, bank, channels, pattern, counts, audible);
}

}  // namespace tonvar
