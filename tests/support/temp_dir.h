// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder per test, entered as the current directory and removed afterwards, because
// the programs name their files relative to it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tonvar::testing {

// Moves the whole process into a new folder for as long as a TempDir lives, and reads, writes and
// compares files whole. The current directory is shared by the process, so relative names given to
// the helpers land in that folder only during that time. Nested objects must end in reverse order,
// since each restores the directory it found.
class TempDir {
 public:
  TempDir() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    // The process id keeps parallel test processes apart, the random number folders within one
    // process.
    path_ = std::filesystem::temp_directory_path() /
            ("tonvar-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    // Step out first, or the process would be left standing in a removed directory.
    std::filesystem::current_path(previous_);
    // Taking an error code keeps a failed removal from throwing, which in a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// A file that cannot be opened reads as empty.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Hex dump of the first difference, for readable failures on byte buffers.
inline std::string FirstDifference(const std::vector<uint8_t>& actual,
                                   const std::vector<uint8_t>& expected) {
  // Only the shared length is compared bytewise: {1, 2} against {1, 2, 3} gets past the loop and
  // reports sizes 2 and 3.
  size_t n = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i)
    if (actual[i] != expected[i])
      return "first difference at offset " + std::to_string(i) + ": got " +
             std::to_string(actual[i]) + ", expected " + std::to_string(expected[i]);
  if (actual.size() != expected.size())
    return "sizes differ: got " + std::to_string(actual.size()) + ", expected " +
           std::to_string(expected.size());
  return "equal";
}

}  // namespace tonvar::testing
