// SPDX-License-Identifier: GPL-3.0-or-later
#include "bank/bank_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "notefinder/analysis/analysis_generator.h"
#include "pulse/loop_series.h"
#include "pulse/pulse_format.h"

namespace tonvar {

namespace {

// Fixes the layout that PlanTunedBank relies on: sample 0 is the rest and the tuned notes follow
// it directly, so note index 0 becomes sample 1.
constexpr int kTunedNotes = NoteCount;  // samples 1..24

NoteTicks AllNotes() {
  NoteTicks ticks;
  ticks.fill(true);
  return ticks;
}

// The finder's search with every note ticked.
std::vector<int> BasesWithAllNotes(const AnalysisDatabase& db, const FinderSettings& settings) {
  std::vector<int> bases;
  ForEachListedBase(db, settings, AllNotes(), [&](int base) { bases.push_back(base); });
  return bases;
}

// Both errors are positive when the loop sounds sharp of x. With harmonic 2 and an exact match,
// matchCents is 0 while fundamentalCents is -1200, because the loop's fundamental lies an octave
// below the note.
PlannedSample ToneFor(const std::string& bits, int harmonic, double x) {
  PlannedSample tone;
  tone.bits = bits;
  tone.isTone = true;
  tone.noteHz = x;
  tone.harmonic = harmonic;
  tone.fundamentalCents = Cents(FundamentalHz(bits), x);
  tone.matchCents = Cents(harmonic * FundamentalHz(bits), x);
  return tone;
}

// Orders candidate tones: fundamental first, then the smallest error, the shortest loop.
auto ToneKey(const PlannedSample& tone) {
  // Tuples compare from left to right and false sorts before true, so any fundamental match beats
  // any harmonic one, however far out of tune it is.
  return std::make_tuple(tone.harmonic != 1, std::abs(tone.matchCents), tone.bits.size());
}

// The best matching loop for note frequency x, or nothing when no entry matches.
std::optional<PlannedSample> BestTone(const AnalysisDatabase& db, const FinderSettings& settings,
                                      double x) {
  std::optional<PlannedSample> best;
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const std::optional<PeakRec> peak = MatchingPeak(db, settings, entry, x);
    if (!peak) continue;
    const std::string& bits = db.Analysis(entry).Bits;
    // The peak's frequency is only an estimate of a multiple of the fundamental, so the ratio is
    // rounded: a peak at 201.3 Hz over a fundamental of 100 Hz gives harmonic 2. The pitch error
    // is then computed from the exact multiple, not from the peak.
    const int harmonic = static_cast<int>(std::lround(peak->Freq / FundamentalHz(bits)));
    // A peak below half the fundamental would round to harmonic 0, and ToneFor would then take the
    // logarithm of zero, hence the lower limit of 1.
    PlannedSample tone = ToneFor(bits, std::max(harmonic, 1), x);
    // The strict comparison keeps the earlier entry when two are equal in every part of the key.
    if (!best || ToneKey(tone) < ToneKey(*best)) best = tone;
  }
  return best;
}

// One candidate base with the loop chosen for each of its notes, in rising pitch. Key() ranks
// candidates and the smallest wins, so the order of the tuple's parts is the order of priorities.
struct TunedOctaves {
  int base = 0;
  std::vector<PlannedSample> tones;
  auto Key() const {
    int repeated = 0, offOctave = 0, notFundamental = 0;
    double worst = 0;
    for (size_t i = 0; i < tones.size(); ++i) {
      const PlannedSample& t = tones[i];
      // Only neighbouring notes are compared: two semitones in a row on the same loop would sound
      // as one pitch.
      repeated += i > 0 && t.bits == tones[i - 1].bits;
      // A power of two has a single bit set, so h & (h - 1) is zero for harmonics 1, 2, 4 and 8,
      // which are octaves of the fundamental. Harmonic 3 gives 3 & 2 = 2 and is counted.
      offOctave += (t.harmonic & (t.harmonic - 1)) != 0;
      notFundamental += t.harmonic != 1;
      worst = std::max(worst, std::abs(t.matchCents));
    }
    // A note that both repeats its neighbour and is off the octave counts twice in the first part.
    // The base comes last, so it decides only between otherwise equal candidates, in favour of the
    // lower one.
    return std::make_tuple(repeated + offOctave, notFundamental, worst, base);
  }
};

// Walks up the notes from the base and picks the best loop for each. The base must come from
// BasesWithAllNotes under the same settings; a note without a match then means that the search and
// MatchingPeak disagree, and it is reported as an error.
TunedOctaves TuneBase(const AnalysisDatabase& db, const FinderSettings& settings, int base) {
  TunedOctaves tuned{base, {}};
  double x = base;
  for (int note = 0; note < kTunedNotes; ++note) {
    std::optional<PlannedSample> tone = BestTone(db, settings, x);
    if (!tone) throw Error("the search listed a base whose notes do not all match");
    tone->name = kNoteNames[static_cast<size_t>(note)];
    tone->description = "tone";
    tuned.tones.push_back(*tone);
    x = NextNoteFrequency(x);
  }
  return tuned;
}

// Square waves whose half period grows (falling pitch) or shrinks (rising pitch).
std::string Sweep(bool falling) {
  std::string bits;
  // Each step adds one period of half ones and half zeros. Falling starts "10", "1100", "111000"
  // and ends with halves of 12, which makes 2 * (1 + ... + 12) = 156 bits.
  for (int step = 1; step <= 12; ++step) {
    const int half = falling ? step : 13 - step;
    bits +=
        std::string(static_cast<size_t>(half), '1') + std::string(static_cast<size_t>(half), '0');
  }
  return bits;
}

// Leaves isTone false, which makes BankTable print empty pitch columns for the sample.
PlannedSample Effect(std::string bits, bool loops, std::string name, std::string description) {
  PlannedSample sample;
  sample.bits = std::move(bits);
  sample.loops = loops;
  sample.name = std::move(name);
  sample.description = std::move(description);
  return sample;
}

// The loop among all candidates whose fundamental is nearest to x.
PlannedSample NearestFundamental(double x) {
  // Every candidate is rated as harmonic 1, so the first part of the key always ties and the
  // smallest error decides, then the shorter loop. The candidate list must not be empty, since
  // best is dereferenced at the end.
  std::optional<PlannedSample> best;
  for (const std::string& bits : CandidateBitTexts()) {
    PlannedSample tone = ToneFor(bits, 1, x);
    if (!best || ToneKey(tone) < ToneKey(*best)) best = tone;
  }
  return *best;
}

// Bass notes from the octave below C1. Loops of up to 14 bits reach down to about 77 Hz only
// in coarse steps, so the semitones whose nearest fundamental is best in tune are taken.
std::vector<PlannedSample> OctaveBelow(int base, size_t count) {
  std::vector<PlannedSample> tones;
  // Dividing by 2.0 keeps the half for an odd base: 131 gives 65.5 Hz, not 65.
  double x = base / 2.0;
  for (int semitone = 0; semitone < 12; ++semitone, x = NextNoteFrequency(x)) {
    PlannedSample tone = NearestFundamental(x);
    // "C1#" names the same semitone an octave lower "C0#".
    tone.name = kNoteNames[static_cast<size_t>(semitone)];
    tone.name[1] = '0';
    tone.description = "bass tone, octave below";
    tones.push_back(tone);
  }
  std::vector<PlannedSample> byError = tones;
  std::stable_sort(byError.begin(), byError.end(), [](const auto& a, const auto& b) {
    return std::abs(a.matchCents) < std::abs(b.matchCents);
  });
  // The error of the count-th best tone becomes the threshold for the second pass. count must be
  // 1..12; anything else makes at() throw.
  const double worstKept = std::abs(byError.at(count - 1).matchCents);
  // Filtering the unsorted list keeps the chosen tones in rising pitch rather than in order of
  // error. The size check matters when several tones share the threshold error, which could
  // otherwise let in more than count.
  std::vector<PlannedSample> kept;
  for (const PlannedSample& tone : tones)
    if (std::abs(tone.matchCents) <= worstKept && kept.size() < count) kept.push_back(tone);
  return kept;
}

// The order here fixes the sample numbers, since PlanTunedBank appends these 14 last: the noise
// loops become samples 34..40, the clicks 41..44, and snare, crash and kick 45..47. Adding or
// removing one changes how many bass tones fit.
void AddEffects(std::vector<PlannedSample>& samples) {
  for (int n : {5, 6, 7, 8, 9, 10, 11})
    samples.push_back(Effect(ShiftRegisterNoise(n), true, "noise " + std::to_string((1 << n) - 1),
                             "noise loop of " + std::to_string((1 << n) - 1) + " bits"));
  samples.push_back(Effect("1", false, "click", "one short click"));
  samples.push_back(Effect("11", false, "click 2", "click of two pulses"));
  samples.push_back(Effect("1111", false, "click 4", "click of four pulses"));
  samples.push_back(Effect(std::string(8, '1'), false, "click 8", "click of eight pulses"));
  samples.push_back(Effect(ShiftRegisterNoise(6), false, "snare", "63-bit noise burst, once"));
  samples.push_back(Effect(ShiftRegisterNoise(8), false, "crash", "255-bit noise burst, once"));
  samples.push_back(Effect(Sweep(true), false, "kick", "falling sweep, once"));
}

}  // namespace

