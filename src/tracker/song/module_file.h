// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-size module file: tempo, every pattern's cells, and the order list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tracker/song/song_data.h"

namespace tonvar {

constexpr int kModuleTempoOffset = 0;
constexpr int kModulePatternsOffset = 4;
constexpr int kModuleOrderListOffset = kModulePatternsOffset + PatternStore::kSize;
constexpr int kModuleSize = kModuleOrderListOffset + kOrderListImageSize;  // 32825
constexpr int kMaxSavedOrderEntries = kOrderListImageSize - 1;

// Stages the order list into the song's image and returns the whole file. More than 500
// entries, or an entry outside 0..255, is a range error before anything is written.
std::vector<uint8_t> EncodeModule(SongData& song);
// Reads a module into the song, all or nothing: a short file fails with "Read beyond end of
// file", an order list without a terminator or a channel cell outside 0..47 with "Range check
// error", and the song is then unchanged. Bytes behind the 32825th are ignored here;
// LoadModule refuses a longer file.
void DecodeModule(SongData& song, std::span<const uint8_t> bytes);

void SaveModule(SongData& song, const std::filesystem::path& path);
// A module is never longer than 32825 bytes: a longer file is refused, unchanged song and all,
// after reading at most one byte past that.
void LoadModule(SongData& song, const std::filesystem::path& path);

}  // namespace tonvar
