// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <set>
#include <string>

#include "common/byte_order.h"
#include "common/errors.h"
#include "common/file_access.h"
#include "common/folder_swap.h"
#include "common/output_file.h"
#include "common/text_convert.h"
#include "common/text_lines.h"
#include "common/work_names.h"
#include "support/expect_error.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::RaisesMessage;
using testing::ReadText;
using testing::TempDir;

// "'text' complaint"
std::string Quoted(std::string_view text, std::string_view complaint) {
  // The text goes in unescaped, which suits the printable cases below: "12 " gives "'12 ' is not a
  // valid integer value".
  return std::string("'").append(text).append("' ").append(complaint);
}

TEST(StrToInt, AcceptsBlanksSignAndDigitsOnly) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // The last value is written as a difference because -2147483648 in C++ is a minus applied to
  // 2147483648, which does not fit a 32-bit int.
  for (Case c : {Case{"0", 0},
                 {"5", 5},
                 {"-1", -1},
                 {"+12", 12},
                 {"  42", 42},
                 {"00007", 7},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1}})
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesOtherTextsWithTheirQuotedText) {
  // Blanks are taken in front only: "  42" reads as 42 above, "12 " is refused here. 2147483648 is
  // one past the largest int32_t and must raise the error instead of wrapping round.
  for (const char* text : {"", " ", "-", "2,3", "12 ", "1a", "0x10", "2147483648", "1.5"}) {
    EXPECT_TRUE(RaisesMessage<ConvertError>([&] { StrToInt(text); },
                                            Quoted(text, "is not a valid integer value")));
  }
}

TEST(StrToFloat, ReadsEitherDecimalSeparator) {
  struct Case {
    const char* text;
    long double value;
  };
  // The comparison is exact, so the expected values carry the L suffix: where long double is wider
  // than double, 1.7 and 1.7L are different numbers. Unlike StrToInt, a trailing blank passes, as
  // in " -0,25 ".
  for (Case c : {Case{"1.7", 1.7L},
                 {"1,7", 1.7L},
                 {" -0,25 ", -0.25L},
                 {"440", 440.0L},
                 {"1e3", 1000.0L},
                 {"2.5E-1", 0.25L},
                 {".5", 0.5L}})
    EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
}

TEST(StrToFloat, FollowsTheLocalDecimalPointWhenParsing) {
  // A comma locale must not turn "1.5" into 1 through strtold's locale rules.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The pointer from setlocale may go stale at the next call, so the name is copied before the
  // locale changes.
  std::string saved = previous ? previous : "C";
  // A C++ program starts in the "C" locale, whose decimal separator is a dot.
  EXPECT_EQ(LocaleDecimalSeparator(), ".");
  // A setlocale that fails returns null and changes nothing, so the skip has no locale to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no comma locale installed";
  EXPECT_EQ(LocaleDecimalSeparator(), ",");
  EXPECT_EQ(StrToFloat("1.5"), 1.5L);
  EXPECT_EQ(StrToFloat("1,5"), 1.5L);
  // The locale belongs to the whole process; left at the comma one, it would reach the tests that
  // run after this.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StrToFloat, RefusesNonNumbers) {
  // strtold on its own would take "0x1p3" and "nan", and would stop after the first 1 of "1 2"
  // without complaint. Each of them has to be an error here.
  for (const char* text : {"", "7;9", "1,7,1", "e5", "1e", "abc", "0x1p3", "nan", "1 2"}) {
    EXPECT_TRUE(RaisesMessage<ConvertError>([&] { StrToFloat(text); },
                                            Quoted(text, "is not a valid floating point value")));
  }
}

TEST(TextLines, EndsLinesAtCarriageReturnAndSkipsOneLineFeed) {
  // The input has each kind of ending: "\r\n" after a, a lone "\r" after b, and a lone "\n" after
  // c, which ends nothing and stays inside "c\nd". The two "\r\n" in a row after d enclose an
  // empty line.
  TextLines lines("a\r\nb\rc\nd\r\n\r\ne");
  std::vector<std::string> got;
  while (!lines.AtEnd()) got.emplace_back(lines.Next());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c\nd", "", "e"}));
  // Reading on past the end gives empty text and does not fail.
  EXPECT_EQ(lines.Next(), "");
}

