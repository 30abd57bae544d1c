// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse/loop_pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "pulse/loop_series.h"
#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

constexpr double kStandardA4 = 440;
constexpr int kA4Key = 69;  // keys counted in semitones, C-1 = 0, so middle C is 60

constexpr std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};

// Floor division, so that keys below C-1 land in octaves -2, -3, ...
int OctaveOf(int key) {
  return (key >= 0 ? key / 12 : (key - 11) / 12) - 1;
}

std::string MixerBits(std::string_view text) {
  std::string bits(text.size(), '0');
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '1') bits[i] = '1';
  return bits;
}

std::optional<StrongestHarmonic> StrongestOf(std::string_view period, double pitchHz) {
  std::optional<StrongestHarmonic> strongest;
  for (const LoopHarmonic& harmonic : LoopHarmonicsInBand(period, kPitchBandTopHz)) {
    if (harmonic.amp < kCancelledBound) continue;
    if (!strongest || harmonic.amp > strongest->amp)
      strongest = StrongestHarmonic{harmonic.number, harmonic.number * pitchHz, harmonic.amp};
  }
  return strongest;
}

// h * rate / periodUnits rounded to whole Hz, halves to even, in exact integers.
int64_t RoundedHz(int64_t h, int64_t rate, int64_t periodUnits) {
  const int64_t scaled = h * rate;
  int64_t hz = scaled / periodUnits;
  const int64_t twiceRest = 2 * (scaled % periodUnits);
  if (twiceRest > periodUnits || (twiceRest == periodUnits && hz % 2 != 0)) ++hz;
  return hz;
}

// e^(-2 pi i m / n), the angle reduced in integers first.
std::complex<double> Turn(int64_t m, int64_t n) {
  const double angle = -2 * std::numbers::pi * static_cast<double>(m % n) / static_cast<double>(n);
  return {std::cos(angle), std::sin(angle)};
}

// Complex values of kLanes harmonics side by side, in loops that vectorise.
constexpr int kLanes = 8;
struct Lanes {
  double re[kLanes] = {};
  double im[kLanes] = {};

  void Add(const Lanes& other) {
    for (int k = 0; k < kLanes; ++k) re[k] += other.re[k], im[k] += other.im[k];
  }
  void Multiply(const Lanes& other) {
    for (int k = 0; k < kLanes; ++k) {
      const double turned = re[k] * other.re[k] - im[k] * other.im[k];
      im[k] = re[k] * other.im[k] + im[k] * other.re[k];
      re[k] = turned;
    }
  }
};

// Bits are taken this many at a time: a chunk's phase is gathered by its shape, and the shapes'
// sums are spread over their bits once a harmonic.
constexpr int kChunkBits = 4;
constexpr int kShapes = 1 << kChunkBits;

// The harmonics of bits played at a machine's timing: each bit silent for its pulse and loud
// for another, a square wave in continuous time. A loud run from s to s + L contributes
// w^s (1 - w^L) / (i omega) to the coefficient, w = e^(-i omega), so harmonic h of a period of
// P T-states has the amplitude level / (pi h) |sum over bits of w^(start + L) (1 - w^L)|. The
// bits' phases are gathered by value first, two sums a harmonic. A phase turned chunk by chunk
// over a loop of 2047 bits drifts by some 1e-13, far below any difference that counts.
std::optional<StrongestHarmonic> StrongestAtTStates(std::string_view period,
                                                    const TimingProfile& timing,
                                                    int64_t periodTStates, double pitchHz) {
  int64_t count = 0;
  while (RoundedHz(count + 1, kTStatesPerSecond, periodTStates) <= kPitchBandTopHz) ++count;
  // The chunks' shapes, bit k of a shape the chunk's k-th bit; the bits after the last whole
  // chunk stay single.
  std::vector<uint8_t> shapes;
  const size_t whole = period.size() / kChunkBits * kChunkBits;
  for (size_t at = 0; at < whole; at += kChunkBits) {
    uint8_t shape = 0;
    for (int k = 0; k < kChunkBits; ++k)
      if (period[at + static_cast<size_t>(k)] == '1') shape |= static_cast<uint8_t>(1 << k);
    shapes.push_back(shape);
  }

  std::optional<StrongestHarmonic> strongest;
  for (int64_t first = 1; first <= count; first += kLanes) {
    Lanes step[2];  // w^(2 L) of a bit
    for (int b = 0; b < 2; ++b)
      for (int k = 0; k < kLanes; ++k) {
        const auto turn = Turn(2 * (first + k) * timing.pulseTStates[b], periodTStates);
        step[b].re[k] = turn.real(), step[b].im[k] = turn.imag();
      }
    Lanes shapeStep[kShapes];
    for (int shape = 0; shape < kShapes; ++shape) {
      std::fill(std::begin(shapeStep[shape].re), std::end(shapeStep[shape].re), 1.0);
      for (int k = 0; k < kChunkBits; ++k) shapeStep[shape].Multiply(step[(shape >> k) & 1]);
    }
    Lanes starts[kShapes], phase;
    std::fill(std::begin(phase.re), std::end(phase.re), 1.0);
    for (uint8_t shape : shapes) {
      starts[shape].Add(phase);
      phase.Multiply(shapeStep[shape]);
    }
    Lanes sums[2];
    for (size_t at = whole; at < period.size(); ++at) {
      const int b = period[at] == '1';
      sums[b].Add(phase);
      phase.Multiply(step[b]);
    }
    for (int shape = 0; shape < kShapes; ++shape)
      for (int k = 0; k < kChunkBits; ++k) {
        const int b = (shape >> k) & 1;
        sums[b].Add(starts[shape]);
        starts[shape].Multiply(step[b]);
      }

    for (int k = 0; k < kLanes && first + k <= count; ++k) {
      const int64_t h = first + k;
      std::complex<double> sum = 0;
      for (int b = 0; b < 2; ++b) {
        const std::complex<double> loud = Turn(h * timing.pulseTStates[b], periodTStates);
        sum += std::complex<double>(sums[b].re[k], sums[b].im[k]) * loud * (1.0 - loud);
      }
      const double amp = kPulseLevel * std::abs(sum) / (std::numbers::pi * static_cast<double>(h));
      if (amp < kCancelledBound) continue;
      if (!strongest || amp > strongest->amp)
        strongest = StrongestHarmonic{static_cast<int>(h), static_cast<double>(h) * pitchHz, amp};
    }
  }
  return strongest;
}

}  // namespace

