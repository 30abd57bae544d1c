// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a tape image made in memory to its file, through the programs' buffered output file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace tonvar {

void WriteImageFile(const std::filesystem::path& path, std::span<const uint8_t> image);

}  // namespace tonvar
