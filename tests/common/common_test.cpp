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
#include "common/output_file.h"
#include "common/text_convert.h"
#include "common/text_lines.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::RaisesMessage;
using testing::ReadText;
using testing::TempDir;

// "'text' complaint"
std::string Quoted(std::string_view text, std::string_view complaint) {
  return std::string("'").append(text).append("' ").append(complaint);
}

TEST(StrToInt, AcceptsBlanksSignAndDigitsOnly) {
  struct Case {
    const char* text;
    int32_t value;
  };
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
  std::string saved = previous ? previous : "C";
  EXPECT_EQ(LocaleDecimalSeparator(), ".");
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no comma locale installed";
  EXPECT_EQ(LocaleDecimalSeparator(), ",");
  EXPECT_EQ(StrToFloat("1.5"), 1.5L);
  EXPECT_EQ(StrToFloat("1,5"), 1.5L);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StrToFloat, RefusesNonNumbers) {
  for (const char* text : {"", "7;9", "1,7,1", "e5", "1e", "abc", "0x1p3", "nan", "1 2"}) {
    EXPECT_TRUE(RaisesMessage<ConvertError>([&] { StrToFloat(text); },
                                            Quoted(text, "is not a valid floating point value")));
  }
}

TEST(TextLines, EndsLinesAtCarriageReturnAndSkipsOneLineFeed) {
  TextLines lines("a\r\nb\rc\nd\r\n\r\ne");
  std::vector<std::string> got;
  while (!lines.AtEnd()) got.emplace_back(lines.Next());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c\nd", "", "e"}));
  EXPECT_EQ(lines.Next(), "");
}

TEST(InOutErrors, MapTheOperatingSystemsErrorsOntoUserMessages) {
  EXPECT_STREQ(InOutErrorFromErrno(ENOENT).what(), "File not found");
  EXPECT_STREQ(InOutErrorFromErrno(EACCES).what(), "File access denied");
  EXPECT_STREQ(InOutErrorFromErrno(EISDIR).what(), "File access denied");
  EXPECT_STREQ(InOutErrorFromErrno(ENOSPC).what(), "Disk full");
  EXPECT_STREQ(ReadBeyondEndOfFile().what(), "Read beyond end of file");
  EXPECT_EQ(std::string(InOutErrorFromErrno(EIO).what()), "I/O error " + std::to_string(EIO));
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
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(WriteFileAtomically, AFailureLeavesTheOldFileWhole) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  const uint8_t data[] = {'n', 'e', 'w'};
  EXPECT_THROW(WriteFileAtomically("folder", data), InOutError);
  EXPECT_THROW(WriteFileAtomically("missing/file", data), InOutError);
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(ReadFileBytes, ReportsMissingFiles) {
  TempDir dir;
  EXPECT_TRUE(RaisesMessage<InOutError>([] { ReadFileBytes("nothing", 10); }, "File not found"));
}

TEST(ByteOrder, WritesAndReadsLowByteFirst) {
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
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { reader.U32(); }, "Read beyond end of file"));
  EXPECT_EQ(reader.Remaining(), 3u);
  EXPECT_EQ(reader.U16(), 0x2010);
  EXPECT_EQ(reader.Take(1)[0], 0x30);
  EXPECT_TRUE(RaisesMessage<InOutError>([&] { reader.Take(1); }, "Read beyond end of file"));
  EXPECT_EQ(reader.Take(0).size(), 0u);
}

TEST(ByteWriter, WritesWhatByteReaderReadsBack) {
  ByteWriter writer;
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
  EXPECT_EQ(ReadFileBytes("five", 5), (std::vector<uint8_t>{'1', '2', '3', '4', '5'}));
  EXPECT_EQ(ReadFailure("five", 4), "'five' is longer than 4 bytes");
  // Neither ends nor blocks without the checks: one reads until memory runs out, one waits
  // for a writer forever.
  EXPECT_EQ(ReadFailure("/dev/zero", 100), "'/dev/zero' is not a regular file");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_EQ(ReadFailure("pipe", 100), "'pipe' is not a regular file");
  std::filesystem::create_directory("folder");
  EXPECT_EQ(ReadFailure("folder", 100), "File access denied");
}

