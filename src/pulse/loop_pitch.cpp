#include "pulse/loop_pitch.h"

#include <array>
#include <cmath>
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

NearestNote NearestNoteOf(double hz) {
  const double semitones = 12 * std::log2(hz / kStandardA4);
  const int fromA4 = static_cast<int>(std::nearbyint(semitones));
  const int key = kA4Key + fromA4;
  const int pitchClass = ((key % 12) + 12) % 12;
  NearestNote note;
  note.name =
      std::string(kNoteNames[static_cast<size_t>(pitchClass)]) + std::to_string(OctaveOf(key));
  note.cents = static_cast<int>(std::nearbyint(100 * (semitones - fromA4)));
  return note;
}

std::optional<LoopPitch> PitchOfLoop(std::string_view data, int32_t loop) {
  if (loop < 0 || static_cast<size_t>(loop) >= data.size()) return std::nullopt;
  const std::string looped = MixerBits(data.substr(static_cast<size_t>(loop)));
  if (looped.find('0') == std::string::npos || looped.find('1') == std::string::npos)
    return std::nullopt;

  LoopPitch pitch;
  pitch.periodBits = ShortestCyclicPeriod(looped);
  const std::string_view period = std::string_view(looped).substr(0, pitch.periodBits);
  pitch.periodSamples = PulsesOf(period).samples;
  pitch.hz = static_cast<double>(kSampleRate) / pitch.periodSamples;
  pitch.note = NearestNoteOf(pitch.hz);
  pitch.strongest = StrongestOf(period, pitch.hz);
  return pitch;
}

}  // namespace tonvar