int ShortestCyclicPeriod(std::string_view bits) {
  const size_t n = bits.size();
  if (n == 0) return 0;
  // Prefix function: border[i] is the longest proper border of bits[0..i].
  std::vector<size_t> border(n, 0);
  for (size_t i = 1; i < n; ++i) {
    size_t k = border[i - 1];
    while (k > 0 && bits[i] != bits[k]) k = border[k - 1];
    if (bits[i] == bits[k]) ++k;
    border[i] = k;
  }
  // The text's smallest period; it is a rotation period only when it divides the length.
  const size_t period = n - border[n - 1];
  return static_cast<int>(n % period == 0 ? period : n);
}

std::string KeyName(int key) {
  const int pitchClass = ((key % 12) + 12) % 12;
  return std::string(kNoteNames[static_cast<size_t>(pitchClass)]) + std::to_string(OctaveOf(key));
}

NearestNote NearestNoteOf(double hz) {
  const double semitones = 12 * std::log2(hz / kStandardA4);
  const int fromA4 = static_cast<int>(std::nearbyint(semitones));
  NearestNote note;
  note.name = KeyName(kA4Key + fromA4);
  note.cents = static_cast<int>(std::nearbyint(100 * (semitones - fromA4)));
  return note;
}

std::optional<LoopPitch> PitchOfLoop(std::string_view data, int32_t loop,
                                     const TimingProfile& timing) {
  if (loop < 0 || static_cast<size_t>(loop) >= data.size()) return std::nullopt;
  const std::string looped = MixerBits(data.substr(static_cast<size_t>(loop)));
  if (looped.find('0') == std::string::npos || looped.find('1') == std::string::npos)
    return std::nullopt;

  LoopPitch pitch;
  pitch.periodBits = ShortestCyclicPeriod(looped);
  const std::string_view period = std::string_view(looped).substr(0, pitch.periodBits);
  if (timing.fixedPreviewPulses) {
    pitch.periodSamples = PulsesOf(period).samples;
    pitch.hz = static_cast<double>(kSampleRate) / pitch.periodSamples;
    pitch.note = NearestNoteOf(pitch.hz);
    pitch.strongest = StrongestOf(period, pitch.hz);
    return pitch;
  }
  const auto ones = static_cast<uint64_t>(std::count(period.begin(), period.end(), '1'));
  const auto tStates = static_cast<int64_t>(TapeTStates(timing, period.size(), ones));
  pitch.periodSamples = static_cast<int>(SampleAtTState(static_cast<uint64_t>(tStates)));
  pitch.hz = static_cast<double>(kTStatesPerSecond) / static_cast<double>(tStates);
  pitch.note = NearestNoteOf(pitch.hz);
  pitch.strongest = StrongestAtTStates(period, timing, tStates, pitch.hz);
  return pitch;
}

}  // namespace tonvar
