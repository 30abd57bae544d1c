// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer under a full disk, a failing device and a kill at chosen byte counts. Each writer
// states what must survive, byte for byte: the previous file of a save or an output, and the
// inputs of a render. Nothing may be left beside them once a fault-free run has followed a
// killed one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "notefinder/analysis/analysis_database.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;

struct Fault {
  std::string op;  // write, fsync, close, rename or kill
  long long after;
  int errnum;
  int signal = 0;  // kill: the signal sent, SIGKILL when 0
};

// Outside the case's folder, which is compared before and after.
fs::path StderrPath() {
  return fs::temp_directory_path() / ("tonvar-fault-" + std::to_string(::getpid()) + ".txt");
}

// Where a writer's standard output goes when it is the output: a regular file, which the shim
// fails as it fails any other, outside the case's folder.
fs::path StdoutPath() {
  return fs::temp_directory_path() / ("tonvar-fault-" + std::to_string(::getpid()) + ".out");
}

// Runs argv with the shim preloaded, its standard output to stdoutFile and its temporary folder
// tmpdir when given; returns the exit code, or 128 + the signal.
int RunUnderFault(const std::vector<std::string>& argv, const Fault& fault,
                  const fs::path& stdoutFile = "/dev/null", const fs::path& tmpdir = {}) {
  const fs::path stderrPath = StderrPath();
  pid_t child = ::fork();
  if (child == 0) {
    ::setenv("LD_PRELOAD", FAULT_SHIM, 1);
    ::setenv("TONVAR_FAULT_OP", fault.op.c_str(), 1);
    ::setenv("TONVAR_FAULT_AFTER", std::to_string(fault.after).c_str(), 1);
    ::setenv("TONVAR_FAULT_ERRNO", std::to_string(fault.errnum).c_str(), 1);
    if (fault.signal) ::setenv("TONVAR_FAULT_SIGNAL", std::to_string(fault.signal).c_str(), 1);
    if (!tmpdir.empty()) ::setenv("TMPDIR", tmpdir.c_str(), 1);
    // A sanitized build may preload only behind its runtime when told so.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    if (!std::freopen(stderrPath.c_str(), "w", stderr) ||
        !std::freopen(stdoutFile.c_str(), "w", stdout))
      std::_Exit(127);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every file under dir (links not followed) with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    files[name] = entry.is_regular_file() ? ReadText(entry.path()) : "<not a file>";
  }
  return files;
}

// A folder's files, without what a killed run may leave for the next one to remove.
std::map<std::string, std::string> Contents(const fs::path& kept) {
  if (fs::is_directory(kept)) {
    std::map<std::string, std::string> files = Snapshot(kept);
    std::erase_if(files, [](const auto& file) { return file.first.starts_with(".tonvar-tmp-"); });
    return files;
  }
  return {{kept.string(), fs::exists(kept) ? ReadText(kept) : "<gone>"}};
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

fs::path StemName(int channel) {
  return "parts/song-channel" + std::to_string(channel) + ".wav";
}

struct Writer {
  std::string name;
  std::vector<std::string> argv;
  // The files or folders whose previous contents must survive whole: first what the writer
  // replaces, then the inputs, which it must not change.
  std::vector<fs::path> kept;
  long long bytes;  // about what a complete run writes (the demo song, the shipped bank)
  // The output is standard output: nothing is replaced, and kept holds only the inputs.
  bool toStandardOutput = false;
};

class FaultInjection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = new TempDir();
    const Fault none{"none", 0, 0};
    ASSERT_EQ(RunUnderFault({TONVAR_CLI, "analyze", "--out", "base-db"}, none), 0);
    for (const auto& entry : fs::recursive_directory_iterator("base-db"))
      if (entry.is_regular_file()) databaseBytes_ += static_cast<long long>(entry.file_size());
    basePath_ = new fs::path(base_->path());
  }
  static void TearDownTestSuite() {
    delete base_;
    delete basePath_;
  }

  // The previous files of a case: a module, a bank, a render's outputs, and a database that
  // differs from what analyze writes (line 2 of a peak file is not read), so that a rewrite
  // shows.
  void PrepareFolder(bool withDatabase) {
    fs::copy_file(fs::path(TONVAR_SOURCE_DIR) / "examples/demo.tnv", "song.tnv");
    fs::copy_file(fs::path(TONVAR_SOURCE_DIR) / "examples/melody.mid", "tune.mid");
    // A line past the 48th is never read: it sets the bank apart from what make-bank writes.
    testing::WriteBytes(
        "samples", ReadText(fs::path(TONVAR_SOURCE_DIR) / "data/samples") + "previous run\r\n");
    testing::WriteBytes("out.wav", std::string("previous preview"));
    testing::WriteBytes("out.bin", std::string("previous binary"));
    testing::WriteBytes("out.tzx", std::string("previous TZX image"));
    testing::WriteBytes("out.tap", std::string("previous TAP image"));
    testing::WriteBytes("out.flac", std::string("previous FLAC"));
    fs::create_directory("parts");
    for (int channel = 1; channel <= 4; ++channel)
      testing::WriteBytes(StemName(channel), "previous stem " + std::to_string(channel));
    if (!withDatabase) return;
    fs::create_directory("db");
    fs::copy(*basePath_ / "base-db", "db", fs::copy_options::recursive);
    std::string peaks = ReadText("db/freqs/1");
    const size_t second = peaks.find("\r\n") + 2;
    peaks.replace(second, peaks.find("\r\n", second) - second, "previous run");
    testing::WriteBytes("db/freqs/1", peaks);
  }

  static inline TempDir* base_ = nullptr;
  static inline fs::path* basePath_ = nullptr;
  static inline long long databaseBytes_ = 0;
};

