// SPDX-License-Identifier: GPL-3.0-or-later
// The sample editor's edit of the bank: a bit text and a loop that the bank file keeps as
// they are and that the renderer can play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tracker/song/sample_bank.h"

namespace tonvar {

// An integer as users type it: blanks before it, a sign, then decimal digits, or hexadecimal
// digits behind "$" or "0x". Otherwise "'%s' is not a valid integer value".
int32_t LoopFromText(std::string_view text);
// The same reading for a loop that is still being typed: nothing where LoopFromText refuses.
std::optional<int32_t> TypedLoop(std::string_view text);

// A typed or pasted bit text as a sample keeps it: without the blanks around it (a loop copied
// from a list comes with its indent). Anything else in it that is not 0 or 1 is an Error: a
// comma or a line break (the bank file keeps one sample per line and a loop behind a comma),
// or another character, which the message names.
std::string CleanSampleText(std::string_view text);

// The sample an edit stores, or an Error whose message says why it cannot be stored: a text
// that CleanSampleText refuses or leaves empty, a loop that is no integer or lies outside
// 0 .. length - 1 of the cleaned text.
SmpRec CheckSampleEdit(std::string text, std::string_view loopText);

// Puts sample into entry index of the bank as it is and returns the entry it replaced.
// Writing the bank file is the caller's step.
SmpRec StoreSample(SampleBank& bank, int index, SmpRec sample);

}  // namespace tonvar
