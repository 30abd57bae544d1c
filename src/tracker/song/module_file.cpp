#include "tracker/song/module_file.h"

#include <algorithm>

#include "common/file_access.h"

namespace tonvar {

namespace {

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
    if (k >= static_cast<size_t>(kMaxSavedOrderEntries) || number < 0 || number > 255)
      throw OrderEntryError(k, number);
    song.orderListImage[k] = static_cast<uint8_t>(number);
  }
  song.orderListImage[entries] = kOrderListEnd;

  std::vector<uint8_t> bytes(kModuleSize);
  uint32_t tempo = static_cast<uint32_t>(static_cast<int32_t>(song.tempo));
  for (int i = 0; i < 4; ++i)
    bytes[kModuleTempoOffset + i] = static_cast<uint8_t>(tempo >> (8 * i));
  std::copy(song.patterns.Bytes().begin(), song.patterns.Bytes().end(),
            bytes.begin() + kModulePatternsOffset);
  std::copy(song.orderListImage.begin(), song.orderListImage.end(),
            bytes.begin() + kModuleOrderListOffset);
  return bytes;
}

void DecodeModule(SongData& song, std::span<const uint8_t> bytes) {
  if (bytes.size() < static_cast<size_t>(kModuleSize)) throw ReadBeyondEndOfFile();
  auto image = bytes.subspan(kModuleOrderListOffset, kOrderListImageSize);
  auto end = std::find(image.begin(), image.end(), kOrderListEnd);
  if (end == image.end()) throw RangeError();

  uint32_t rawTempo = 0;
  for (int i = 0; i < 4; ++i) rawTempo |= uint32_t{bytes[kModuleTempoOffset + i]} << (8 * i);
  int32_t tempo = static_cast<int32_t>(rawTempo);
  song.tempo = std::clamp(tempo, 0, kMaxTempo);
  std::copy_n(bytes.begin() + kModulePatternsOffset, PatternStore::kSize,
              song.patterns.Bytes().begin());
  std::copy(image.begin(), image.end(), song.orderListImage.begin());
  song.orderList.assign(image.begin(), end);
}

void SaveModule(SongData& song, const std::filesystem::path& path) {
  InContext("Saving the module " + FileAndFolder(path) + ".", [&] {
    std::vector<uint8_t> bytes = EncodeModule(song);
    WriteFileAtomically(path, bytes);
  });
}

void LoadModule(SongData& song, const std::filesystem::path& path) {
  InContext("Loading the module " + FileAndFolder(path) + ".", [&] {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    DecodeModule(song, bytes);
  });
}

}  // namespace tonvar
