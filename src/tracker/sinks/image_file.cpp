// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/sinks/image_file.h"

#include "common/output_file.h"

namespace tonvar {

// The image goes out in one Append, with nothing added before or after its bytes.
void WriteImageFile(const std::filesystem::path& path, std::span<const uint8_t> image) {
  OutputFile out;
  out.Create(path);
  out.Append(image);
  out.Close();
}

}  // namespace tonvar
