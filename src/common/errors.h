// Exception types that carry the message the user sees; the programs show it as it stands.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tonvar {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

// Quotes a text the user gave for a message: control characters are escaped (\n, \t, \x00...)
// and a long text is cut with "...", so that what a message quotes can neither cut it short
// nor flood it.
std::string QuoteForMessage(std::string_view text);

// Maps an operating-system error number onto the I/O message users know.
InOutError InOutErrorFromErrno(int errnum);
InOutError ReadBeyondEndOfFile();
ConvertError NotAValidInteger(std::string_view text);
ConvertError NotAValidFloat(std::string_view text);
MathError FloatDivisionByZero();
MathError InvalidFloatOperation();

}  // namespace tonvar
