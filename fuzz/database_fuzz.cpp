// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis database loader, on one entry's peak file and spectrum file (the input split at
// its first NUL): a load either fills the entry within its bounds, with frequencies of 0 or
// more and finite numbers, or fails with one of the loader's messages, and never touches
// another entry.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "notefinder/analysis/analysis_database.h"

namespace {

std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

void Write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool KnownMessage(const std::string& message) {
  const auto endsWith = [&](std::string_view tail) {
    return message.size() >= tail.size() &&
           message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith(" is not a valid integer value") ||
         endsWith(" is not a valid floating point value") || message == "Read beyond end of file" ||
         message == "Range check error";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed where there is such a folder: every input is written as two files.
  const std::filesystem::path shm = "/dev/shm";
  Folder() = (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
             ("tonvar-database-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Folder() / tonvar::kPeakDirName);
  std::filesystem::create_directories(Folder() / tonvar::kSpectrumDirName);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  Write(tonvar::PeakFilePath(Folder(), 1), input.substr(0, split));
  Write(tonvar::SpectrumFilePath(Folder(), 1),
        split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));
  static tonvar::AnalysisDatabase db;
  db.Analysis(2).Bits = "untouched";
  bool loaded = true;
  try {
    tonvar::LoadAnalysisEntry(db, Folder(), 1);
  } catch (const tonvar::Error& e) {
    if (!KnownMessage(e.what())) std::abort();
    loaded = false;
  }
  const tonvar::AnalysisRec& rec = db.Analysis(1);
  if (rec.PeakCount < 0 || rec.PeakCount > tonvar::kMaxPeakLines ||
      db.Analysis(2).Bits != "untouched")
    std::abort();
  if (!loaded) return 0;
  for (int k = 0; k < rec.PeakCount; ++k) {
    const tonvar::PeakRec& peak = rec.Peaks[static_cast<size_t>(k)];
    if (peak.Freq < 0 || !std::isfinite(peak.Amp)) std::abort();
  }
  for (double value : db.SpectrumOf(1))
    if (!std::isfinite(value)) std::abort();
  return 0;
}
