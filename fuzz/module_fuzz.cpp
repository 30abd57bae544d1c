// SPDX-License-Identifier: GPL-3.0-or-later
// The module decoder: a failed load changes nothing, and a loaded song saves and loads back
// the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tracker/song/module_file.h"

namespace {

bool SameSong(const tonvar::SongData& a, const tonvar::SongData& b) {
  return a.tempo == b.tempo && a.orderList == b.orderList &&
         std::equal(a.patterns.Bytes().begin(), a.patterns.Bytes().end(),
                    b.patterns.Bytes().begin());
}

tonvar::SongData SomeSong() {
  tonvar::SongData song;
  song.tempo = 17;
  song.orderList = {3, 1, 4};
  song.patterns.Cell(5, 2, 9) = 26;
  return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tonvar::SongData song = SomeSong();
  const tonvar::SongData before = song;
  try {
    tonvar::DecodeModule(song, std::span(data, size));
  } catch (const tonvar::Error&) {
    if (!SameSong(song, before)) std::abort();
    return 0;
  }
  tonvar::SongData again = SomeSong();
  tonvar::DecodeModule(again, tonvar::EncodeModule(song));
  if (!SameSong(song, again)) std::abort();
  return 0;
}
