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

constexpr size_t kMaxQuotedBytes = 64;

bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void AppendEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  switch (c) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7f) {
    out.append("\\x").push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  } else {
    out.push_back(c);
  }
}

std::string Quoted(std::string_view text, std::string_view tail) {
  return QuoteForMessage(text).append(tail);
}

}  // namespace

std::string QuoteForMessage(std::string_view text) {
  size_t kept = text.size();
  if (kept > kMaxQuotedBytes) {
    // Cut on a character boundary of UTF-8 text.
    kept = kMaxQuotedBytes;
    while (kept > 0 && IsUtf8Continuation(text[kept])) --kept;
  }
  std::string quoted = "'";
  for (char c : text.substr(0, kept)) AppendEscaped(quoted, c);
  if (kept < text.size()) quoted += "...";
  quoted += "'";
  return quoted;
}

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
