// Whole-file reads and atomic replacement of files the user owns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tonvar {

// Reads the whole file; failures raise the user's I/O message ("File not found"...).
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Replaces path with bytes through a temporary file beside it and a rename, so a failure
// leaves the old file whole. An existing file that may not be written is refused, as an
// in-place write would be; a new file gets the permissions the old one had.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace tonvar
