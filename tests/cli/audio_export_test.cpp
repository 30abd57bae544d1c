// SPDX-License-Identifier: GPL-3.0-or-later
// The song to share, read back by sox: its level, its length and its formats; the outputs it
// refuses and what its messages name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/special_files.h"
#include "support/temp_dir.h"
#include "support/tonvar_run.h"
#include "tracker/song/module_file.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;
using testing::TonvarWithin;

// Two patterns of four channels on samples of different loops.
void WriteSong() {
  // Five lines written out and 43 from the loop make 48. The loops of samples 1 to 4 are 2, 4, 6
  // and 4 bits long.
  std::string bank = "0\r\n01,0\r\n0011,0\r\n000111,0\r\n0001,0\r\n";
  for (int i = 5; i < 48; ++i) bank += "0\r\n";
  testing::WriteBytes("bank", bank);
  SongData song;
  song.tempo = 10;
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int block = 0; block < kChannelCount; ++block) {
      // Channel block plays sample block + 1 in the first four rows of every eight and holds 0 in
      // the other four.
      song.patterns.Cell(0, block, row) = static_cast<uint8_t>(row % 8 < 4 ? block + 1 : 0);
      // The samples rotate here, so the channels differ within a row: row 3 holds 3, 4, 0 and 1.
      song.patterns.Cell(1, block, row) = static_cast<uint8_t>((row + block) % 5);
    }
  song.orderList = {0, 1};
  SaveModule(song, "song.tnv");
}

std::string Sox(const std::string& arguments) {
  // sox prints its statistics on stderr, hence the redirection of both streams. Each call
  // overwrites sox.txt, and the shell splits the arguments, so file names must not contain spaces.
  const std::string command = "sox " + arguments + " > sox.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << testing::ReadText("sox.txt");
  return testing::ReadText("sox.txt");
}

// A value of sox's stats, such as "Pk lev dB" or "Length s".
double Stat(const std::string& stats, const std::string& name) {
  // The first occurrence of the name counts. stod skips the padding after it and stops behind the
  // first number, so of several columns only the first is read. A missing name fails the test but
  // returns 0, so that the remaining checks still run.
  const size_t at = stats.find(name);
  if (at == std::string::npos) {
    ADD_FAILURE() << name << " not in:\n" << stats;
    return 0;
  }
  return std::stod(stats.substr(at + name.size()));
}

uint64_t Frames(const std::string& file) {
  Sox(file + " -n stat");
  return static_cast<uint64_t>(Stat(testing::ReadText("sox.txt"), "Samples read:"));
}

class AudioExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test meets a missing sox.
    if (std::system("command -v sox > /dev/null") != 0) GTEST_SKIP() << "sox is not installed";
    WriteSong();
  }
  TempDir dir_;
};

TEST_F(AudioExport, PeaksAtMinusOneDecibelAndLastsTheLoopsAndTheFade) {
  for (const char* timing : {"preview", "48k"}) {
    SCOPED_TRACE(timing);
    const std::vector<std::string> common = {"render", "song.tnv", "--samples",
                                             "bank",   "--timing", timing};
    // The assertion returns from the lambda only: a failed render is reported, but the test goes
    // on to its measurements. Each call starts from a fresh copy of the common arguments, so
    // options do not pile up between renders.
    auto render = [&](std::vector<std::string> more) {
      std::vector<std::string> args = common;
      args.insert(args.end(), more.begin(), more.end());
      const Outcome run = Tonvar(args);
      ASSERT_EQ(run.code, 0) << run.err;
    };
    render({"--wav", "preview.wav"});
    render({"--audio", "once.wav"});
    render({"--audio", "song.wav", "--loops", "3", "--fade", "0.5"});
    render({"--audio", "song.flac", "--loops", "3", "--fade", "0.5"});

    // One playing is the preview, sample for sample in time.
    const uint64_t once = Frames("once.wav");
    EXPECT_EQ(once, Frames("preview.wav"));
    // Three playings, then the fade as an extra tail: half a second at 44100 samples per second is
    // 22050.
    EXPECT_EQ(Frames("song.wav"), 3 * once + 22050);
    const std::string stats = Sox("song.wav -n stats");
    EXPECT_NEAR(Stat(stats, "Pk lev dB"), -1.0, 0.1);
    // The last twentieth of a second lies deep in the fade.
    EXPECT_LT(Stat(Sox("song.wav -n trim -0.05 stats"), "Pk lev dB"), -20);
    // The first second already reaches the full peak, so the fade must not lower the start of the
    // song.
    EXPECT_NEAR(Stat(Sox("song.wav -n trim 0 1 stats"), "Pk lev dB"), -1.0, 0.1);

    EXPECT_NE(Sox("--i song.flac").find("FLAC"), std::string::npos);
    // Raw output has no header, so comparing the bytes compares the decoded samples alone.
    Sox("song.wav -t s16 wav.raw");
    Sox("song.flac -t s16 flac.raw");
    EXPECT_TRUE(testing::ReadBytes("wav.raw") == testing::ReadBytes("flac.raw"))
        << "the FLAC decodes to other samples than the WAV holds";
  }
}

