// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that tell a musician what a sample, a cell and the tempo amount to: the tool tips
// of the pattern view and the palette, the sample editor's pitch line and the row length.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

#include "pulse/timing_profile.h"
#include "tracker/song/sample_bank.h"

namespace tonvar::tracker {

// "Row: 15.6 ms" for the row length at this tempo (0..100).
QString RowLengthText(int tempo);
// "64.0 rows a second" at this tempo.
QString RowsPerSecondText(int tempo);

// The pitch of a loop as the timing plays it: "Pitch: 1470.0 Hz, F#6 +8 cents; strongest
// harmonic 1 (1470 Hz)", or why it has none.
QString PitchText(std::string_view data, int32_t loop,
                  const TimingProfile& timing = kPreviewTiming);

// Number, length in bits, loop and pitch of a sample; a value outside the bank says so. A bank
// tuned away from standard pitch adds the note in its tuning: "In the bank's tuning (+30
// cents): F4 +2 cents".
QString SampleTip(const SampleBank& bank, int sample, const TimingProfile& timing = kPreviewTiming,
                  int tuningCents = 0);

}  // namespace tonvar::tracker