TEST(InOutErrors, MapTheOperatingSystemsErrorsOntoUserMessages) {
  EXPECT_STREQ(InOutErrorFromErrno(ENOENT).what(), "File not found");
  EXPECT_STREQ(InOutErrorFromErrno(EACCES).what(), "File access denied");
  EXPECT_STREQ(InOutErrorFromErrno(EISDIR).what(), "File access denied");
  EXPECT_STREQ(InOutErrorFromErrno(ENOSPC).what(), "Disk full");
  EXPECT_STREQ(ReadBeyondEndOfFile().what(), "Read beyond end of file");
  EXPECT_EQ(std::string(InOutErrorFromErrno(EIO).what()), "I/O error " + std::to_string(EIO));
  EXPECT_EQ(InOutErrorFromErrno(ENOENT).detail(), "");
  // A bare number says nothing: the detail gives the system's words for it.
  const struct {
    int errnum;
    const char* words;
  } numbered[] = {{ENAMETOOLONG, "File name too long."},
                  {ELOOP, "Too many levels of symbolic links."},
                  {ESPIPE, "Illegal seek."}};
  // what() keeps the bare number, and the system's words go into detail() with a full stop added.
  for (const auto& n : numbered) {
    const InOutError error = InOutErrorFromErrno(n.errnum);
    EXPECT_EQ(std::string(error.what()), "I/O error " + std::to_string(n.errnum));
    EXPECT_EQ(error.detail(), n.words);
  }
}

TEST(ErrorDetail, NamesTheValueOutOfRangeAndTheFileAsTheUserGaveIt) {
  // what() is the fixed text of the error type; the option, the value and the allowed range stand
  // in detail() only.
  const RangeError range = OutOfRange("--from", 99, "0..7, the entries of the order list");
  EXPECT_STREQ(range.what(), "Range check error");
  EXPECT_EQ(range.detail(), "--from 99 lies outside 0..7, the entries of the order list.");
  Error error("Disk full");
  error.AddContext("Writing \"tmp-1\" in the folder /a.");
  error.AddHint("Free space in /a, then write \"tmp-1\" again.");
  // The quotation marks are part of the searched text, so only the whole quoted name matches. It
  // is replaced in the context and in the hint alike.
  error.ReplaceInDetail("\"tmp-1\"", "\"out.wav\"");
  EXPECT_EQ(
      error.detail(),
      "Writing \"out.wav\" in the folder /a. Free space in /a, then write \"out.wav\" again.");
}

// The detail line quotes paths the user gave: a control character must not reach the
// terminal, and a path of 128 KiB must not become a message of that size.
TEST(ErrorDetail, EscapesAndBoundsTheFileAndItsFolder) {
  TempDir dir;
  const std::string here = dir.path().string();
  // TempDir has made its folder the current one, so a relative path is shown below it. The folder
  // "sub" does not exist: the text is made from the path alone.
  EXPECT_EQ(FileAndFolder("sub/\x1b[31m\a.tnv"),
            "\"\\x1b[31m\\x07.tnv\" in the folder " + here + "/sub");
  EXPECT_EQ(FileAndFolder(std::string(131071, 'n')),
            "\"" + std::string(64, 'n') + "...\" in the folder " + here);
  const std::string deep = here + "/" + std::string(200, 'f') + "/g\nh";
  // A long folder keeps its first 32 characters and its last 96. Here the tail is 92 times 'f' and
  // the four characters of "/g\nh"; the newline counts as one although it is shown as two, so the
  // cut comes before the escaping.
  const std::string shown = FileAndFolder(deep + "/x");
  const std::string folderText = "\\n" + std::string(1, 'h');
  EXPECT_EQ(shown, "\"x\" in the folder " + deep.substr(0, 32) + "..." +
                       std::string(200, 'f').substr(0, 96 - 3 - 1) + "/g" + folderText)
      << shown;
  // The empty last part gives the path a trailing slash, which the text drops.
  EXPECT_EQ(FolderText(dir.path() / "db" / ""), "the folder " + here + "/db");
  EXPECT_EQ(FolderText("\x07"), "the folder " + here + "/\\x07");
}

TEST(ErrorDetail, NamesTheOuterStepFirstAndTheHintsLast) {
  RangeError error;
  EXPECT_EQ(error.detail(), "");
  error.AddHint("Try this.");
  error.AddContext("Line 3.");
  error.AddHint("Or that.");
  try {
    InContext("Reading \"x\".", [&] { throw error; });
  } catch (const RangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
    EXPECT_EQ(e.detail(), "Reading \"x\". Line 3. Try this. Or that.");
  }
  TempDir dir;
  EXPECT_EQ(FileAndFolder("sub/f.txt"), "\"f.txt\" in the folder " + (dir.path() / "sub").string());
}

