// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not regular files, made in a test's own folder: a FIFO, and a character
// device with the numbers of the system's null device (writes to it are dropped).
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

namespace tonvar::testing {

inline bool MakeFifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0600) == 0;
}

// False where the process may not make device nodes (not root).
inline bool MakeNullDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace tonvar::testing
