// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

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

namespace {
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

void Error::ReplaceInDetail(std::string_view from, std::string_view to) {
  ReplaceAll(context_, from, to);
  ReplaceAll(hint_, from, to);
  detail_ = Sentences(context_, hint_);
}

RangeError OutOfRange(std::string_view what, long long value, std::string_view range) {
  RangeError error;
  std::string sentence(what);
  sentence.append(" ").append(std::to_string(value)).append(" lies outside ");
  error.AddContext(sentence.append(range).append("."));
  return error;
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
    default: {
      InOutError error(errnum, std::string("I/O error ").append(std::to_string(errnum)));
      // The number alone tells the user nothing; the system's words for it do.
      error.AddHint(std::error_code(errnum, std::generic_category()).message() + ".");
      return error;
    }
  }
}

InOutError ReadBeyondEndOfFile() {
  return InOutError(kEndOfFile, "Read beyond end of file");
}

namespace {

constexpr size_t kMaxQuotedBytes = 64;
// A folder keeps its start and, longer, its end: the folders nearest the file tell most.
constexpr size_t kFolderHeadBytes = 32;
constexpr size_t kFolderTailBytes = 96;

bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\x").push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

void AppendEscaped(std::string& out, char c) {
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
  if (byte < 0x20 || byte == 0x7f)
    AppendHex(out, byte);
  else
    out.push_back(c);
}

// The bytes of the UTF-8 character that text starts with, or 0 when they make none (a stray
// continuation, a cut or overlong sequence, a surrogate, a code past U+10FFFF).
size_t Utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return 1;
  size_t length = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (!IsUtf8Continuation(text[i])) return 0;
    code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Control characters and the bytes of a name that is no UTF-8 text are escaped, so that what
// a message quotes shows the same in a terminal and in a window (which would draw a
// replacement character for every such byte).
void AppendEscaped(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8Length(text.substr(i));
    if (length == 0)
      AppendHex(out, static_cast<unsigned char>(text[i]));
    else if (length == 1)
      AppendEscaped(out, text[i]);
    else
      out.append(text.substr(i, length));
    i += std::max<size_t>(length, 1);
  }
}

std::string Quoted(std::string_view text, std::string_view tail) {
  return QuoteForMessage(text).append(tail);
}

// text escaped; when longer than head + tail bytes, only its first head and last tail bytes
// with "..." between, both cut on character boundaries of UTF-8 text.
std::string Bounded(std::string_view text, size_t head, size_t tail) {
  std::string out;
  if (text.size() <= head + tail) {
    AppendEscaped(out, text);
    return out;
  }
  size_t headEnd = head;
  while (headEnd > 0 && IsUtf8Continuation(text[headEnd])) --headEnd;
  size_t tailStart = text.size() - tail;
  while (tailStart < text.size() && IsUtf8Continuation(text[tailStart])) ++tailStart;
  AppendEscaped(out, text.substr(0, headEnd));
  out += "...";
  AppendEscaped(out, text.substr(tailStart));
  return out;
}

}  // namespace

std::string QuoteForMessage(std::string_view text) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of + here.
  std::string quoted("'");
  return quoted.append(Bounded(text, kMaxQuotedBytes, 0)).append("'");
}

std::string FileAndFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(path, ignored).lexically_normal();
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of + here.
  std::string text("\"");
  text.append(Bounded(path.filename().string(), kMaxQuotedBytes, 0)).append("\" in the folder ");
  return text.append(Bounded(full.parent_path().string(), kFolderHeadBytes, kFolderTailBytes));
}

std::string FolderText(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(path, ignored).lexically_normal();
  std::string folder = full.string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string text("the folder ");
  return text.append(Bounded(folder, kFolderHeadBytes, kFolderTailBytes));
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
