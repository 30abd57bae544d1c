// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of one analysis entry: its spectrum as lime columns over a baseline, scaled to
// the entry's strongest peak, and a small red mark under the baseline at a note's frequency.
#pragma once

#include <cstdint>

#include "notefinder/analysis/spectrum_scale.h"

class QImage;

namespace tonvar::notefinder {

// Blackens the view, then draws entry (1..kEntryCount) with the marker at markerX. A full
// scale of 0 fails with "Floating point division by zero" once the view is black.
void DrawSpectrum(QImage& view, const AnalysisDatabase& db, int entry, int32_t markerX);

}  // namespace tonvar::notefinder
