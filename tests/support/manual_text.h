// SPDX-License-Identifier: GPL-3.0-or-later
// A generated manual page read as roff prints it, for tests that look for what a table declares.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tonvar::testing {

// Font changes are dropped and escapes resolved; a bare '-' becomes the hyphen (U+2010) that
// roff sets for it, which is not the minus sign an option is typed with, so an option written
// without its escapes is not found.
inline std::string ManualAsText(const std::filesystem::path& page) {
  std::ifstream in(page, std::ios::binary);
  const std::string roff{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string text;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '-') {
      text += "\u2010";
    } else if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
    } else {
      const char escape = roff[++i];
      if (escape == 'f' && i + 1 < roff.size()) {
        ++i;
      } else if (escape == '-' || escape == ' ') {
        text += escape;
      } else if (escape == 'e') {
        text += '\\';
      } else if (escape != '&') {
        text.append("\\").append(1, escape);
      }
    }
  }
  return text;
}

// The lines of a page from `heading` to the next section or subsection heading.
inline std::string ManualSection(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n.S", start + 1);
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace tonvar::testing