TEST_F(AudioExport, StemsAreOneFilePerChannelAtTheSameLevel) {
  // The stems play the song twice and the whole song below plays once, which is why the lengths
  // are compared with a factor of two. The folder "parts" does not exist yet, so the run has to
  // create it.
  const Outcome run = Tonvar({"render", "song.tnv", "--samples", "bank", "--stems", "parts",
                              "--timing", "48k", "--loops", "2"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Outcome whole =
      Tonvar({"render", "song.tnv", "--samples", "bank", "--audio", "all.wav", "--timing", "48k"});
  ASSERT_EQ(whole.code, 0) << whole.err;
  std::vector<std::vector<uint8_t>> stems;
  for (int channel = 1; channel <= 4; ++channel) {
    // The names come from the module's name and a channel number counted from 1. Without an
    // --audio file beside them the stems are WAV files.
    const std::string file = "parts/song-channel" + std::to_string(channel) + ".wav";
    // At the machine's timing the clock is the sound: every stem keeps the song's length.
    EXPECT_EQ(Frames(file), 2 * Frames("all.wav")) << file;
    EXPECT_NEAR(Stat(Sox(file + " -n stats"), "Pk lev dB"), -1.0, 0.1) << file;
    stems.push_back(testing::ReadBytes(file));
  }
  EXPECT_FALSE(stems[0] == stems[1]);
  EXPECT_FALSE(stems[2] == stems[3]);
}

TEST_F(AudioExport, RefusesBadSettingsAndEmptySongsWritingNothing) {
  SongData empty;
  SaveModule(empty, "empty.tnv");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"song.tnv", "--loops", "2"}, 2, "--loops and --fade go with --audio or --stems"},
      {{"song.tnv", "--audio", "out.wav", "--loops", "0"}, 1, "--loops 0 lies outside 1..100"},
      {{"song.tnv", "--audio", "out.wav", "--fade", "61"}, 1, "--fade 61 lies outside 0..60"},
      {{"song.tnv", "--audio", "out.wav", "--fade", "x"}, 2, "--fade takes a number"},
      {{"empty.tnv", "--audio", "out.wav"}, 1, "The order list is empty"},
      {{"song.tnv", "--audio", "song.tnv"}, 1, ""},
  };
  // The module's name comes from each case, since one of them uses another module. Code 2 stands
  // for a misused command line, code 1 for a well-formed one whose values or files are refused.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "--samples", "bank"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("out.wav")) << c.says;
  }
  // The last case names the module as its own output. Loading it again shows that the refused run
  // left the song intact.
  SongData song;
  LoadModule(song, "song.tnv");
  EXPECT_EQ(song.orderList, (std::vector<int>{0, 1}));
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// A Unix socket bound at path, or -1.
int BoundSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte less than the field holds keeps the final zero of the cleared address, so the
  // path stays terminated. A longer path is cut.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding creates the socket's file at path. The caller closes the descriptor.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) return -1;
  return fd;
}

// A terminal's far end, or -1.
int Terminal(std::string& name) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The other end can be opened by its name only after grantpt and unlockpt. The caller keeps the
  // returned descriptor open for as long as it uses that name.
  if (fd < 0 || ::grantpt(fd) < 0 || ::unlockpt(fd) < 0) return -1;
  name = ::ptsname(fd);
  return fd;
}

