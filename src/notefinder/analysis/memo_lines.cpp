#include "notefinder/analysis/memo_lines.h"

#include "common/text_convert.h"
#include "notefinder/analysis/spectrum_scale.h"

namespace tonvar::notefinder {

namespace {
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
  const size_t end = line.empty() ? 0 : line.size() - 1;
  return end > start ? line.substr(start, end - start) : std::string_view();
}

int32_t MarkerFromNoteLine(std::string_view line) {
  return MarkerColumn(StrToFloat(NoteLineFrequencyText(line)));
}

int FindEntryByFftBits(const AnalysisDatabase& db, std::string_view bits) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    if (db.FftBitsOf(entry) == bits) return entry;
  }
  return 0;
}

}  // namespace tonvar::notefinder