double Cents(double a, double b) {
  return 1200.0 * std::log2(a / b);
}

// Emits the register's lowest bit, shifts right and feeds the parity of the tapped bits in at the
// top. A length outside 5..11 has no taps and makes at() throw.
std::string ShiftRegisterNoise(int n) {
  // Feedback taps of a primitive polynomial for each register length.
  static const std::map<int, std::vector<int>> kTaps = {
      {5, {5, 3}}, {6, {6, 5}},   {7, {7, 6}},  {8, {8, 6, 5, 4}},
      {9, {9, 5}}, {10, {10, 7}}, {11, {11, 9}}};
  const std::vector<int>& taps = kTaps.at(n);
  // Starts with all n bits set. A zero state would feed back only zeros and never leave silence.
  uint32_t state = (1u << n) - 1;
  std::string bits;
  for (int i = 0; i < (1 << n) - 1; ++i) {
    bits += (state & 1) ? '1' : '0';
    uint32_t feedback = 0;
    // Tap t reads bit n - t. For n = 5 with taps 5 and 3 these are bits 0 and 2, so 11111 feeds
    // back 1 ^ 1 = 0 and becomes 01111. The higher bits of feedback are leftovers that the mask
    // below drops.
    for (int tap : taps) feedback ^= state >> (n - tap);
    state = (state >> 1) | ((feedback & 1) << (n - 1));
  }
  return bits;
}