TEST(OutputFile, AbandonKeepsEverythingAppended) {
  TempDir dir;
  OutputFile file;
  file.Create("out");
  std::string text(300000, 'x');
  file.Append(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const uint8_t tail[] = {'y', 'z'};
  file.Append(tail);
  // The file is read while the OutputFile still exists, so Abandon itself must have brought every
  // byte to it and cannot leave that to the destructor.
  file.Abandon();
  EXPECT_EQ(ReadText("out"), text + "yz");
}

TEST(OutputFile, CreateFailsWithTheUsersMessage) {
  TempDir dir;
  std::filesystem::create_directory("taken");
  OutputFile file;
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { file.Create("taken"); }, "File access denied"));
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  testing::WriteBytes("bank", std::string("old contents"));
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("bank", data);
  EXPECT_EQ(ReadText("bank"), "new");
  // A default-made directory_iterator marks the end, and "." and ".." are not listed, so a count
  // of 1 means "bank" alone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(WriteFileAtomically, AFailureLeavesTheOldFileWhole) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  const uint8_t data[] = {'n', 'e', 'w'};
  // The two saves fail for different reasons: a folder holds the target's name, and the target's
  // folder does not exist.
  EXPECT_THROW(WriteFileAtomically("folder", data), InOutError);
  EXPECT_THROW(WriteFileAtomically("missing/file", data), InOutError);
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  // Only "folder" may be left: the failed saves must take their temporaries with them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(ReadFileBytes, ReportsMissingFiles) {
  TempDir dir;
  EXPECT_TRUE(RaisesMessage<InOutError>([] { ReadFileBytes("nothing", 10); }, "File not found"));
}

TEST(ByteOrder, WritesAndReadsLowByteFirst) {
  // 1764036 is 0x001AEAC4, so C4 comes first and the zero byte last; 2000 is 0x07D0 and gives D0
  // 07.
  EXPECT_EQ(LittleEndianBytes(uint32_t{1764036}), (std::array<uint8_t, 4>{0xC4, 0xEA, 0x1A, 0x00}));
  EXPECT_EQ(LittleEndianBytes(uint16_t{2000}), (std::array<uint8_t, 2>{0xD0, 0x07}));
  const std::array<uint8_t, 4> bytes = {0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(FromLittleEndian<uint32_t>(bytes), 0xFFFFFFFBu);
}

TEST(ByteReader, ReadsInOrderAndFailsOnAShortInputWithoutMoving) {
  const uint8_t bytes[] = {'d', 'a', 't', 'a', 0x2A, 0x00, 0x00, 0x01, 0x10, 0x20, 0x30};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.Text(4), "data");
  EXPECT_EQ(reader.U32(), 0x0100002Au);
  // Text and U32 have used 8 of the 11 bytes, and a U32 needs four where three are left. The
  // failed read must not use them up: the U16 after it still finds 10 20, read as 0x2010.
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { reader.U32(); }, "Read beyond end of file"));
  EXPECT_EQ(reader.Remaining(), 3u);
  EXPECT_EQ(reader.U16(), 0x2010);
  EXPECT_EQ(reader.Take(1)[0], 0x30);
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { reader.Take(1); }, "Read beyond end of file"));
  // Taking nothing succeeds even at the end, where taking one byte fails.
  EXPECT_EQ(reader.Take(0).size(), 0u);
}

TEST(ByteWriter, WritesWhatByteReaderReadsBack) {
  ByteWriter writer;
  // The calls chain, and the type of the argument sets the width: uint8_t writes one byte. Text
  // writes its characters alone, without a length or a closing zero.
  writer.Text("fmt ").U32(0x0100002A).U16(0x2010).Write(uint8_t{0x30});
  const std::vector<uint8_t> expected = {'f', 'm', 't', ' ', 0x2A, 0, 0, 1, 0x10, 0x20, 0x30};
  ASSERT_EQ(writer.Bytes(), expected);
  ByteReader reader(writer.Bytes());
  EXPECT_EQ(reader.Text(4), "fmt ");
  EXPECT_EQ(reader.U32(), 0x0100002Au);
  EXPECT_EQ(reader.U16(), 0x2010);
  EXPECT_EQ(reader.Read<uint8_t>(), 0x30);
  EXPECT_EQ(reader.Remaining(), 0u);
}

