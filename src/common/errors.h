// SPDX-License-Identifier: GPL-3.0-or-later
// Exception types that carry the message the user sees; the programs show it as it stands.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tonvar {

// The message is the system's own text ("File not found"); the detail says, in sentences,
// what the program was working on and what the user can do about it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  const std::string& detail() const { return detail_; }
  // The step that was running: an outer step's sentence comes before an inner one's.
  void AddContext(std::string_view sentence);
  // What to do about it: comes after the context.
  void AddHint(std::string_view sentence);
  // Puts `to` for every `from` in the detail: for work that was done under another name than
  // the one the user gave, such as a temporary file renamed into place afterwards.
  void ReplaceInDetail(std::string_view from, std::string_view to);

 private:
  std::string context_;
  std::string hint_;
  std::string detail_;
};

// An index or a value outside the range its store allows.
class RangeError : public Error {
 public:
  RangeError() : Error("Range check error") {}
};

// A failed file operation; code is the platform's I/O error number behind the message.
class InOutError : public Error {
 public:
  InOutError(int code, const std::string& message) : Error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A text that is no number of the kind asked for.
class ConvertError : public Error {
 public:
  using Error::Error;
};

// Division by zero and invalid floating-point operations.
class MathError : public Error {
 public:
  using Error::Error;
};

// Runs work; an Error that leaves it names the step in its detail.
template <class Work>
decltype(auto) InContext(std::string_view sentence, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (Error& error) {
    error.AddContext(sentence);
    throw;
  }
}

// "Range check error" whose detail names the value and its range: "--from 9 lies outside
// 0..7." The range may carry what it counts: "0..7, the entries of the order list".
RangeError OutOfRange(std::string_view what, long long value, std::string_view range);

// A file as the detail names it: its name in quotes and the folder it is looked for in, both
// escaped and bounded as QuoteForMessage does (a long folder keeps its start and its end).
std::string FileAndFolder(const std::filesystem::path& path);
// A folder as the detail names it: "the folder /home/me/db", escaped and bounded.
std::string FolderText(const std::filesystem::path& path);

// Quotes a text the user gave for a message: control characters are escaped (\n, \t, \x00...)
// and a long text is cut with "...", so that what a message quotes can neither cut it short
// nor flood it.
std::string QuoteForMessage(std::string_view text);

// Maps an operating-system error number onto the I/O message users know. A numbered message
// ("I/O error 36") gets the system's own text for the number in its detail.
InOutError InOutErrorFromErrno(int errnum);
InOutError ReadBeyondEndOfFile();
ConvertError NotAValidInteger(std::string_view text);
ConvertError NotAValidFloat(std::string_view text);
MathError FloatDivisionByZero();
MathError InvalidFloatOperation();

}  // namespace tonvar
