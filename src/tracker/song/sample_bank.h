// SPDX-License-Identifier: GPL-3.0-or-later
// The bank of 48 bit-text samples and its one-line-per-sample text file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tracker/song/song_data.h"

namespace tonvar {

inline constexpr const char* kSamplesFileName = "samples";

struct SmpRec {
  std::string Data;  // '1' plays a 1 bit, any other character a 0 bit
  int32_t Loop = 0;  // where the sample goes on after its last character
  friend bool operator==(const SmpRec&, const SmpRec&) = default;
};

struct SampleBank {
  std::array<SmpRec, kSampleCount> samples;

  SmpRec& operator[](int index) { return samples.at(CheckedIndex(index)); }
  const SmpRec& operator[](int index) const { return samples.at(CheckedIndex(index)); }

 private:
  static size_t CheckedIndex(int index) {
    if (index < 0 || index >= kSampleCount) throw RangeError();
    return static_cast<size_t>(index);
  }
};

constexpr int32_t kNoLoop = -1;

// Stores one sample. Without a loop a text that does not end in '0' gets a '0' appended and
// the loop is its last character, so the sample plays once and then holds silence. An empty
// text without a loop becomes the zero sample.
void SetSample(SampleBank& bank, int index, std::string text, int32_t loop);

// Fills the bank from the text; entries before a failing line are already replaced.
void ParseSamples(SampleBank& bank, std::string_view text);
void LoadSamples(SampleBank& bank, const std::filesystem::path& path = kSamplesFileName);

std::string FormatSamples(const SampleBank& bank);
// One sample's line without its end: the bits, and a comma and the loop unless the loop is the
// last index.
std::string FormatSampleLine(const SmpRec& sample);
// Replaces the file atomically: a failed save leaves the old bank file whole.
void SaveSamples(const SampleBank& bank, const std::filesystem::path& path = kSamplesFileName);

// Stores one sample into the bank file as it is on disk now: the file is read, the sample's
// line replaced (every other line keeps its bytes and its end) and the file replaced
// atomically, all under a lock on the file's folder (that of a link's target), which
// SaveSamples takes too, so that two windows or programs storing different samples of one bank
// both keep theirs. A damaged bank file, or a sample text holding a comma or a line break, is
// refused before anything is written. Returns the bank as the file now holds it, the others'
// stores included; the stored sample as a load gives it back (FormatSampleLine).
SampleBank StoreSampleInFile(const std::filesystem::path& path, int index, const SmpRec& sample);

}  // namespace tonvar
