#include "tracker/engine/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pulse/bit_clock.h"
#include "tracker/sinks/tape_binary_sink.h"
#include "tracker/sinks/wav_preview_sink.h"

namespace tonvar {

double RowDuration(int tempo) {
  long double rows = (static_cast<long double>(tempo) / 100.0L * 4.0L + 1.0L) / 64.0L;
  return static_cast<double>(rows);
}

namespace {

// Bits mixed per stretch of a row without a look at the loops; a row takes one to three.
constexpr uint32_t kStretch = 64;

// A sample's characters as bits (1 for '1', else 0), then one stretch more: its loop repeated,
// so that a stretch read from any position in the text is one contiguous read. After a loop
// outside the text, which fails where it is reached, the stretch is zeros that are read but
// never mixed.
std::vector<uint8_t> LoopedBits(const SmpRec& sample) {
  const std::string& text = sample.Data;
  const size_t size = text.size();
  std::vector<uint8_t> bits(size + kStretch);
  for (size_t i = 0; i < size; ++i) bits[i] = text[i] == '1';
  if (static_cast<uint32_t>(sample.Loop) >= size) return bits;
  const size_t period = size - static_cast<size_t>(sample.Loop);
  for (size_t i = size; i < bits.size(); ++i) bits[i] = bits[i - period];
  return bits;
}

// The looped bits of the samples one pattern plays, made when a channel first needs them.
// A silent channel reads zeros at the positions of its sample.
class SampleBits {
 public:
  SampleBits(const SampleBank& bank, ChannelMask audible) : bank_(bank), audible_(audible) {}

  const uint8_t* For(int channel, int sample) {
    if (!((audible_ >> channel) & 1)) return Zeros();
    std::vector<uint8_t>& bits = looped_[sample];
    if (bits.empty()) bits = LoopedBits(bank_.samples[sample]);
    return bits.data();
  }

 private:
  // As long as the longest sample with a stretch after it.
  const uint8_t* Zeros() {
    if (zeros_.empty()) {
      size_t longest = 0;
      for (const SmpRec& sample : bank_.samples) longest = std::max(longest, sample.Data.size());
      zeros_.assign(longest + kStretch, 0);
    }
    return zeros_.data();
  }

  const SampleBank& bank_;
  ChannelMask audible_;
  std::array<std::vector<uint8_t>, kSampleCount> looped_;
  std::vector<uint8_t> zeros_;
};

// A channel's sample resolved for the length of one row. It mixes exactly as MixBit does.
struct LiveChannel {
  const uint8_t* bits;
  uint32_t size;
  int32_t loop;
  int32_t position;

