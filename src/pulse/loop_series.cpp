// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/loop_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

using Complex = std::complex<double>;

// Powers of a root of unity come from repeated multiplication, restarted from an exact value
// this often, so that their error stays within a few hundred ulps.
constexpr int kExactEvery = 64;
// Harmonics are summed this many at a time, lane by lane, in loops that vectorise.
constexpr int kBlock = 8;
// Bits are taken this many at a time: the loop visits each chunk once per harmonic, and the
// 32 chunk shapes are summed in closed form once per harmonic.
constexpr int kChunkBits = 5;
constexpr int kChunkShapes = 1 << kChunkBits;

// e^(-2 pi i m / n), the angle reduced in integers first.
Complex UnitRoot(int64_t m, int64_t n) {
  const double angle = -2 * std::numbers::pi * static_cast<double>(m % n) / static_cast<double>(n);
  return {std::cos(angle), std::sin(angle)};
}

// Complex values of the kBlock harmonics of a block.
struct Lanes {
  std::array<double, kBlock> re{};
  std::array<double, kBlock> im{};
};

// The powers root^h, h = 1, 2, ..., of root = e^(-2 pi i step / n), a block at a time.
class RootPowers {
 public:
  RootPowers(int64_t step, int64_t n) : step_(step), n_(n), root_(UnitRoot(step, n)) {}

  Lanes Next(int count) {
    Lanes lanes;
    for (int k = 0; k < count; ++k) {
      ++h_;
      power_ = h_ % kExactEvery == 1 ? UnitRoot(step_ * h_, n_) : power_ * root_;
      lanes.re[k] = power_.real();
      lanes.im[k] = power_.imag();
    }
    return lanes;
  }

 private:
  int64_t step_;
  int64_t n_;
  Complex root_;
  Complex power_ = 1;
  int64_t h_ = 0;
};

// add + factor * x, lane by lane.
Lanes MulAdd(const Lanes& add, const Lanes& factor, const Lanes& x) {
  Lanes out;
  for (int k = 0; k < kBlock; ++k) {
    out.re[k] = add.re[k] + factor.re[k] * x.re[k] - factor.im[k] * x.im[k];
    out.im[k] = add.im[k] + factor.re[k] * x.im[k] + factor.im[k] * x.re[k];
  }
  return out;
}

Lanes Sum(const Lanes& a, const Lanes& b) {
  Lanes out;
  for (int k = 0; k < kBlock; ++k) {
    out.re[k] = a.re[k] + b.re[k];
    out.im[k] = a.im[k] + b.im[k];
  }
  return out;
}

Lanes Product(const Lanes& a, const Lanes& b) {
  return MulAdd(Lanes{}, a, b);
}

// a * (1 - b) / (1 - c), lane by lane; c is never 1.
Lanes TimesRatioOfComplements(const Lanes& a, const Lanes& b, const Lanes& c) {
  Lanes out;
  for (int k = 0; k < kBlock; ++k) {
    const double bRe = 1 - b.re[k];
    const double cRe = 1 - c.re[k];
    const double norm = cRe * cRe + c.im[k] * c.im[k];
    // (1 - b) / (1 - c) = (1 - b) * conj(1 - c) / |1 - c|^2
    const double qRe = (bRe * cRe + b.im[k] * c.im[k]) / norm;
    const double qIm = (c.im[k] * bRe - b.im[k] * cRe) / norm;
    out.re[k] = a.re[k] * qRe - a.im[k] * qIm;
    out.im[k] = a.re[k] * qIm + a.im[k] * qRe;
  }
  return out;
}

// Two harmonics side by side, so that the chunk loop keeps a block's phases in registers.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));
constexpr int kPairs = kBlock / 2;

Pair LoadPair(const double* at) {
  Pair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}

void StorePair(double* at, Pair pair) {
  std::memcpy(at, &pair, sizeof pair);
}