// Gives the message of the error, or "read" when there was none, so a read that wrongly succeeds
// shows up as a mismatch.
std::string ReadFailure(const std::filesystem::path& path, size_t limit) {
  try {
    ReadFileBytes(path, limit);
  } catch (const Error& e) {
    return e.what();
  }
  return "read";
}

TEST(ReadFileBytes, ReadsUpToItsLimitAndRefusesWhatIsNoRegularFile) {
  TempDir dir;
  testing::WriteBytes("five", std::string("12345"));
  // The limit itself is allowed: five bytes pass with a limit of 5 and are refused with 4.
  EXPECT_EQ(ReadFileBytes("five", 5), (std::vector<uint8_t>{'1', '2', '3', '4', '5'}));
  EXPECT_EQ(ReadFailure("five", 4), "'five' is longer than 4 bytes");
  // Neither ends nor blocks without the checks: one reads until memory runs out, one waits
  // for a writer forever.
  EXPECT_EQ(ReadFailure("/dev/zero", 100), "'/dev/zero' is not a regular file");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_EQ(ReadFailure("pipe", 100), "'pipe' is not a regular file");
  std::filesystem::create_directory("folder");
  // A folder is no regular file either, but it gets the message that EISDIR has.
  EXPECT_EQ(ReadFailure("folder", 100), "File access denied");
}

TEST(QuoteForMessage, EscapesControlCharactersAndCutsLongTexts) {
  EXPECT_EQ(QuoteForMessage("abc"), "'abc'");
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(QuoteForMessage(std::string_view("1\0x", 3)), "'1\\x00x'");
  EXPECT_EQ(QuoteForMessage("a\r\nb\tc\x1b\x7f"), "'a\\r\\nb\\tc\\x1b\\x7f'");
  // 64 characters are shown whole; a longer text keeps its first 64 and gets "..." inside the
  // quotes.
  EXPECT_EQ(QuoteForMessage(std::string(64, 'x')), "'" + std::string(64, 'x') + "'");
  EXPECT_EQ(QuoteForMessage(std::string(100000, 'x')), "'" + std::string(64, 'x') + "...'");
  // A cut never splits a UTF-8 character: 63 'x' and a two-byte 'ä' keep the 'x' only.
  EXPECT_EQ(QuoteForMessage(std::string(63, 'x') + "\xc3\xa4yy"),
            "'" + std::string(63, 'x') + "...'");
  EXPECT_STREQ(NotAValidInteger(std::string_view("1\0", 2)).what(),
               "'1\\x00' is not a valid integer value");
}

