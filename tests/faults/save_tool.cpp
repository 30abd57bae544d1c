// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a module or a bank, or stores one sample, as the tracker does, for the fault-injection
// tests, which run it under the fault shim: save_tool module|bank|store PATH.
#include <iostream>
#include <string>

#include "tracker/song/module_file.h"
#include "tracker/song/sample_bank.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string what = argv[1];
  try {
    if (what == "module") {
      tonvar::SongData song;
      song.tempo = 42;
      for (int row = 0; row < tonvar::kRowsPerPattern; ++row) song.patterns.Cell(0, 0, row) = 7;
      song.orderList = {0, 0, 1};
      tonvar::SaveModule(song, argv[2]);
    } else if (what == "bank") {
      tonvar::SampleBank bank;
      for (int i = 0; i < tonvar::kSampleCount; ++i) tonvar::SetSample(bank, i, "1100", 1);
      tonvar::SaveSamples(bank, argv[2]);
    } else if (what == "store") {
      tonvar::StoreSampleInFile(argv[2], 5, {"1100", 1});
    } else {
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
