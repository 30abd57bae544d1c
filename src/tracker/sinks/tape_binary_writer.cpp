// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/tape_binary_writer.h"

#include <memory>

namespace tonvar {

TapeBinaryWriter::TapeBinaryWriter(const std::filesystem::path& path) {
  // The unique_ptr frees the OutputFile if Create throws, when no destructor of the writer would
  // run.
  auto file = std::make_unique<OutputFile>();
  file->Create(path);
  file_ = file.release();
}

void TapeBinaryWriter::Close() {
  for (int i = 0; i < kTailZeroBits; ++i) Put(false);
  file_->Close();
  // Nulling file_ keeps the destructor's Drop from deleting the file again.
  delete std::exchange(file_, nullptr);
}

void TapeBinaryWriter::Abandon(OutputFile* file) noexcept {
  delete file;
}

}  // namespace tonvar
