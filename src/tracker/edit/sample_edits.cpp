// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/edit/sample_edits.h"

#include <cstdio>
#include <utility>

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar {

namespace {

// Checks what the musician typed for a sample before it goes into the bank. CheckSampleEdit cleans
// the bit text, reads the loop and either returns a finished record or throws; StoreSample then
// swaps a record in without checking it again.
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// The character that starts text, quoted, or its code when it cannot be seen.
std::string NameCharacter(std::string_view text) {
  // As an unsigned char, a byte beyond ASCII compares as 128 or more instead of possibly negative,
  // which would pass for a control character.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x20 || lead == 0x7f) {
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", lead);
    return code;
  }
  // A character beyond ASCII is a lead byte and the continuation bytes behind it.
  size_t length = 1;
  while (lead >= 0x80 && length < text.size() && (text[length] & 0xC0) == 0x80) ++length;
  return "\"" + std::string(text.substr(0, length)) + "\"";
}

}  // namespace

int32_t LoopFromText(std::string_view text) {
  return StrToIntOrHex(text);
}

std::optional<int32_t> TypedLoop(std::string_view text) {
  try {
    return LoopFromText(text);
  } catch (const ConvertError&) {
    // Only a failed conversion becomes nothing; other exceptions pass through.
    return std::nullopt;
  }
}

std::string CleanSampleText(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  // Text of blanks alone ends here, so the search for the last non-blank below always finds one.
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  // The first bad character alone decides the message: "01,x" reports the comma, not the x.
  const size_t bad = text.find_first_not_of("01");
  if (bad == std::string_view::npos) return std::string(text);
  if (text[bad] == ',' || text[bad] == '\r' || text[bad] == '\n')
    throw Error(
        "A sample cannot hold a comma or a line break: the samples file keeps one sample "
        "per line, with its loop behind a comma");
  throw Error("A sample holds only 0 and 1, not " + NameCharacter(text.substr(bad)));
}

SmpRec CheckSampleEdit(std::string text, std::string_view loopText) {
  text = CleanSampleText(text);
  if (text.empty()) throw Error("A sample needs at least one character");
  const int32_t loop = LoopFromText(loopText);
  // The limit counts the cleaned text, which is not empty here: " 0110 " keeps four characters and
  // allows loops 0 to 3.
  const int32_t last = static_cast<int32_t>(text.size()) - 1;
  if (loop < 0 || loop > last)
    throw Error("The loop must lie from 0 to Len-1 (0 to " + std::to_string(last) + ")");
  return SmpRec{std::move(text), loop};
}

SmpRec StoreSample(SampleBank& bank, int index, SmpRec sample) {
  return std::exchange(bank[index], std::move(sample));
}

}  // namespace tonvar
