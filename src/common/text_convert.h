// SPDX-License-Identifier: GPL-3.0-or-later
// Text-to-number conversions with the rules and messages users of the programs see.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tonvar {

// Blanks before the number are skipped, a sign may lead, then one or more decimal digits
// and nothing else; the value must fit 32 bits. Otherwise "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view text);
// The same, where hexadecimal digits may also stand behind "$" or "0x" (after the sign).
int32_t StrToIntOrHex(std::string_view text);

// A decimal fraction with either '.' or ',' as separator (these texts never hold thousands
// separators) and an optional exponent. Otherwise "'%s' is not a valid floating point value".
// Parsed to the nearest 80-bit value, as the programs compute in that precision.
long double StrToFloat(std::string_view text);

// The decimal separator of the user's locale (LC_NUMERIC); "." when the locale names none.
std::string LocaleDecimalSeparator();

}  // namespace tonvar
