// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the shipped sample bank from the analysis database with the finder's own matching:
// two chromatic octaves tuned to one base frequency, then non-pitched material.
#pragma once

#include <string>
#include <vector>

#include "notefinder/analysis/analysis_database.h"
#include "notefinder/analysis/note_search.h"
#include "tracker/song/sample_bank.h"

namespace tonvar {

// One sample of the bank with what it is for.
struct PlannedSample {
  std::string bits;
  bool loops = true;  // false: plays once, then holds a 0
  std::string name;   // note name, or a short label
  std::string description;
  // Tones only: the note's frequency and the sample's pitch errors in cents.
  bool isTone = false;
  double noteHz = 0;
  int harmonic = 0;             // which harmonic of the loop matches the note (1: fundamental)
  double matchCents = 0;        // of the matching harmonic
  double fundamentalCents = 0;  // of the loop's fundamental
};

struct BankPlan {
  FinderSettings settings;
  bool defaultSettings = true;
  int base = 0;
  std::vector<PlannedSample> samples;  // index = sample number 0..47
};

// Every base that the finder's search lists with all 24 notes ticked is tried, under the
// defaults (MaxPeaks 2, Filter 1.7) and looser settings (Filter down to 1.0 in steps of 0.1,
// then MaxPeaks 3 likewise). For each note the matching loop is chosen by the finder's own
// predicate and then: matching peak is the fundamental first, then the smallest error in
// cents, then the shortest loop, then the first entry. The base that wins has the fewest
// notes that sound wrong (a repeat of the previous note's loop, or a match by a harmonic that
// is not an octave of the fundamental), then the fewest matches by a harmonic, then the
// smallest worst error in cents, then the stricter settings and the lower base. Loops of at
// most 14 bits leave no choice free of compromise.
BankPlan PlanTunedBank(const AnalysisDatabase& db);

SampleBank BankFromPlan(const BankPlan& plan);

// A Markdown table of the bank: number, name, loop, pitch errors, description.
std::string BankTable(const BankPlan& plan);

// Cents from frequency b up to frequency a.
double Cents(double a, double b);

// A maximal-length shift-register sequence of 2^n - 1 bits (n = 5..11): noise that loops
// seamlessly.
std::string ShiftRegisterNoise(int n);

// The fundamental in Hz of the bits looped with the preview's pulses.
double FundamentalHz(const std::string& bits);

}  // namespace tonvar
