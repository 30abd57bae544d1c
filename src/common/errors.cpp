#include "errors.h"

#include <cerrno>

namespace tonvar {

namespace {
// The platform's own numbers for the messages it names.
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kEndOfFile = 100;
constexpr int kDiskFull = 101;
}  // namespace

namespace {
std::string Sentences(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " " + second;
}
}  // namespace

void Error::AddContext(std::string_view sentence) {
  context_ = Sentences(std::string(sentence), context_);
  detail_ = Sentences(context_, hint_);
}

void Error::AddHint(std::string_view sentence) {
  hint_ = Sentences(hint_, std::string(sentence));
  detail_ = Sentences(context_, hint_);
}

std::string FileAndFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(path, ignored).lexically_normal();
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of + here.
  std::string text("\"");
  text.append(path.filename().string()).append("\" in the folder ");
  return text.append(full.parent_path().string());
}

InOutError InOutErrorFromErrno(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
      return InOutError(kFileNotFound, "File not found");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return InOutError(kAccessDenied, "File access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return InOutError(kDiskFull, "Disk full");
    default:
      return InOutError(errnum, std::string("I/O error ").append(std::to_string(errnum)));
  }
}

InOutError ReadBeyondEndOfFile() {
  return InOutError(kEndOfFile, "Read beyond end of file");
}

namespace {
std::string Quoted(std::string_view text, std::string_view tail) {
  std::string message;
  message.append("'").append(text).append("'").append(tail);
  return message;
}
}  // namespace

ConvertError NotAValidInteger(std::string_view text) {
  return ConvertError(Quoted(text, " is not a valid integer value"));
}

ConvertError NotAValidFloat(std::string_view text) {
  return ConvertError(Quoted(text, " is not a valid floating point value"));
}

MathError FloatDivisionByZero() {
  return MathError("Floating point division by zero");
}
MathError InvalidFloatOperation() {
  return MathError("Invalid floating point operation");
}

}  // namespace tonvar