// sum += phase, then phase *= step, for a block's phases held as pairs.
void AddAndTurn(Lanes& sum, std::array<Pair, kPairs>& re, std::array<Pair, kPairs>& im,
                const Lanes& step) {
  for (int p = 0; p < kPairs; ++p) {
    double* sumRe = sum.re.data() + 2 * p;
    double* sumIm = sum.im.data() + 2 * p;
    StorePair(sumRe, LoadPair(sumRe) + re[p]);
    StorePair(sumIm, LoadPair(sumIm) + im[p]);
    const Pair stepRe = LoadPair(step.re.data() + 2 * p);
    const Pair stepIm = LoadPair(step.im.data() + 2 * p);
    const Pair turned = re[p] * stepRe - im[p] * stepIm;
    im[p] = re[p] * stepIm + im[p] * stepRe;
    re[p] = turned;
  }
}

// The loop's bits as chunks: bit k of a chunk's shape is the chunk's k-th bit. The last
// length % kChunkBits bits are left as the tail.
struct Chunks {
  std::vector<uint8_t> shapes;
  std::vector<uint8_t> ones;
  std::string_view tail;
};

Chunks ChunksOf(std::string_view bits) {
  Chunks chunks;
  const size_t whole = bits.size() / kChunkBits * kChunkBits;
  for (size_t at = 0; at < whole; at += kChunkBits) {
    uint8_t shape = 0;
    uint8_t ones = 0;
    for (int k = 0; k < kChunkBits; ++k) {
      if (bits[at + static_cast<size_t>(k)] == '0') continue;
      shape |= static_cast<uint8_t>(1 << k);
      ++ones;
    }
    chunks.shapes.push_back(shape);
    chunks.ones.push_back(ones);
  }
  chunks.tail = bits.substr(whole);
  return chunks;
}

// Per harmonic, with w = e^(-2 pi i h / n) for a loop of n samples: pulse[b], the loud run
// of a pulse for bit b starting at sample 0, in closed form w^silent (1 - w^loud) / (1 - w);
// step[b], w^samples of that pulse; chunkStep[m], w^samples of a chunk holding m ones.
struct BlockFactors {
  std::array<Lanes, 2> pulse;
  std::array<Lanes, 2> step;
  std::array<Lanes, kChunkBits + 1> chunkStep;
};

// Hands out the factors of the harmonics block by block. Three powers are walked; the others
// are their products, a few ulps apart from exact.
class HarmonicFactors {
 public:
  explicit HarmonicFactors(int64_t n)
      : single_(1, n),
        zeroLoud_(kZeroPulse.loudSamples, n),
        zeroChunk_(kChunkBits * kZeroPulse.Samples(), n) {}

  BlockFactors Next(int count) {
    const Lanes single = single_.Next(count);
    const Lanes zeroLoud = zeroLoud_.Next(count);
    const Lanes oneLoud = Product(zeroLoud, zeroLoud);
    BlockFactors factors;
    const Lanes zeroSilent = Product(single, zeroLoud);
    factors.step[0] = Product(zeroSilent, zeroLoud);
    factors.step[1] = Product(factors.step[0], oneLoud);
    factors.pulse[0] = TimesRatioOfComplements(zeroSilent, zeroLoud, single);
    factors.pulse[1] = TimesRatioOfComplements(factors.step[0], oneLoud, single);
    factors.chunkStep[0] = zeroChunk_.Next(count);
    for (size_t ones = 1; ones <= kChunkBits; ++ones)
      factors.chunkStep[ones] = Product(factors.chunkStep[ones - 1], oneLoud);
    return factors;
  }

 private:
  // The pulse shapes these products rely on.
  static_assert(kZeroPulse.silentSamples == kZeroPulse.loudSamples + 1 &&
                kOnePulse.loudSamples == 2 * kZeroPulse.loudSamples &&
                kOnePulse.silentSamples == kZeroPulse.Samples() &&
                kOnePulse.Samples() == kZeroPulse.Samples() + kOnePulse.loudSamples);

  RootPowers single_;
  RootPowers zeroLoud_;
  RootPowers zeroChunk_;
};

// The pulses of bits from sample 0: pulse(b0) + step(b0) * (pulse(b1) + step(b1) * ...).
Lanes BitsSum(const BlockFactors& factors, std::string_view bits) {
  Lanes sum;
  for (auto bit = bits.rbegin(); bit != bits.rend(); ++bit) {
    const size_t b = *bit == '0' ? 0 : 1;
    sum = MulAdd(factors.pulse[b], factors.step[b], sum);
  }
  return sum;
}

