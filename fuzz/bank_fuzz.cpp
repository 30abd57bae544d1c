// SPDX-License-Identifier: GPL-3.0-or-later
// The bank parser and the sample store: a parsed bank saves to a text that loads back as itself
// after the one change a save may make (a '0' behind a sample that ended in '1' without a loop);
// storing one sample into the text as a file changes that sample only, and a text that does
// not parse is refused and left as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tracker/song/sample_bank.h"

namespace {

bool SameSample(const tonvar::SmpRec& a, const tonvar::SmpRec& b) {
  return a.Data == b.Data && a.Loop == b.Loop;
}

bool SameBank(const tonvar::SampleBank& a, const tonvar::SampleBank& b) {
  for (int i = 0; i < tonvar::kSampleCount; ++i)
    if (!SameSample(a[i], b[i])) return false;
  return true;
}

std::filesystem::path& BankFile() {
  static std::filesystem::path file;
  return file;
}

void Write(std::string_view bytes) {
  std::ofstream out(BankFile(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read() {
  std::ifstream in(BankFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first byte picks the sample, the rest is the bank file.
void CheckStore(std::string_view input) {
  if (input.empty()) return;
  const int index = static_cast<unsigned char>(input[0]) % tonvar::kSampleCount;
  const std::string_view text = input.substr(1);
  tonvar::SampleBank before;
  bool parses = true;
  try {
    tonvar::ParseSamples(before, text);
  } catch (const tonvar::Error&) {
    parses = false;
  }
  Write(text);
  const tonvar::SmpRec sample{"10110", 2};
  tonvar::SampleBank stored;
  try {
    stored = tonvar::StoreSampleInFile(BankFile(), index, sample);
  } catch (const tonvar::Error&) {
    if (parses || Read() != text) std::abort();
    return;
  }
  if (!parses) std::abort();
  tonvar::SampleBank reread;
  tonvar::LoadSamples(reread, BankFile());
  if (!SameBank(stored, reread) || !SameSample(stored[index], sample)) std::abort();
  for (int i = 0; i < tonvar::kSampleCount; ++i)
    if (i != index && !SameSample(stored[i], before[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path folder =
      (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
      ("tonvar-bank-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  BankFile() = folder / "samples";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckStore(input);
  tonvar::SampleBank bank;
  try {
    tonvar::ParseSamples(bank, input);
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
