// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/analysis/memo_lines.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "common/errors.h"
#include "common/text_convert.h"
#include "notefinder/analysis/spectrum_scale.h"
#include "pulse/loop_pitch.h"

namespace tonvar::notefinder {

namespace {
// Turns lines of the notes-and-samples list back into data: a sample line gives its bit text,
// which FindEntryByFftBits can look up, and a note line gives the frequency in its brackets, which
// becomes a marker column or a longer, readable line. Both uses of a note line cut the number out
// through NoteLineFrequencyText, so they read the same digits. Nothing is stored here; the
// string_view results point into the caller's text and must not outlive it.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

bool IsSampleLine(std::string_view line) {
  return !line.empty() && line.front() == ' ';
}

std::string_view SampleLineBits(std::string_view line) {
  while (!line.empty() && IsBlankOrControl(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlankOrControl(line.back())) line.remove_suffix(1);
  return line;
}

std::string_view NoteLineFrequencyText(std::string_view line) {
  const size_t open = line.find('(');
  const size_t start = open == std::string_view::npos ? 0 : open + 1;
  // The last character is dropped unseen. For "Note1: (100)" start is 8 and end 11, which leaves
  // "100"; an empty line or a lone "(" gives an empty text.
  const size_t end = line.empty() ? 0 : line.size() - 1;
  return end > start ? line.substr(start, end - start) : std::string_view();
}

int32_t MarkerFromNoteLine(std::string_view line) {
  return MarkerColumn(StrToFloat(NoteLineFrequencyText(line)));
}

std::string NoteLineForMusicians(std::string_view line) {
  const size_t open = line.find('(');
  if (line.empty() || IsSampleLine(line) || open == std::string_view::npos || line.back() != ')') {
    return std::string(line);
  }
  double hz = 0;
  try {
    hz = static_cast<double>(StrToFloat(NoteLineFrequencyText(line)));
  } catch (const Error&) {
    return std::string(line);
  }
  // The negated comparison turns away NaN as well as zero and negative values.
  if (!(hz > 0) || !std::isfinite(hz)) return std::string(line);
  const NearestNote note = NearestNoteOf(hz);
  // to_chars ignores the C locale, so the point is always there to replace.
  char rounded[32];
  const auto written =
      std::to_chars(std::begin(rounded), std::end(rounded), hz, std::chars_format::fixed, 1);
  std::string tenths(rounded, written.ptr);
  tenths.replace(tenths.find('.'), 1, LocaleDecimalSeparator());
  std::string head(line.substr(0, open));
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + " " + note.name + " " + (note.cents < 0 ? "" : "+") + std::to_string(note.cents) +
         " cents, " + tenths + " Hz " + std::string(line.substr(open));
}

int FindEntryByFftBits(const AnalysisDatabase& db, std::string_view bits) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    if (db.FftBitsOf(entry) == bits) return entry;
  }
  return 0;
}

}  // namespace tonvar::notefinder