// FLAC gets its sizes written into its header at the end: a FIFO, a socket or a terminal is
// refused at once, before anything is rendered or written, for --audio and for every stem. A
// WAV's sizes are known before its first sample: it goes into a FIFO that has a reader, whole,
// and fails at once on one without.
TEST_F(AudioExport, OutputsThatCannotSeekAreRefusedAtOnceAndNoneBlocks) {
  ASSERT_TRUE(testing::MakeFifo("pipe.flac"));
  const int socket = BoundSocket("socket.flac");
  ASSERT_GE(socket, 0);
  std::string terminalName;
  const int terminal = Terminal(terminalName);
  ASSERT_GE(terminal, 0);
  // The link gives the terminal a name ending in .flac, so the refusal has to look at what the
  // link leads to.
  std::filesystem::create_symlink(terminalName, "terminal.flac");
  std::filesystem::create_directory("parts");
  // Only the third stem is a FIFO. A run that checked each stem just before writing it would leave
  // the first two behind, which the count of one entry below would show.
  ASSERT_TRUE(testing::MakeFifo("parts/song-channel3.flac"));
  struct Case {
    std::vector<std::string> outputs;
    const char* refused;
  } cases[] = {
      {{"--audio", "pipe.flac"}, "pipe.flac"},
      {{"--audio", "socket.flac"}, "socket.flac"},
      {{"--audio", "terminal.flac"}, "terminal.flac"},
      {{"--audio", "new.flac", "--stems", "parts"}, "parts/song-channel3.flac"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "song.tnv", "--samples", "bank"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    // Opening a FIFO for writing normally waits for a reader, so a run that missed the check could
    // hang here instead of failing.
    const Outcome run = TonvarWithin(args);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(FirstLine(run.err), "'" + std::string(c.refused) + "' is not a regular file");
    EXPECT_NE(run.err.find("FLAC file gets its sizes written into its header at the end"),
              std::string::npos)
        << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists("new.flac"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("parts"), {}), 1)
      << "a stem was written";
  ::close(socket);
  ::close(terminal);

  ASSERT_TRUE(testing::MakeFifo("pipe.wav"));
  Outcome run = TonvarWithin({"render", "song.tnv", "--samples", "bank", "--audio", "pipe.wav"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("No process reads from this pipe"), std::string::npos) << run.err;
  ASSERT_EQ(Tonvar({"render", "song.tnv", "--samples", "bank", "--audio", "file.wav"}).code, 0);
  // With O_NONBLOCK the reading end opens at once although no writer is there yet; without it this
  // call would wait for the run that starts only further down.
  const int reader = ::open("pipe.wav", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Room for the whole file, so that the writer never waits for this reader.
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 20), 1 << 20);
  run = TonvarWithin({"render", "song.tnv", "--samples", "bank", "--audio", "pipe.wav"});
  EXPECT_EQ(run.code, 0) << run.err;
  std::string got(1 << 20, '\0');
  // The writer has finished by now and the pipe held everything, so one read fetches the whole
  // file. A failed read returns -1, which becomes a length of 0 and fails the comparison below.
  got.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(reader, got.data(), got.size()))));
  ::close(reader);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files on a mismatch.
  EXPECT_TRUE(got == testing::ReadText("file.wav"))
      << got.size() << " bytes through the pipe, the file "
      << std::filesystem::file_size("file.wav");
}

// Each message names the file the user gave, the value as it was typed, and never a scratch
// file of the run's own.
TEST_F(AudioExport, MessagesNameTheUsersFile) {
  std::filesystem::create_directory("folder");
  testing::WriteBytes("plain", std::string("a file"));
  const std::string here = std::filesystem::current_path().string();
  // The message must equal the whole first line, while the detail may stand anywhere in the text.
  // The value 60.0000001 lies just above the limit and would read as 60 if it were printed with
  // the usual six digits, so the case shows that the typed text is kept.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string detail;
  } cases[] = {
      {{"--audio", "missing/song.wav"},
       "File not found",
       "Writing the audio file \"song.wav\" in the folder " + here + "/missing."},
      {{"--audio", "folder"},
       "File access denied",
       "Writing the audio file \"folder\" in the folder " + here + "."},
      {{"--stems", "plain"}, "'plain' is not a folder", "Writing the stems into \"plain\""},
      {{"--audio", "fade.wav", "--fade", "60.0000001"},
       "Range check error",
       "--fade 60.0000001 lies outside 0..60 seconds."},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The device case is added only where such a node can be created; elsewhere the other cases run
  // without it.
  if (testing::MakeNullDevice("device"))
    all.push_back({{"--stems", "device"}, "'device' is not a folder", "\"device\""});
  for (const Case& c : all) {
    std::vector<std::string> args = {"render", "song.tnv", "--samples", "bank"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Tonvar(args);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(FirstLine(run.err), c.message);
    EXPECT_NE(run.err.find(c.detail), std::string::npos) << run.err;
    for (const char* scratch : {"tonvar-audio", "tonvar-output", ".tonvar-tmp"})
      EXPECT_EQ(run.err.find(scratch), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists("fade.wav"));
}

}  // namespace
}  // namespace tonvar