// The sum over shapes of starts[shape] * BitsSum(shape), without building each shape's sum:
// the first bit b of a shape contributes pulse(b), and the rest is the same sum over the
// shorter shapes with starts step(b) * starts[shape]. Shapes of one length are folded into
// the next shorter in place.
Lanes SumOverShapes(const BlockFactors& factors, std::array<Lanes, kChunkShapes>& starts) {
  std::array<Lanes, 2> firstBit{};
  for (size_t shapes = kChunkShapes; shapes > 1; shapes /= 2) {
    for (size_t rest = 0; rest < shapes / 2; ++rest) {
      const Lanes& zero = starts[2 * rest];
      const Lanes& one = starts[2 * rest + 1];
      firstBit[0] = Sum(firstBit[0], zero);
      firstBit[1] = Sum(firstBit[1], one);
      starts[rest] = MulAdd(Product(factors.step[0], zero), factors.step[1], one);
    }
  }
  return MulAdd(Product(factors.pulse[0], firstBit[0]), factors.pulse[1], firstBit[1]);
}

// The Fourier coefficients of one block of harmonics. Every chunk adds its shape's pulses
// turned by the phase of its start; the phases of one shape are gathered first.
Lanes BlockCoefficients(const BlockFactors& factors, const Chunks& chunks) {
  std::array<Lanes, kChunkShapes> starts{};
  std::array<Pair, kPairs> re;
  std::array<Pair, kPairs> im;
  re.fill(Pair{1, 1});
  im.fill(Pair{0, 0});
  for (size_t c = 0; c < chunks.shapes.size(); ++c)
    AddAndTurn(starts[chunks.shapes[c]], re, im, factors.chunkStep[chunks.ones[c]]);
  Lanes phase;
  for (int p = 0; p < kPairs; ++p) {
    StorePair(phase.re.data() + 2 * p, re[p]);
    StorePair(phase.im.data() + 2 * p, im[p]);
  }
  return MulAdd(SumOverShapes(factors, starts), phase, BitsSum(factors, chunks.tail));
}

}  // namespace

PulseLoop PulsesOf(std::string_view bits) {
  PulseLoop loop;
  for (char bit : bits) {
    const PulseShape& shape = bit == '0' ? kZeroPulse : kOnePulse;
    loop.loudRuns.push_back({loop.samples + shape.silentSamples, shape.loudSamples});
    loop.samples += shape.Samples();
  }
  return loop;
}

int64_t RoundedHarmonicHz(int64_t h, int64_t loopSamples) {
  const int64_t scaled = h * kSampleRate;
  int64_t hz = scaled / loopSamples;
  const int64_t twiceRest = 2 * (scaled % loopSamples);
  if (twiceRest > loopSamples || (twiceRest == loopSamples && hz % 2 != 0)) ++hz;
  return hz;
}

double HarmonicAmplitude(long double re, long double im, int loopSamples) {
  return static_cast<double>(2.0L * kPulseLevel * std::sqrt(re * re + im * im) / loopSamples);
}

std::vector<LoopHarmonic> LoopHarmonicsInBand(std::string_view bits, int bandTopHz) {
  const int n = PulsesOf(bits).samples;
  int count = 0;
  while (n > 0 && RoundedHarmonicHz(count + 1, n) <= bandTopHz) ++count;
  std::vector<LoopHarmonic> harmonics;
  if (count == 0) return harmonics;
  harmonics.reserve(static_cast<size_t>(count));
  HarmonicFactors factors(n);
  const Chunks chunks = ChunksOf(bits);
  for (int first = 0; first < count; first += kBlock) {
    const int inBlock = std::min(kBlock, count - first);
    const Lanes sums = BlockCoefficients(factors.Next(inBlock), chunks);
    for (int k = 0; k < inBlock; ++k)
      harmonics.push_back({first + k + 1, HarmonicAmplitude(sums.re[k], sums.im[k], n)});
  }
  return harmonics;
}

}  // namespace tonvar