std::vector<Writer> Writers(long long databaseBytes, const fs::path& baseDb) {
  const std::string tonvar = TONVAR_CLI;
  return {
      {"module save", {SAVE_TOOL, "module", "song.tnv"}, {"song.tnv"}, 32825},
      {"bank save", {SAVE_TOOL, "bank", "samples"}, {"samples"}, 384},
      {"sample store", {SAVE_TOOL, "store", "samples"}, {"samples"}, 5000},
      {"make-bank",
       {tonvar, "make-bank", "--db", baseDb.string(), "--out", "samples"},
       {"samples"},
       5000},
      {"analyze", {tonvar, "analyze", "--out", "db"}, {"db/freqs", "db/fft"}, databaseBytes},
      {"render --wav",
       {tonvar, "render", "song.tnv", "--wav", "out.wav"},
       {"out.wav", "song.tnv", "samples"},
       1150000},
      {"render --bin",
       {tonvar, "render", "song.tnv", "--bin", "out.bin"},
       {"out.bin", "song.tnv", "samples"},
       3400},
      {"render --tzx",
       {tonvar, "render", "song.tnv", "--tzx", "out.tzx"},
       {"out.tzx", "song.tnv", "samples"},
       2457},
      {"render --tap",
       {tonvar, "render", "song.tnv", "--tap", "out.tap"},
       {"out.tap", "song.tnv", "samples"},
       2622},
      {"import-midi",
       {tonvar, "import-midi", "tune.mid", "--out", "song.tnv"},
       {"song.tnv", "tune.mid", "samples"},
       32825},
      {"import-midi --out -",
       {tonvar, "import-midi", "tune.mid", "--out", "-"},
       {"tune.mid", "samples"},
       32825,
       true},
      {"render --tape-wav",
       {tonvar, "render", "song.tnv", "--tape-wav", "out.wav"},
       {"out.wav", "song.tnv", "samples"},
       2846272},
      {"render --audio",
       {tonvar, "render", "song.tnv", "--audio", "out.wav"},
       {"out.wav", "song.tnv", "samples"},
       1121840},
      {"render --audio FLAC",
       {tonvar, "render", "song.tnv", "--audio", "out.flac"},
       {"out.flac", "song.tnv", "samples"},
       1045250},
      {"render --stems",
       {tonvar, "render", "song.tnv", "--stems", "parts"},
       {"parts", "song.tnv", "samples"},
       4 * 1121840},
  };
}

std::vector<Fault> Faults(const Writer& writer) {
  const long long bytes = writer.bytes;
  // The database is large: fewer marks keep the run short.
  if (writer.name == "analyze")
    return {{"write", 0, ENOSPC},   {"write", bytes / 2, ENOSPC},
            {"kill", bytes / 2, 0}, {"kill", bytes - 1, 0},
            {"fsync", 0, EIO},      {"rename", 0, EIO}};
  std::vector<Fault> faults;
  for (long long after : {0LL, 1LL, bytes / 2, bytes - 1}) {
    faults.push_back({"write", after, ENOSPC});
    faults.push_back({"kill", after, 0});
  }
  faults.push_back({"write", bytes / 3, EIO});
  for (const char* op : {"fsync", "close", "rename"}) faults.push_back({op, 0, EIO});
  return faults;
}

std::string Describe(const Writer& writer, const Fault& fault) {
  return writer.name + ", " + fault.op + " after " + std::to_string(fault.after) + " bytes";
}

