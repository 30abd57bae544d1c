// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/song/module_file.h"

#include <algorithm>

#include "common/byte_order.h"
#include "common/file_access.h"

namespace tonvar {

namespace {

// Only builds the error; the caller throws it. k counts from 0 and the text from 1, so k = 500 is
// reported as entry 501.
RangeError OrderEntryError(size_t k, int number) {
  RangeError error;
  error.AddContext("Order list entry " + std::to_string(k + 1) + " (pattern " +
                   std::to_string(number) + ").");
  error.AddHint("A module keeps at most " + std::to_string(kMaxSavedOrderEntries) +
                " order list entries, each a pattern number 0..255.");
  return error;
}

}  // namespace

std::vector<uint8_t> EncodeModule(SongData& song) {
  size_t entries = song.orderList.size();
  for (size_t k = 0; k < entries; ++k) {
    int number = song.orderList[k];
    // The position is checked before the byte is stored: the 500th entry goes to index 499, which
    // leaves index 500 free for the terminator.
    if (k >= static_cast<size_t>(kMaxSavedOrderEntries) || number < 0 || number > 255)
      throw OrderEntryError(k, number);
    song.orderListImage[k] = static_cast<uint8_t>(number);
  }
  // An empty order list puts the terminator at index 0.
  song.orderListImage[entries] = kOrderListEnd;

  std::vector<uint8_t> bytes(kModuleSize);
  const auto tempo = LittleEndianBytes(static_cast<uint32_t>(static_cast<int32_t>(song.tempo)));
  std::copy(tempo.begin(), tempo.end(), bytes.begin() + kModuleTempoOffset);
  std::copy(song.patterns.Bytes().begin(), song.patterns.Bytes().end(),
            bytes.begin() + kModulePatternsOffset);
  std::copy(song.orderListImage.begin(), song.orderListImage.end(),
            bytes.begin() + kModuleOrderListOffset);
  return bytes;
}

namespace {

// A cell outside the bank can be neither drawn nor played: refusing the module before it
// replaces anything keeps a damaged file from leaving a half-loaded song and view. Block 4
// is only kept, never drawn or played, so it may hold anything.
void CheckChannelCells(std::span<const uint8_t> patterns) {
  // Stopping at kChannelCount instead of kBlocksPerPattern is what passes over block 4. Offset
  // counts from the start of the pattern section, so the span must begin there too.
  for (int pattern = 0; pattern < kPatternCount; ++pattern)
    for (int block = 0; block < kChannelCount; ++block)
      for (int row = 0; row < kRowsPerPattern; ++row)
        if (patterns[static_cast<size_t>(PatternStore::Offset(pattern, block, row))] >=
            kSampleCount)
          throw RangeError();
}

}  // namespace

void DecodeModule(SongData& song, std::span<const uint8_t> bytes) {
  ByteReader reader(bytes);
  // Each read moves the reader on, so the three must follow the file's order: tempo, patterns,
  // order list.
  const int32_t tempo = static_cast<int32_t>(reader.U32());
  const auto patterns = reader.Take(PatternStore::kSize);
  const auto image = reader.Take(kOrderListImageSize);
  auto end = std::find(image.begin(), image.end(), kOrderListEnd);
  if (end == image.end()) throw RangeError();
  CheckChannelCells(bytes.subspan(kModulePatternsOffset, PatternStore::kSize));

  // The checks are over, and song changes only from here on. A tempo out of range is no error: -5
  // becomes 0 and 250 becomes 100.
  song.tempo = std::clamp(tempo, 0, kMaxTempo);
  std::copy(patterns.begin(), patterns.end(), song.patterns.Bytes().begin());
  std::copy(image.begin(), image.end(), song.orderListImage.begin());
  // The list takes only the bytes ahead of the first terminator, while the image above keeps all
  // 501.
  song.orderList.assign(image.begin(), end);
}

void SaveModule(SongData& song, const std::filesystem::path& path) {
  InContext("Saving the module " + FileAndFolder(path) + ".", [&] {
    // Encoding comes first, so a refused order list leaves the file on disk alone.
    std::vector<uint8_t> bytes = EncodeModule(song);
    WriteFileAtomically(path, bytes);
  });
}

void LoadModule(SongData& song, const std::filesystem::path& path) {
  InContext("Loading the module " + FileAndFolder(path) + ".", [&] {
    // The size is an upper limit here; a shorter file is caught by DecodeModule's reader.
    std::vector<uint8_t> bytes = ReadFileBytes(path, kModuleSize);
    DecodeModule(song, bytes);
  });
}

}  // namespace tonvar