TEST(QuoteForMessage, EscapesControlCharactersAndCutsLongTexts) {
  EXPECT_EQ(QuoteForMessage("abc"), "'abc'");
  EXPECT_EQ(QuoteForMessage(std::string_view("1\0x", 3)), "'1\\x00x'");
  EXPECT_EQ(QuoteForMessage("a\r\nb\tc\x1b\x7f"), "'a\\r\\nb\\tc\\x1b\\x7f'");
  EXPECT_EQ(QuoteForMessage(std::string(64, 'x')), "'" + std::string(64, 'x') + "'");
  EXPECT_EQ(QuoteForMessage(std::string(100000, 'x')), "'" + std::string(64, 'x') + "...'");
  // A cut never splits a UTF-8 character: 63 'x' and a two-byte 'ä' keep the 'x' only.
  EXPECT_EQ(QuoteForMessage(std::string(63, 'x') + "\xc3\xa4yy"),
            "'" + std::string(63, 'x') + "...'");
  EXPECT_STREQ(NotAValidInteger(std::string_view("1\0", 2)).what(),
               "'1\\x00' is not a valid integer value");
}

TEST(WriteFileAtomically, NeverFollowsALinkAtATemporaryName) {
  TempDir dir;
  testing::WriteBytes("bank", std::string("old"));
  testing::WriteBytes("victim", std::string("precious"));
  // The names a save of this process would have used for its temporary file.
  const std::string pid = std::to_string(::getpid());
  for (const std::string& suffix : {pid, pid + "-0", pid + "-1"})
    std::filesystem::create_symlink("victim", "bank.tmp-" + suffix);
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("bank", data);
  EXPECT_EQ(ReadText("victim"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink("bank"));
  EXPECT_EQ(ReadText("bank"), "new");
}

TEST(WriteFileAtomically, SavesThroughALinkIntoItsTarget) {
  TempDir dir;
  std::filesystem::create_directory("banks");
  testing::WriteBytes("banks/chip.txt", std::string("old"));
  std::filesystem::create_symlink("banks/chip.txt", "samples");
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("samples", data);
  EXPECT_TRUE(std::filesystem::is_symlink("samples"));
  EXPECT_EQ(ReadText("banks/chip.txt"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("banks"), {}), 1);
}

TEST(WriteFileAtomically, RemovesTemporariesOfDeadProcesses) {
  TempDir dir;
  // No process has an id this high (the kernel's limit is 2^22).
  testing::WriteBytes("bank.tmp-99999999-0", std::string("left by a killed save"));
  testing::WriteBytes("bank.tmp-" + std::to_string(::getpid()) + "-7", std::string("live"));
  const uint8_t data[] = {'n', 'e', 'w'};
  WriteFileAtomically("bank", data);
  EXPECT_FALSE(std::filesystem::exists("bank.tmp-99999999-0"));
  EXPECT_TRUE(std::filesystem::exists("bank.tmp-" + std::to_string(::getpid()) + "-7"));
}

// The names in a folder, sorted.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A folder holding the one file "v" with text.
void MakeFolder(const std::filesystem::path& folder, const std::string& text) {
  std::filesystem::create_directories(folder);
  testing::WriteBytes(folder / "v", text);
}

TEST(LeftoversOfDeadProcesses, AreNamedByThePrefixAndTheIdOfAProcessThatIsGone) {
  TempDir dir;
  // No process has an id this high (the kernel's limit is 2^22); the test runner's runs.
  const std::string dead = "99999999";
  const std::string alive = std::to_string(::getppid());
  const struct {
    std::string name;
    bool leftover;
  } cases[] = {
      {".build-" + dead, true},
      {".build-" + dead + "-3", true},
      {".build-" + dead + ".old", true},
      {".build-" + alive, false},
      {".build-", false},
      {".build-x" + dead, false},
      {"build-" + dead, false},
      {".other-" + dead, false},
  };
  std::set<std::string> expected;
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
    EXPECT_EQ(path.parent_path(), ".");
    found.insert(path.filename().string());
  }
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(LeftoversOfDeadProcesses("missing", ".build-").empty());
}