double FundamentalHz(const std::string& bits) {
  return static_cast<double>(kSampleRate) / PulsesOf(bits).samples;
}

BankPlan PlanTunedBank(const AnalysisDatabase& db) {
  BankPlan plan;
  std::optional<TunedOctaves> best;
  for (int maxPeaks : {2, 3}) {
    // Counting in whole tenths avoids accumulated rounding, so 17 / 10.0 is exactly the 1.7 that
    // the defaults test after the loops compares with.
    for (int tenths = 17; tenths >= 10; --tenths) {
      const FinderSettings settings{maxPeaks, tenths / 10.0};
      for (int base : BasesWithAllNotes(db, settings)) {
        TunedOctaves tuned = TuneBase(db, settings, base);
        // The winner and the settings that produced it must change together. Settings are not part
        // of the key, so for an equal key with the same base the ones tried earlier stay.
        if (!best || tuned.Key() < best->Key()) best = std::move(tuned), plan.settings = settings;
      }
    }
  }
  if (!best) throw Error("no base covers all 24 notes under any of the tried settings");
  plan.defaultSettings = plan.settings.MaxPeaks == 2 && plan.settings.Filter == 1.7;
  plan.base = best->base;
  plan.samples.push_back(Effect("0", true, "rest", "the zero sample: silence"));
  plan.samples.insert(plan.samples.end(), best->tones.begin(), best->tones.end());
  std::vector<PlannedSample> effects;
  AddEffects(effects);
  // The bass tones fill what is left: 48 - (1 + 24) - 14 = 9 slots. The effects are built before
  // they are appended so that their number is known here; the subtraction is unsigned, so the
  // fixed parts must leave room.
  const size_t bassSlots = kSampleCount - plan.samples.size() - effects.size();
  for (PlannedSample& tone : OctaveBelow(plan.base, bassSlots)) plan.samples.push_back(tone);
  plan.samples.insert(plan.samples.end(), effects.begin(), effects.end());
  if (plan.samples.size() != static_cast<size_t>(kSampleCount))
    throw Error("the planned bank does not hold 48 samples");
  return plan;
}

// The position in plan.samples is the sample number, so the plan must hold at least kSampleCount
// samples. A looping sample restarts from its first bit.
SampleBank BankFromPlan(const BankPlan& plan) {
  SampleBank bank;
  for (int i = 0; i < kSampleCount; ++i) {
    const PlannedSample& sample = plan.samples[static_cast<size_t>(i)];
    SetSample(bank, i, sample.bits, sample.loops ? 0 : kNoLoop);
  }
  return bank;
}

std::string BankTable(const BankPlan& plan) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Base %d Hz; finder settings MaxPeaks %d, Filter %.1f%s.\n\n"
                "| # | name | loop | harmonic | error (cents) | fundamental (cents) | what |\n"
                "|---|---|---|---|---|---|---|\n",
                plan.base, plan.settings.MaxPeaks, plan.settings.Filter,
                plan.defaultSettings ? " (the defaults)" : "");
  std::string table = text;
  const SampleBank bank = BankFromPlan(plan);
  for (int i = 0; i < kSampleCount; ++i) {
    const PlannedSample& s = plan.samples[static_cast<size_t>(i)];
    const SmpRec& rec = bank[i];
    std::string loop = rec.Data;
    // The loop start is shown only when it is not the last bit, as "bits,start". It is appended
    // before the shortening, so a long loop loses it.
    if (rec.Loop != static_cast<int32_t>(rec.Data.size()) - 1)
      loop.append(",").append(std::to_string(rec.Loop));
    // 37 characters and three dots make 40, the longest text left uncut.
    if (loop.size() > 40) loop = loop.substr(0, 37) + "...";
    if (s.isTone) {
      std::snprintf(text, sizeof text, "| %d | %s | `%s` | %d | %+.1f | %+.1f | %s |\n", i,
                    s.name.c_str(), loop.c_str(), s.harmonic, s.matchCents, s.fundamentalCents,
                    s.description.c_str());
    } else {
      std::snprintf(text, sizeof text, "| %d | %s | `%s` | | | | %s |\n", i, s.name.c_str(),
                    loop.c_str(), s.description.c_str());
    }
    table += text;
  }
  return table;
}

}  // namespace tonvar
