/*
 * Turns what the user typed into a sample record, or throws with the reason it cannot be stored.
 * CheckSampleEdit tests the text first, then reads the loop through LoopFromText and holds it to
 * the text's length. The functions keep no state, so the editor can run them on each change as
 * well as on save.
 */
#include "tracker/ui/sample_edit.h"

#include <limits>

#include "common/errors.h"
#include "common/text_convert.h"

namespace tonvar::tracker {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t LoopFromText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t digits = i;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
  size_t prefix = 0;
  if (text.substr(digits, 1) == "$")
    prefix = 1;
  else if (text.substr(digits, 2) == "0x" || text.substr(digits, 2) == "0X")
    prefix = 2;
  if (prefix == 0) return StrToInt(text);

  const bool negative = text[i] == '-';
  const std::string_view hex = text.substr(digits + prefix);
  if (hex.empty()) throw NotAValidInteger(text);
  int64_t value = 0;
  for (char c : hex) {
    const int digit = HexDigit(c);
    if (digit < 0) throw NotAValidInteger(text);
    value = value * 16 + digit;
    // Checked after each digit, so value stays far below the 64-bit limit however long the text
    // is. The extra 1 admits -$80000000, the lowest int32_t; without the minus the same digits
    // fail the check after the loop.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) throw NotAValidInteger(text);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) throw NotAValidInteger(text);
  return static_cast<int32_t>(value);
}

SmpRec CheckSampleEdit(std::string text, std::string_view loopText) {
  if (text.find_first_of(",\r\n") != std::string::npos)
    throw Error(
        "A sample cannot hold a comma or a line break: the samples file keeps one sample "
        "per line, with its loop behind a comma");
  // Must precede the range check: an empty text would make last -1.
  if (text.empty()) throw Error("A sample needs at least one character");
  const int32_t loop = LoopFromText(loopText);
  const int32_t last = static_cast<int32_t>(text.size()) - 1;
  if (loop < 0 || loop > last)
    throw Error("The loop must lie from 0 to Len-1 (0 to " + std::to_string(last) + ")");
  return SmpRec{std::move(text), loop};
}

}  // namespace tonvar::tracker
