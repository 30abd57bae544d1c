// SPDX-License-Identifier: GPL-3.0-or-later
// What a line of the notes-and-samples list stands for. A line that starts with a space names
// a sample by its bit text; any other line is a note line that ends in "(frequency)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notefinder/analysis/analysis_database.h"

namespace tonvar::notefinder {

bool IsSampleLine(std::string_view line);

// The line without its leading and trailing blanks and control characters.
std::string_view SampleLineBits(std::string_view line);

// The text after the line's first "(" up to, not including, its last character; from the
// start when the line has no "(".
std::string_view NoteLineFrequencyText(std::string_view line);

// The marker column of a note line's frequency, read with either decimal separator.
int32_t MarkerFromNoteLine(std::string_view line);

// A note line as a musician reads it: "Note2: (105.94630943593)" becomes
// "Note2: G#2 +1 cents, 105.9 Hz (105.94630943593)", the nearest note in standard pitch (A4 at
// 440 Hz) and the frequency to 0.1 Hz with the locale's separator, before the exact value,
// which stays last in the line's first brackets. Other lines come back as they are.
std::string NoteLineForMusicians(std::string_view line);

// The first entry whose FftBits text equals bits exactly, or 0 when none does.
int FindEntryByFftBits(const AnalysisDatabase& db, std::string_view bits);

}  // namespace tonvar::notefinder
