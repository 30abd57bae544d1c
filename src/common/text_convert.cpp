// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_convert.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

#include "errors.h"

namespace tonvar {

namespace {
// Only a space and a tab count as blank, so a line break before or after a number makes the text
// invalid.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns -1 for a character that is no hexadecimal digit, which ParseInteger turns into its
// error.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Blanks, a sign, then digits of the base, the value within 32 bits; hexadecimal digits may
// stand behind "$" or "0x" when hex is allowed.
int32_t ParseInteger(std::string_view text, bool hexAllowed) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // Either sign is stepped over, but only '-' sets negative. The sign is read before the prefix,
  // so "-$1F" gives -31, while "$-1F" is refused.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (hexAllowed && text.substr(i, 1) == "$") {
    base = 16, i += 1;
  } else if (hexAllowed && (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X")) {
    base = 16, i += 2;
  }
  // Catches empty text, blanks alone, and a sign or a prefix with nothing behind it, such as "-"
  // or "$".
  if (i == text.size()) throw NotAValidInteger(text);
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) throw NotAValidInteger(text);
    value = value * base + digit;
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. One
    // more than the largest int32_t passes here because "-2147483648" reaches 2147483648 before
    // its sign is applied.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) throw NotAValidInteger(text);
  }
  if (negative) value = -value;
  // Refuses 2147483648 when no minus sign brought it back into range.
  if (value > std::numeric_limits<int32_t>::max()) throw NotAValidInteger(text);
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t StrToInt(std::string_view text) {
  return ParseInteger(text, false);
}

int32_t StrToIntOrHex(std::string_view text) {
  return ParseInteger(text, true);
}

long double StrToFloat(std::string_view text) {
  // Validate the shape ourselves so that strtold's locale and hex forms never decide.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string canonical;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
  // Counts digits on both sides of the separator, so "5." and ",5" are numbers but a separator
  // alone is not.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) canonical += text[i++], ++digits;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    canonical += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) canonical += text[i++], ++digits;
  }
  if (digits == 0) throw NotAValidFloat(text);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    canonical += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) canonical += text[i++], ++exponentDigits;
    if (exponentDigits == 0) throw NotAValidFloat(text);
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Blanks after the number are allowed here, unlike in ParseInteger; anything else left over is
  // an error.
  if (i != text.size()) throw NotAValidFloat(text);

  // strtold reads the C locale's '.' only when LC_NUMERIC is "C"; swap in the local point.
  const std::string localPoint = LocaleDecimalSeparator();
  // The text "1,5e3" is "1.5e3" by now, and becomes "1,5e3" again under a locale with a decimal
  // comma.
  if (const size_t point = canonical.find('.'); point != std::string::npos)
    canonical.replace(point, 1, localPoint);
  return std::strtold(canonical.c_str(), nullptr);
}

// Returns a copy, since a later localeconv or setlocale call may overwrite the text that
// decimal_point refers to.
std::string LocaleDecimalSeparator() {
  const char* point = std::localeconv()->decimal_point;
  return point && point[0] ? point : ".";
}

}  // namespace tonvar
