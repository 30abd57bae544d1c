// SPDX-License-Identifier: GPL-3.0-or-later
#include "literal_note_search.h"

namespace tonvar::testing {

void LiteralSearchBases(const AnalysisDatabase& db, const FinderSettings& settings,
                        const NoteTicks& ticks, std::vector<std::string>& lines) {
  for (int base = 1; base <= kMaxBase; ++base) {
    double x = base;
    for (int k = 1; k <= NoteCount; ++k) {
      // The match is asked for before the tick is looked at, so an unticked note can raise an
      // error too. Swapping the operands would change which searches fail.
      if (!AnySampleMatches(db, settings, x) && ticks[static_cast<size_t>(k - 1)]) break;
      x = NextNoteFrequency(x);
      if (k == NoteCount) lines.push_back(std::to_string(base));
    }
  }
}

}  // namespace tonvar::testing