  // How many bits the channel gives from its position before a read fails, up to a stretch.
  // A negative position or loop wraps to a huge unsigned one: one test covers both ends.
  uint32_t Readable() const {
    const uint32_t at = static_cast<uint32_t>(position);
    if (at >= size) return 0;
    return static_cast<uint32_t>(loop) < size ? kStretch : std::min(kStretch, size - at);
  }
  // Moves on by n bits, n at most Readable(): as n single steps that each wrap to the loop.
  void Advance(uint32_t n) {
    const uint32_t at = static_cast<uint32_t>(position) + n;
    if (at < size)
      position = static_cast<int32_t>(at);
    else if (static_cast<uint32_t>(loop) >= size)
      position = loop;  // read no further: the next bit fails
    else
      position = loop + static_cast<int32_t>((at - static_cast<uint32_t>(loop)) %
                                             (size - static_cast<uint32_t>(loop)));
  }
};

// Every row emits at least one bit, so a sample number above 47 fails at the row's start
// exactly where MixBit would fail on its first bit.
void Resolve(const ChannelSet& channels, const SampleBank& bank, SampleBits& bits,
             LiveChannel (&live)[kChannelCount]) {
  for (int c = 0; c < kChannelCount; ++c) {
    const ChannelState& state = channels[c];
    if (state.sample >= kSampleCount) throw RangeError();
    const SmpRec& sample = bank.samples[state.sample];
    live[c] = {bits.For(c, state.sample), static_cast<uint32_t>(sample.Data.size()), sample.Loop,
               state.position};
  }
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

// A sink of a known kind, through a writer that keeps its state in registers. The bits are
// timed here, by the same steps the sink's own calls take.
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

struct BitCounts {
  uint64_t bits;
  uint64_t oneBits;
};

// A whole stretch of all four channels' bits, mixed eight at a time; the looped bits hold a
// stretch after any position in the text. Only the readable ones are used. One array instead
// of four frees the registers the emitting loop needs.
std::array<uint8_t, kStretch> MixStretch(const LiveChannel (&live)[kChannelCount]) {
  std::array<uint8_t, kStretch> mixed;
  for (uint32_t i = 0; i < kStretch; i += 8) {
    uint64_t eight = 0;
    for (const LiveChannel& channel : live) {
      uint64_t bits;
      std::memcpy(&bits, channel.bits + channel.position + i, 8);
      eight ^= bits;
    }
    std::memcpy(mixed.data() + i, &eight, 8);
  }
  return mixed;
}

// Mixes and emits at most n bits, all readable on every channel, until the row ends. `mixed`
// counts them, the bit an output fails on included.
template <class Output>
void EmitStretch(const LiveChannel (&live)[kChannelCount], uint32_t n, Output& output,
                 double rowEnd, uint64_t& oneBits, uint32_t& mixed) {
  const std::array<uint8_t, kStretch> bits = MixStretch(live);
  do {
    const bool bit = bits[mixed];
    ++mixed;
    oneBits += bit;
    output.Emit(bit);
  } while (mixed < n && output.Seconds() < rowEnd);
}

// Emits one row, a stretch at a time, and moves the channels on by what was mixed, also when
// the output fails.
template <class Output>
void EmitRow(LiveChannel (&live)[kChannelCount], Output& output, double rowEnd, BitCounts& counts) {
  auto moveOn = [&](uint32_t mixed) {
    for (LiveChannel& channel : live) channel.Advance(mixed);
    counts.bits += mixed;
  };
  while (output.Seconds() < rowEnd) {
    uint32_t n = kStretch;
    for (const LiveChannel& channel : live) n = std::min(n, channel.Readable());
    if (n == 0) throw RangeError();
    uint32_t mixed = 0;
    try {
      EmitStretch(live, n, output, rowEnd, counts.oneBits, mixed);
    } catch (...) {
      moveOn(mixed);
      throw;
    }
    moveOn(mixed);
  }
}

// Instantiated per output so that the per-bit calls inline. The output is made here, so that
// its clock and write position can stay in registers. Each pattern's clock starts from 0.
template <class Output, class Sink>
void RenderRows(Sink& sink, const SongData& song, const SampleBank& bank, ChannelSet& channels,
                int pattern, RenderTally& tally, ChannelMask audible) {
  Output output(sink);
  const double rowDuration = RowDuration(song.tempo);
  SampleBits bits(bank, audible);
  LiveChannel live[kChannelCount];
  BitCounts counts{tally.bits, tally.oneBits};
  for (int row = 0; row < kRowsPerPattern; ++row) {
    if (tally.rows) tally.rows->push_back({pattern, row, counts.bits, counts.oneBits});
    for (int channel = 0; channel < kChannelCount; ++channel)
      SetChannel(channels, channel, song.patterns.Cell(pattern, channel, row));
    Resolve(channels, bank, bits, live);
    auto store = [&] {
      StorePositions(channels, live);
      tally.bits = counts.bits, tally.oneBits = counts.oneBits;
    };
    try {
      EmitRow(live, output, RowEndBound(row, rowDuration), counts);
    } catch (...) {
      // The channels keep where they stood, as after the mixing of every bit so far.
      store();
      throw;
    }
    store();
  }
}

}  // namespace

void RenderPattern(const SongData& song, const SampleBank& bank, ChannelSet& channels,
                   BitSink& sink, int pattern, RenderTally* tally, ChannelMask audible) {
  if (pattern < 0 || pattern >= kPatternCount) throw RangeError();
  RenderTally scratch;
  RenderTally& counts = tally ? *tally : scratch;
  if (auto* wav = dynamic_cast<WavPreviewSink*>(&sink))
    RenderRows<DirectWrites<WavPreviewSink::PulseWriter>>(*wav, song, bank, channels, pattern,
                                                          counts, audible);
  else if (auto* tape = dynamic_cast<TapeBinarySink*>(&sink))
    RenderRows<DirectWrites<TapeBinarySink::BitWriter>>(*tape, song, bank, channels, pattern,
                                                        counts, audible);
  else
    RenderRows<SinkCalls>(sink, song, bank, channels, pattern, counts, audible);
}

}  // namespace tonvar