// "db" holds the previous a and b, or a alone; the build brings new ones of both.
TEST(FolderSwap, PutsTheBuiltFoldersInPlaceAndLeavesNothingBeside) {
  for (bool bExisted : {true, false}) {
    SCOPED_TRACE(bExisted ? "b replaced" : "b new");
    TempDir dir;
    MakeFolder("db/a", "old a");
    if (bExisted) MakeFolder("db/b", "old b");
    {
      FolderSwap swap("db", ".build-");
      EXPECT_EQ(swap.BuildFolder(),
                std::filesystem::path("db/.build-" + std::to_string(::getpid())));
      EXPECT_FALSE(std::filesystem::exists(swap.BuildFolder()));
      MakeFolder(swap.BuildFolder() / "a", "new a");
      MakeFolder(swap.BuildFolder() / "b", "new b");
      swap.SwapIn({"a", "b"});
      EXPECT_EQ(ReadText("db/a/v"), "new a");
      EXPECT_EQ(ReadText("db/b/v"), "new b");
    }
    EXPECT_EQ(Names("db"), (std::set<std::string>{"a", "b"}));
  }
}

// The second folder was never built: the first is swapped back, and the build goes.
TEST(FolderSwap, AFailedSwapPutsBackWhatItSwapped) {
  TempDir dir;
  MakeFolder("db/a", "old a");
  MakeFolder("db/b", "old b");
  {
    FolderSwap swap("db", ".build-");
    MakeFolder(swap.BuildFolder() / "a", "new a");
    EXPECT_TRUE(RaisesMessage<InOutError>([&] { swap.SwapIn({"a", "b"}); }, "File not found"));
    EXPECT_EQ(ReadText("db/a/v"), "old a");
    EXPECT_EQ(ReadText("db/b/v"), "old b");
  }
  EXPECT_EQ(Names("db"), (std::set<std::string>{"a", "b"}));
}

// Builds of killed runs go whole, as does one an earlier process of this id left; a build
// whose process runs is left to it.
TEST(FolderSwap, RemovesTheBuildsOfDeadProcesses) {
  TempDir dir;
  const std::string alive = ".build-" + std::to_string(::getppid());
  MakeFolder("db/a", "old a");
  MakeFolder("db/.build-99999999/a", "killed");
  MakeFolder("db/.build-" + std::to_string(::getpid()) + "/a", "same id, earlier");
  MakeFolder("db/" + alive + "/a", "running");
  FolderSwap swap("db", ".build-");
  EXPECT_EQ(Names("db"), (std::set<std::string>{"a", alive}));
  EXPECT_EQ(ReadText("db/" + alive + "/a/v"), "running");
}

TEST(RefuseOutputsOverInputs, CatchesEveryNameOfAnInput) {
  TempDir dir;
  testing::WriteBytes("song.tnv", std::string("module"));
  testing::WriteBytes("samples", std::string("bank"));
  std::filesystem::create_hard_link("song.tnv", "second-name.tnv");
  std::filesystem::create_symlink("samples", "bank-link");
  const std::vector<std::filesystem::path> inputs = {"song.tnv", "samples"};
  for (const char* output : {"song.tnv", "second-name.tnv", "bank-link", "./samples"}) {
    const std::vector<std::filesystem::path> outputs = {"new.wav", output};
    EXPECT_THROW(RefuseOutputsOverInputs(outputs, inputs), Error) << output;
  }
  const std::vector<std::filesystem::path> fine = {"new.wav", "samples2", "Kobtap.bin"};
  EXPECT_NO_THROW(RefuseOutputsOverInputs(fine, inputs));
  try {
    const std::vector<std::filesystem::path> outputs = {"second-name.tnv"};
    RefuseOutputsOverInputs(outputs, inputs);
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Output 'second-name.tnv' is the same file as the input 'song.tnv'");
  }
}

}  // namespace
}  // namespace tonvar
