// SPDX-License-Identifier: GPL-3.0-or-later
// Reads lines of the programs' text files: a line ends at CR, and one LF right after it is
// skipped; a lone LF is no line end and stays part of the line.
#pragma once

#include <cstddef>
#include <string_view>

namespace tonvar {

class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Whether the line Next gave last had its end: a last line without one was cut short.
  bool Ended() const { return ended_; }
  // The next line without its end; at the end of the text an empty line.
  std::string_view Next() {
    size_t start = pos_;
    size_t cr = text_.find('\r', pos_);
    ended_ = cr != std::string_view::npos;
    if (!ended_) {
      pos_ = text_.size();
      return text_.substr(start);
    }
    pos_ = cr + 1;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return text_.substr(start, cr - start);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace tonvar
