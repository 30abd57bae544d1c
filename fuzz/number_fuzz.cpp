// SPDX-License-Identifier: GPL-3.0-or-later
// The number conversions: the analysis files' fast reader equals the general conversion (and
// refuses what a double cannot hold), an integer prints and reads back as itself, and a
// message quotes any text, or names any file and folder, escaped and short.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/text_convert.h"
#include "notefinder/analysis/analysis_database.h"

namespace {

void CheckInteger(std::string_view text) {
  int32_t value = 0;
  try {
    value = tonvar::StrToInt(text);
  } catch (const tonvar::ConvertError&) {
    return;
  }
  if (tonvar::StrToInt(std::to_string(value)) != value) std::abort();
}

void CheckFloat(std::string_view text) {
  std::string general, fast;
  double generalValue = 0, fastValue = 0;
  try {
    generalValue = static_cast<double>(tonvar::StrToFloat(text));
    if (!std::isfinite(generalValue)) general = tonvar::NotAValidFloat(text).what();
  } catch (const tonvar::ConvertError& e) {
    general = e.what();
  }
  try {
    fastValue = tonvar::ReadAnalysisNumber(text);
  } catch (const tonvar::ConvertError& e) {
    fast = e.what();
  }
  if (general != fast) std::abort();
  if (general.empty() && std::memcmp(&generalValue, &fastValue, sizeof(double)) != 0) std::abort();
}

bool HasControlCharacter(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

void CheckQuote(std::string_view text) {
  const std::string quoted = tonvar::QuoteForMessage(text);
  if (quoted.size() > 64 * 4 + 5 || HasControlCharacter(quoted)) std::abort();
  // A NUL ends a path the system is given, so none is named.
  if (text.find('\0') != std::string_view::npos) return;
  // The name, at most 64 bytes escaped to 4 each; the folder, a start of 32 and an end of 96.
  const std::string named = tonvar::FileAndFolder(std::string(text));
  if (named.size() > 64 * 4 + 5 + 15 + (32 + 96) * 4 + 3 || HasControlCharacter(named))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckInteger(text);
  CheckFloat(text);
  CheckQuote(text);
  return 0;
}
