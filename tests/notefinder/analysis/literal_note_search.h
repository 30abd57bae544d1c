// SPDX-License-Identifier: GPL-3.0-or-later
// The base-frequency search exactly as its steps read, with no index: every note of every
// base asks AnySampleMatches, which walks the entries. The fast search must equal it.
#pragma once

#include <string>
#include <vector>

#include "notefinder/analysis/note_search.h"

namespace tonvar::testing {

void LiteralSearchBases(const AnalysisDatabase& db, const FinderSettings& settings,
                        const NoteTicks& ticks, std::vector<std::string>& lines);

}  // namespace tonvar::testing
