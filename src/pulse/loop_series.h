// SPDX-License-Identifier: GPL-3.0-or-later
// The exact Fourier series of a bit loop played forever with the preview's pulses: the model
// the analysis database is built from, for loops of any length.
//
// One loop of N samples has harmonics at h * 44100 / N Hz; a harmonic's amplitude is that of
// its sinusoid, 2/N times the magnitude of the loop's discrete Fourier coefficient, in sample
// units.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonvar {

// Coefficients that cancel exactly come out as rounding residue near 1e-16, while the
// weakest true harmonic of a candidate lies above 1e-3: the residue is no line.
constexpr double kCancelledBound = 1e-9;

struct LoudRun {
  int first = 0;  // sample of the loop where the pulse's loud stretch starts
  int length = 0;
};

struct PulseLoop {
  std::vector<LoudRun> loudRuns;  // in sample order
  int samples = 0;
};

// '0' plays a 0 bit, any other character a 1 bit (the audition's reading); callers with
// another reading pass a text of '0' and '1'.
PulseLoop PulsesOf(std::string_view bits);

// h * 44100 / loopSamples rounded to whole Hz, halves to even, in exact integers.
int64_t RoundedHarmonicHz(int64_t h, int64_t loopSamples);

// The sinusoid's amplitude of a Fourier coefficient (re, im) of a loop of loopSamples.
double HarmonicAmplitude(long double re, long double im, int loopSamples);

struct LoopHarmonic {
  int number = 0;  // h: h times the loop's repetition rate
  double amp = 0;
};

// Harmonics 1, 2, ... of the looped bits (read as PulsesOf reads them) whose rounded
// frequency is at most bandTopHz, in order, cancelled ones included. Each coefficient is
// summed in closed form pulse by pulse, never sample by sample, so a loop of thousands of bits
// takes well under a millisecond.
std::vector<LoopHarmonic> LoopHarmonicsInBand(std::string_view bits, int bandTopHz);

}  // namespace tonvar