// A name that is no UTF-8 text shows its stray bytes as \xNN, in a terminal and in a window
// alike, where a window would draw a replacement character for each; UTF-8 text stays as it is.
TEST(QuoteForMessage, EscapesBytesThatAreNoUtf8Text) {
  // The first case has characters of two, three and four bytes and stays unchanged. The others are
  // a lone lead byte, bytes that UTF-8 never uses, a continuation byte without a lead, a character
  // cut short, an overlong form, a surrogate and a value beyond U+10FFFF. Each of their stray
  // bytes is escaped by itself.
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x99\xaf \xf0\x9d\x84\x9e", "'caf\xc3\xa9 \xe2\x99\xaf \xf0\x9d\x84\x9e'"},
      {"latin\xe9.tnv", "'latin\\xe9.tnv'"},
      {"\xff\xfe", "'\\xff\\xfe'"},
      {"stray\x80", "'stray\\x80'"},
      {"cut \xe2\x99", "'cut \\xe2\\x99'"},
      {"overlong \xc0\xaf", "'overlong \\xc0\\xaf'"},
      {"surrogate \xed\xa0\x80", "'surrogate \\xed\\xa0\\x80'"},
      {"past U+10FFFF \xf4\x90\x80\x80", "'past U+10FFFF \\xf4\\x90\\x80\\x80'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteForMessage(c.text), c.quoted) << c.text;
  TempDir dir;
  EXPECT_EQ(FileAndFolder("bad\xff/x\xfe.tnv"),
            "\"x\\xfe.tnv\" in the folder " + dir.path().string() + "/bad\\xff");
  EXPECT_EQ(FolderText("\xa0"), "the folder " + dir.path().string() + "/\\xa0");
}

// A temporary name cannot be foreseen, so no link can be planted where a save will write.
TEST(WorkName, IsOfTheFixedFormAndNeverTheSameTwice) {
  const WorkName first(".tonvar-tmp-");
  const WorkName second(".tonvar-tmp-");
  EXPECT_NE(first.Text(), second.Text());
  for (const WorkName* name : {&first, &second}) {
    // Reset for each name, so that the id compared below can only come from this call of
    // IsWorkName.
    long pid = 0;
    EXPECT_TRUE(IsWorkName(name->Text(), ".tonvar-tmp-", pid)) << name->Text();
    EXPECT_EQ(pid, ::getpid());
  }
}

TEST(WriteFileAtomically, SavesThroughALinkIntoItsTarget) {
  TempDir dir;
  std::filesystem::create_directory("banks");
  testing::WriteBytes("banks/chip.txt", std::string("old"));
  std::filesystem::create_symlink("banks/chip.txt", "samples");
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("samples", data);
  // A plain rename onto "samples" would have put a regular file in place of the link.
  EXPECT_TRUE(std::filesystem::is_symlink("samples"));
  EXPECT_EQ(ReadText("banks/chip.txt"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("banks"), {}), 1);
}

// The names in a folder, sorted.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  // The iterator gives the entries in no fixed order and does not enter subfolders. Names that
  // start with a dot are included, so leftover builds and temporaries show up.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A folder holding the one file "v" with text.
void MakeFolder(const std::filesystem::path& folder, const std::string& text) {
  // Makes missing parents too and accepts a folder that exists, so "db/a" needs no "db" made
  // first.
  std::filesystem::create_directories(folder);
  testing::WriteBytes(folder / "v", text);
}

// No process has an id this high (the kernel's limit is 2^22).
const std::string kDeadPid = "99999999";
// Sixteen lower-case hexadecimal digits, the form in which a work name ends. "3", "mine" and
// upper-case digits in this place make it a user's name.
const std::string kSuffix = "0123456789abcdef";

TEST(LeftoversOfDeadProcesses, AreNamedInTheFixedFormByAProcessThatIsGone) {
  TempDir dir;
  const std::string self = std::to_string(::getpid());
  // The test runner runs.
  const std::string alive = std::to_string(::getppid());
  // Must live until the search below. Its name carries the same process id as the leftover of the
  // earlier process, so the id alone cannot tell the two apart.
  const WorkName held(".build-");
  const struct {
    std::string name;
    bool leftover;
  } cases[] = {
      {".build-" + kDeadPid + "-" + kSuffix, true},
      // An earlier process of this id left it: this one does not hold it.
      {".build-" + self + "-" + kSuffix, true},
      {held.Text(), false},
      {".build-" + alive + "-" + kSuffix, false},
      // Names a user may give that only start like a leftover.
      {".build-" + kDeadPid, false},
      {".build-" + kDeadPid + "-3", false},
      {".build-" + kDeadPid + "-mine", false},
      {".build-" + kDeadPid + "-" + kSuffix + ".old", false},
      {".build-" + kDeadPid + "-0123456789ABCDEF", false},
      {".build-0" + kDeadPid + "-" + kSuffix, false},
      {".build--" + kSuffix, false},
      {".other-" + kDeadPid + "-" + kSuffix, false},
  };
  std::set<std::string> expected;
  // Flipped before each use: the first case becomes a folder, the second a file, and so on.
  bool asFolder = false;
  for (const auto& c : cases) {
    // Files and folders alike.
    if ((asFolder = !asFolder))
      MakeFolder(c.name, "left");
    else
      testing::WriteBytes(c.name, std::string("left"));
    if (c.leftover) expected.insert(c.name);
  }
  std::set<std::string> found;
  for (const auto& path : LeftoversOfDeadProcesses(".", ".build-")) {
    // The paths come back joined to the folder that was searched, so they can be used as they are.
    EXPECT_EQ(path.parent_path(), ".");
    found.insert(path.filename().string());
  }
  EXPECT_EQ(found, expected);
  // A folder that does not exist has no leftovers; it is not an error.
  EXPECT_TRUE(LeftoversOfDeadProcesses("missing", ".build-").empty());
}

// A save removes what killed saves left in its folder, and nothing that merely looks like it.
TEST(WriteFileAtomically, RemovesOnlyTheTemporariesOfDeadProcesses) {
  TempDir dir;
  const std::string killed = ".tonvar-tmp-" + kDeadPid + "-" + kSuffix;
  // Each name misses part of the fixed form: three start with the name of the saved file, and the
  // one with the right prefix and a dead id ends in "backup" instead of the digits.
  const std::set<std::string> users = {"p.tnv.tmp-999999-backup", "p.tnv.tmp-4194303",
                                       ".tonvar-tmp-" + kDeadPid + "-backup", "p.tnv.bak"};
  testing::WriteBytes(killed, std::string("left by a killed save"));
  for (const std::string& name : users) testing::WriteBytes(name, std::string("the user's"));
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("p.tnv", data);
  std::set<std::string> expected = users;
  expected.insert("p.tnv");
  EXPECT_EQ(Names("."), expected);
  for (const std::string& name : users) EXPECT_EQ(ReadText(name), "the user's");
}

// "db" holds the previous a and b, or a alone; the build brings new ones of both.
TEST(FolderSwap, PutsTheBuiltFoldersInPlaceAndLeavesNothingBeside) {
  for (bool bExisted : {true, false}) {
    SCOPED_TRACE(bExisted ? "b replaced" : "b new");
    TempDir dir;
    MakeFolder("db/a", "old a");
    if (bExisted) MakeFolder("db/b", "old b");
    {
      // The inner block ends the life of the swap before the folder is listed, because the build
      // folder goes with the object.
      FolderSwap swap("db", ".build-");
      long pid = 0;
      EXPECT_EQ(swap.BuildFolder().parent_path(), "db");
      EXPECT_TRUE(IsWorkName(swap.BuildFolder().filename().string(), ".build-", pid));
      EXPECT_EQ(pid, ::getpid());
      // The constructor only chooses the name. Whoever builds creates the folder, with one
      // subfolder for each name given to SwapIn.
      EXPECT_FALSE(std::filesystem::exists(swap.BuildFolder()));
      MakeFolder(swap.BuildFolder() / "a", "new a");
      MakeFolder(swap.BuildFolder() / "b", "new b");
      swap.SwapIn({"a", "b"});
      EXPECT_EQ(ReadText("db/a/v"), "new a");
      EXPECT_EQ(ReadText("db/b/v"), "new b");
    }
    // The previous contents must be gone as well, not only the build folder.
    EXPECT_EQ(Names("db"), (std::set<std::string>{"a", "b"}));
  }
}

// The second folder was never built: the first is swapped back, and the build goes. A
// namesake that is no folder is refused before anything is swapped.
TEST(FolderSwap, AFailedSwapPutsBackWhatItSwapped) {
  TempDir dir;
  MakeFolder("db/a", "old a");
  MakeFolder("db/b", "old b");
  testing::WriteBytes("db/c", std::string("a file"));
  {
    FolderSwap swap("db", ".build-");
    MakeFolder(swap.BuildFolder() / "a", "new a");
    MakeFolder(swap.BuildFolder() / "c", "new c");
    EXPECT_TRUE(RaisesMessage<InOutError>([&] { swap.SwapIn({"a", "b"}); }, "File not found"));
    EXPECT_TRUE(RaisesMessage<InOutError>(
        [&] {
          // Both folders are built this time; the obstacle is the file "db/c", so the message
          // names the place and not the build.
          swap.SwapIn({"a", "c"});
        },
        "'db/c' is not a folder"));
    EXPECT_EQ(ReadText("db/a/v"), "old a");
    EXPECT_EQ(ReadText("db/b/v"), "old b");
    EXPECT_EQ(ReadText("db/c"), "a file");
  }
  EXPECT_EQ(Names("db"), (std::set<std::string>{"a", "b", "c"}));
}

// Builds of killed runs go whole, as does one an earlier process of this id left; a build
// whose process runs is left to it, and so is a user's folder that only looks like a build.
TEST(FolderSwap, RemovesTheBuildsOfDeadProcesses) {
  TempDir dir;
  const std::string alive = ".build-" + std::to_string(::getppid()) + "-" + kSuffix;
  const std::string mine = ".build-" + kDeadPid + "-mine";
  MakeFolder("db/a", "old a");
  MakeFolder("db/.build-" + kDeadPid + "-" + kSuffix + "/a", "killed");
  // The id is that of this very process, but no object here holds the name, so it counts as left
  // behind.
  MakeFolder("db/.build-" + std::to_string(::getpid()) + "-" + kSuffix + "/a", "same id, earlier");
  MakeFolder("db/" + alive + "/a", "running");
  MakeFolder("db/" + mine + "/a", "the user's");
  // The constructor does the clearing: nothing else is called before the check. Its own build
  // folder is not listed because nobody has created it.
  FolderSwap swap("db", ".build-");
  EXPECT_EQ(Names("db"), (std::set<std::string>{"a", alive, mine}));
  EXPECT_EQ(ReadText("db/" + alive + "/a/v"), "running");
  EXPECT_EQ(ReadText("db/" + mine + "/a/v"), "the user's");
}

// A folder of the database that is a link stays one: its target gets the new contents, on
// another file system too, where the build is copied across.
TEST(FolderSwap, SwapsALinkedFolderAtItsTargetAndKeepsTheLink) {
  TempDir dir;
  std::vector<std::filesystem::path> targets = {dir.path() / "elsewhere"};
  struct stat here {
  }, shm{};
  // Equal st_dev values mean the same file system, within which a folder can simply be renamed.
  // /dev/shm is tried only where it lies on another one; elsewhere the first target is the whole
  // test. The process id in the name keeps runs at the same time apart.
  if (::stat("/dev/shm", &shm) == 0 && ::stat(".", &here) == 0 && shm.st_dev != here.st_dev)
    targets.push_back("/dev/shm/tonvar-swap-" + std::to_string(::getpid()));
  for (const std::filesystem::path& target : targets) {
    SCOPED_TRACE(target.string());
    MakeFolder(target / "a-data", "old a");
    // Clears "db" of the round before. remove_all deletes a link itself and does not follow it, so
    // the target's contents stay.
    std::filesystem::remove_all("db");
    MakeFolder("db/b", "old b");
    std::filesystem::create_directory_symlink(target / "a-data", "db/a");
    {
      FolderSwap swap("db", ".build-");
      MakeFolder(swap.BuildFolder() / "a", "new a");
      MakeFolder(swap.BuildFolder() / "b", "new b");
      swap.SwapIn({"a", "b"});
    }
    EXPECT_TRUE(std::filesystem::is_symlink("db/a"));
    EXPECT_EQ(ReadText(target / "a-data/v"), "new a");
    EXPECT_EQ(ReadText("db/b/v"), "new b");
    // Swapping at the target must leave nothing beside it either, neither a copied build nor the
    // previous folder.
    EXPECT_EQ(Names(target), (std::set<std::string>{"a-data"}));
    EXPECT_EQ(Names("db"), (std::set<std::string>{"a", "b"}));
    // This target lies outside the temporary folder, so the test removes it itself.
    if (target != targets.front()) std::filesystem::remove_all(target);
  }
}

// A regular file, through a link too, is replaced only by Commit, keeping its permissions;
// until then the writer fills a temporary beside it, which goes with the object.
TEST(StagedOutput, ReplacesARegularFileOnlyWhenCommitted) {
  TempDir dir;
  testing::WriteBytes("out.wav", std::string("previous"));
  // Set by chmod because the mode a new file gets depends on the umask. 0640 is compared again at
  // the end.
  ASSERT_EQ(::chmod("out.wav", 0640), 0);
  std::filesystem::create_symlink("out.wav", "link.wav");
  const std::set<std::string> names = {"out.wav", "link.wav"};
  // The order matters: the round without Commit must leave "previous" in place for the next one,
  // which replaces it.
  for (bool commit : {false, true}) {
    {
      StagedOutput output("link.wav");
      EXPECT_FALSE(output.Straight());
      EXPECT_TRUE(output.CanSeek());
      EXPECT_EQ(output.WritePath().parent_path(), ".");
      testing::WriteBytes(output.WritePath(), std::string("new"));
      EXPECT_EQ(ReadText("out.wav"), "previous");
      if (commit) output.Commit();
    }
    EXPECT_EQ(Names("."), names);
    EXPECT_EQ(ReadText("out.wav"), commit ? "new" : "previous");
  }
  EXPECT_TRUE(std::filesystem::is_symlink("link.wav"));
  struct stat info {};
  ASSERT_EQ(::stat("out.wav", &info), 0);
  // st_mode also holds the file type; the mask keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// What is not a regular file is written straight and never replaced; a WAV needs an output
// that can seek back to its header.
TEST(StagedOutput, WritesFifosAndDevicesStraight) {
  TempDir dir;
  ASSERT_TRUE(testing::MakeFifo("pipe"));
  // Making a device node usually needs privileges, so a failure here drops the device case instead
  // of failing the test.
  const bool device = testing::MakeNullDevice("null");
  std::filesystem::create_symlink("pipe", "pipe-link");
  const struct {
    const char* name;
    bool straight;
    bool seeks;
  } cases[] = {{"pipe", true, false},
               {"pipe-link", true, false},
               {"null", true, true},
               {"new.bin", false, true}};
  for (const auto& c : cases) {
    // Turned into a std::string to compare the characters; comparing two const char* would compare
    // addresses.
    if (std::string(c.name) == "null" && !device) continue;
    // Nobody holds the other end of the pipe, so an open that waits for a reader would hang here.
    StagedOutput output(c.name);
    EXPECT_EQ(output.Straight(), c.straight) << c.name;
    EXPECT_EQ(output.CanSeek(), c.seeks) << c.name;
    if (c.straight) {
      EXPECT_EQ(output.WritePath(), c.name);
    }
    // Called for the straight outputs too, where it must replace nothing: the types are checked
    // after the loop.
    output.Commit();
  }
  EXPECT_EQ(std::filesystem::status("pipe").type(), std::filesystem::file_type::fifo);
  if (device) {
    EXPECT_EQ(std::filesystem::status("null").type(), std::filesystem::file_type::character);
  }
  // Nothing was written: the staged new file was committed empty.
  EXPECT_EQ(ReadText("new.bin"), "");
  std::filesystem::create_directory("folder");
  EXPECT_TRUE(
      RaisesMessage<InOutError>([] { StagedOutput output("folder"); }, "File access denied"));
}

TEST(RefuseOutputsOverInputs, CatchesEveryNameOfAnInput) {
  TempDir dir;
  testing::WriteBytes("song.tnv", std::string("module"));
  testing::WriteBytes("samples", std::string("bank"));
  // A hard link is a second name of equal standing, so comparing paths cannot reveal it, resolved
  // or not.
  std::filesystem::create_hard_link("song.tnv", "second-name.tnv");
  std::filesystem::create_symlink("samples", "bank-link");
  const std::vector<std::filesystem::path> inputs = {"song.tnv", "samples"};
  for (const char* output : {"song.tnv", "second-name.tnv", "bank-link", "./samples"}) {
    // "new.wav" does not exist and comes first: a harmless output must not end the search before
    // the second is looked at.
    const std::vector<std::filesystem::path> outputs = {"new.wav", output};
    EXPECT_THROW(RefuseOutputsOverInputs(outputs, inputs), Error) << output;
  }
  // None of these exists, and "samples2" only begins like an input.
  const std::vector<std::filesystem::path> fine = {"new.wav", "samples2", "Kobtap.bin"};
  EXPECT_NO_THROW(RefuseOutputsOverInputs(fine, inputs));
  // Two outputs in one place, existing or not, would leave only the one written last.
  testing::WriteBytes("out", std::string("earlier"));
  std::filesystem::create_directory("sub");
  // The pairs are one existing file written in two ways, a file that does not exist yet, and a
  // link beside the path of its target. "sub" exists so that "sub/.." leads back here.
  for (const auto& [first, second] :
       {std::pair{"out", "./out"}, {"new", "sub/../new"}, {"bank-link", "sub/../samples"}}) {
    const std::vector<std::filesystem::path> outputs = {first, second};
    // With no inputs given, only the comparison of the outputs with each other can raise the
    // error. The message names the later one first, both as the user wrote them.
    EXPECT_TRUE(RaisesMessage<Error>(
        [&] { RefuseOutputsOverInputs(outputs, {}); },
        "Output '" + std::string(second) + "' is the same file as the output '" + first + "'"))
        << second;
  }
  try {
    const std::vector<std::filesystem::path> outputs = {"second-name.tnv"};
    RefuseOutputsOverInputs(outputs, inputs);
  } catch (const Error& e) {
    // The hard link is reported under the name given as output, beside the name of the input it
    // shares its file with.
    EXPECT_STREQ(e.what(), "Output 'second-name.tnv' is the same file as the input 'song.tnv'");
  }
}

}  // namespace
}  // namespace tonvar
