// The bank parser: a parsed bank saves to a text that loads back as itself after the one
// change a save may make (a '0' behind a sample that ended in '1' without a loop).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tracker/song/sample_bank.h"

namespace {
bool SameBank(const tonvar::SampleBank& a, const tonvar::SampleBank& b) {
  for (int i = 0; i < tonvar::kSampleCount; ++i)
    if (a[i].Data != b[i].Data || a[i].Loop != b[i].Loop) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tonvar::SampleBank bank;
  try {
    tonvar::ParseSamples(bank, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tonvar::Error&) {
    return 0;
  }
  tonvar::SampleBank once;
  tonvar::ParseSamples(once, tonvar::FormatSamples(bank));
  tonvar::SampleBank twice;
  tonvar::ParseSamples(twice, tonvar::FormatSamples(once));
  if (!SameBank(once, twice)) std::abort();
  return 0;
}
