// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/notes/bank_notes.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/text_convert.h"
#include "pulse/loop_pitch.h"

namespace tonvar {

namespace {

// Places loop frequencies on the scale of keys and chooses among samples by their distance in
// cents. PitchedSamples measures the bank once, and its list feeds BankNotes, NearestSample and
// FitTuning, which all measure through KeyOfHz. BankNotes and FitTuning pass over samples outside
// the keys 0..127, while NearestSample considers every one. No state is kept between calls.
constexpr double kStandardA4 = 440;
constexpr int kA4Key = 69;
// Distances this close are equal: two samples of the same loop give the same frequency, but
// two equally far on either side of a key may differ in the last bits of the logarithm.
constexpr double kTieCents = 1e-6;

// From the nearest key, in cents.
double CentsFromNearestKey(double key) {
  return 100 * (key - std::nearbyint(key));
}

// The rounded key decides: -0.4 counts as key 0, while 127.6 rounds to 128 and is out.
bool InKeyRange(double key) {
  const double nearest = std::nearbyint(key);
  return nearest >= kLowestKey && nearest <= kHighestKey &&
         std::abs(CentsFromNearestKey(key)) <= kInTuneCents;
}

// Squaring makes one sample far off weigh more than several slightly off: fractional keys 60.1 and
// 64.7 give 10² + 30² = 1000.
double SquaredDistances(std::span<const PitchedSample> samples, int tuningCents) {
  double sum = 0;
  for (const PitchedSample& sample : samples) {
    const double key = KeyOfHz(sample.hz, tuningCents);
    if (!InKeyRange(key)) continue;
    const double cents = CentsFromNearestKey(key);
    sum += cents * cents;
  }
  return sum;
}

}  // namespace

// A higher tuning lowers the key of the same frequency: 440 Hz is 69 at 0 cents and 68.7 at +30.
// An octave adds 12, so 880 Hz is 81. hz must be above 0.
double KeyOfHz(double hz, double tuningCents) {
  return kA4Key + 12 * std::log2(hz / kStandardA4) - tuningCents / 100;
}

std::string TunedNote::Name() const {
  return KeyName(key);
}

TunedNote NoteOfHz(double hz, double tuningCents) {
  const double key = KeyOfHz(hz, tuningCents);
  return {static_cast<int>(std::nearbyint(key)), CentsFromNearestKey(key)};
}

std::vector<PitchedSample> PitchedSamples(const SampleBank& bank, const TimingProfile& timing) {
  std::vector<PitchedSample> pitched;
  // Starts at 1 to leave out the empty sample; the list comes out in ascending sample order.
  for (int index = 1; index < kSampleCount; ++index)
    if (const auto pitch = PitchOfLoop(bank[index].Data, bank[index].Loop, timing))
      pitched.push_back({index, pitch->hz});
  return pitched;
}

std::vector<BankNote> BankNotes(std::span<const PitchedSample> samples, double tuningCents) {
  std::vector<BankNote> notes;
  for (const PitchedSample& sample : samples) {
    const double key = KeyOfHz(sample.hz, tuningCents);
    if (!InKeyRange(key)) continue;
    const TunedNote note = NoteOfHz(sample.hz, tuningCents);
    notes.push_back({note.key, sample.sample, note.cents});
  }
  return notes;
}

std::optional<KeyRange> RangeOf(std::span<const BankNote> notes) {
  // minmax_element returns the end iterator for an empty span, which must not be dereferenced.
  if (notes.empty()) return std::nullopt;
  const auto [lowest, highest] =
      std::minmax_element(notes.begin(), notes.end(),
                          [](const BankNote& a, const BankNote& b) { return a.key < b.key; });
  return KeyRange{lowest->key, highest->key};
}

std::optional<SampleChoice> NearestSample(std::span<const PitchedSample> samples, int key,
                                          double tuningCents) {
  std::optional<SampleChoice> best;
  for (const PitchedSample& sample : samples) {
    // Positive when the sample sounds above the key: for key 60, samples at 59.8 and 60.3 give -20
    // and +30, and the first wins.
    const double cents = 100 * (KeyOfHz(sample.hz, tuningCents) - key);
    // A sample must be nearer by more than the tolerance to win here; anything closer is a tie,
    // settled by the lower number whatever the order of the list.
    const bool nearer = !best || std::abs(cents) < std::abs(best->cents) - kTieCents;
    const bool tiedLower = best && std::abs(std::abs(cents) - std::abs(best->cents)) <= kTieCents &&
                           sample.sample < best->sample;
    if (nearer || tiedLower) best = SampleChoice{sample.sample, cents};
  }
  return best;
}

int FitTuning(std::span<const PitchedSample> samples) {
  int best = 0;
  double bestSum = SquaredDistances(samples, 0);
  // Outward from zero, so that a tie keeps the offset nearest zero, the lower of two first.
  for (int distance = 1; distance <= 50; ++distance)
    for (int offset : {-distance, distance}) {
      // +50 is skipped because it lies a whole semitone from -50, which leaves the same distances
      // to the nearest keys.
      if (offset > 49) continue;
      const double sum = SquaredDistances(samples, offset);
      if (sum < bestSum - kTieCents) best = offset, bestSum = sum;
    }
  return best;
}

int ParseTuningCents(std::string_view text) {
  std::optional<int32_t> cents;
  try {
    cents = StrToInt(text);
  } catch (const ConvertError&) {
  }
  // A ConvertError leaves cents empty, so unreadable text and a number out of range get the same
  // message.
  if (!cents || *cents < kLowestTuningCents || *cents > kHighestTuningCents)
    throw Error(std::string("Tuning offset in cents must be a whole number from ")
                    .append(std::to_string(kLowestTuningCents))
                    .append(" to +")
                    .append(std::to_string(kHighestTuningCents))
                    .append(", not ")
                    .append(QuoteForMessage(text)));
  return *cents;
}

}  // namespace tonvar