TEST_F(FaultInjection, NoWriterLosesAFileItMustKeep) {
  int cases = 0;
  int lost = 0;
  for (const Writer& writer : Writers(databaseBytes_, *basePath_ / "base-db")) {
    for (const Fault& fault : Faults(writer)) {
      SCOPED_TRACE(Describe(writer, fault));
      TempDir dir;
      PrepareFolder(writer.name == "analyze");
      std::vector<std::map<std::string, std::string>> before;
      for (const fs::path& kept : writer.kept) before.push_back(Contents(kept));
      const std::set<std::string> namesBefore = Names(".");
      const std::set<std::string> partsBefore = Names("parts");

      const fs::path out = writer.toStandardOutput ? StdoutPath() : fs::path("/dev/null");
      const int code = RunUnderFault(writer.argv, fault, out);
      ++cases;
      const bool killed = code == 128 + SIGKILL;
      // A writer either finishes, reports the failure (exit 1), or is killed: never a crash.
      EXPECT_TRUE(code == 0 || code == 1 || killed)
          << "exit " << code << ": " << ReadText(StderrPath());
      if (code == 0) continue;  // the fault never struck; the file is new

      for (size_t i = 0; i < writer.kept.size(); ++i) {
        const fs::path& kept = writer.kept[i];
        if (Contents(kept) != before[i]) {
          ++lost;
          ADD_FAILURE() << kept << " changed";
        }
      }
      // What a killed run left is removed by the next run, which then writes the new file.
      if (killed) {
        ASSERT_EQ(RunUnderFault(writer.argv, Fault{"none", 0, 0}, out), 0);
      }
      if (writer.name == "analyze") {
        AnalysisDatabase db;
        EXPECT_NO_THROW(LoadAnalysisDatabase(db, "db"));
        if (killed) {
          EXPECT_EQ(Names("db"), (std::set<std::string>{"fft", "freqs"}));
          EXPECT_TRUE(Snapshot("db") == Snapshot(*basePath_ / "base-db")) << "no fresh database";
        }
      } else {
        EXPECT_EQ(Names("."), namesBefore) << "a temporary file was left behind";
        EXPECT_EQ(Names("parts"), partsBefore) << "a temporary file was left among the stems";
        if (killed && !writer.toStandardOutput) {
          EXPECT_NE(Contents(writer.kept[0]), before[0]) << "no fresh file";
        }
      }
    }
  }
  fs::remove(StderrPath());
  fs::remove(StdoutPath());
  std::cout << "fault cases tried: " << cases << ", files lost: " << lost << "\n";
  EXPECT_EQ(lost, 0);
}

// The audio writers, each with its file in the message, never a scratch file's name.
std::vector<Writer> AudioWriters() {
  const std::string tonvar = TONVAR_CLI;
  return {
      {"\"out.wav\"", {tonvar, "render", "song.tnv", "--audio", "out.wav"}, {}, 1121840},
      {"\"out.flac\"", {tonvar, "render", "song.tnv", "--audio", "out.flac"}, {}, 1045250},
      {"\"song-channel1.wav\"", {tonvar, "render", "song.tnv", "--stems", "parts"}, {}, 1121840},
  };
}

TEST_F(FaultInjection, AFullDiskIsSaidOfTheUsersAudioFile) {
  for (const Writer& writer : AudioWriters()) {
    for (long long after : {0LL, writer.bytes / 2}) {
      const Fault fault{"write", after, ENOSPC};
      SCOPED_TRACE(Describe(writer, fault));
      TempDir dir;
      PrepareFolder(false);
      ASSERT_EQ(RunUnderFault(writer.argv, fault), 1);
      const std::string err = ReadText(StderrPath());
      EXPECT_EQ(err.substr(0, err.find('\n')), "Disk full");
      EXPECT_NE(err.find("Writing the audio file " + writer.name + " in the folder"),
                std::string::npos)
          << err;
    }
  }
  fs::remove(StderrPath());
}

// Interrupted, terminated or cut off from its reader half way, a run leaves nothing: neither
// in the temporary folder nor beside its outputs.
TEST_F(FaultInjection, ASignalLeavesNoScratchFile) {
  const std::string tonvar = TONVAR_CLI;
  const std::vector<Writer> writers = {
      {"--audio", {tonvar, "render", "song.tnv", "--audio", "out.wav"}, {}, 1121840},
      {"--audio FLAC", {tonvar, "render", "song.tnv", "--audio", "out.flac"}, {}, 1045250},
      {"--stems", {tonvar, "render", "song.tnv", "--stems", "parts"}, {}, 4 * 1121840},
      {"--wav", {tonvar, "render", "song.tnv", "--wav", "out.wav"}, {}, 1150000},
      {"--wav -", {tonvar, "render", "song.tnv", "--wav", "-"}, {}, 1150000},
  };
  for (const Writer& writer : writers) {
    for (int signal : {SIGINT, SIGTERM, SIGPIPE}) {
      const Fault fault{"kill", writer.bytes / 2, 0, signal};
      SCOPED_TRACE(writer.name + ", signal " + std::to_string(signal));
      TempDir dir;
      PrepareFolder(false);
      fs::create_directory("tmp");
      const std::set<std::string> names = Names(".");
      const std::set<std::string> parts = Names("parts");
      EXPECT_EQ(RunUnderFault(writer.argv, fault, "/dev/null", fs::absolute("tmp")), 128 + signal)
          << ReadText(StderrPath());
      EXPECT_EQ(Names("tmp"), std::set<std::string>{});
      EXPECT_EQ(Names("."), names);
      EXPECT_EQ(Names("parts"), parts);
    }
  }
  fs::remove(StderrPath());
}

}  // namespace
}  // namespace tonvar
