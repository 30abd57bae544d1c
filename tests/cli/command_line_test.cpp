// tonvar's help, version and refusals, as a user sees them on stdout, stderr and the exit code.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/tonvar_run.h"

namespace tonvar {
namespace {

using testing::Outcome;
using testing::TempDir;
using testing::Tonvar;

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(TonvarHelp, EveryWayOfAskingPrintsOnStdoutAndExitsZero) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shows;
  };
  const std::vector<Case> cases = {
      {{"--help"}, {"tonvar render MODULE", "tonvar make-bank", "help COMMAND", "Exit codes"}},
      {{"-h"}, {"tonvar audition S"}},
      {{"help"}, {"tonvar list --all"}},
      {{"help", "render"}, {"tonvar render MODULE --pattern P", "--from N", "--samples PATH"}},
      {{"render", "--help"}, {"tonvar render MODULE [--from N]", "--bin PATH", "-v"}},
      {{"audition", "-h"}, {"tonvar audition S", "--tempo T"}},
      {{"analyze", "--help"}, {"--out DIR", "freqs/"}},
      {{"find", "--help"}, {"--notes LIST", "--max-peaks M", "--filter F"}},
      {{"help", "list"}, {"tonvar list BASE", "--all"}},
      {{"make-bank", "--help"}, {"--out PATH", "bank file"}},
      // Help wins over whatever else the line holds.
      {{"render", "a", "b", "--bogus", "--help"}, {"tonvar render MODULE"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.code, 0) << label;
    EXPECT_EQ(run.err, "") << label;
    for (const std::string& text : c.shows)
      EXPECT_NE(run.out.find(text), std::string::npos) << label << " lacks " << text;
  }
  // Asking for help renders nothing.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TonvarHelp, VersionIsOneLineOnStdout) {
  const Outcome run = Tonvar({"--version"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, std::string("tonvar ") + TONVAR_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(TonvarCommandLine, RefusalsKeepTheirMessagesAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  const std::vector<Case> cases = {
      {{}, "tonvar: no command given"},
      {{"fly"}, "tonvar: unknown command 'fly'"},
      {{"help", "fly"}, "tonvar: unknown command 'fly'"},
      {{"help", "render", "list"}, "tonvar: help takes one COMMAND"},
      {{"--version", "render"}, "tonvar: unknown command '--version'"},
      {{"render", "a", "--from"}, "tonvar: --from needs a value"},
      {{"render", "a", "--from", "x"}, "tonvar: --from takes a whole number, not 'x'"},
      {{"render", "a", "--wav", "x.wav", "--wav", "y.wav"}, "tonvar: --wav is given twice"},
      {{"render", "a", "--bogus"}, "tonvar: unknown option '--bogus'"},
      {{"render", "a", "-x"}, "tonvar: unknown option '-x'"},
      {{"render", "a", "--from", "1", "--pattern", "2"},
       "tonvar: --from and --pattern exclude each other"},
      {{"list", "--all", "--filter", "2"},
       "tonvar: list --all lists every sample; --max-peaks and --filter do not apply"},
      {{"find", "--notes", "H1"}, "tonvar: unknown note 'H1' (the notes are C1, C1#, ... B2)"},
      {{"audition", "x"}, "tonvar: S takes a whole number, not 'x'"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome run = Tonvar(c.args);
    EXPECT_EQ(run.code, 2) << c.firstLine;
    EXPECT_EQ(FirstLine(run.err), c.firstLine);
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1, 7), "usage:\n") << c.firstLine;
    EXPECT_EQ(run.out, "") << c.firstLine;
  }
}

TEST(TonvarCommandLine, NegativeNumbersAreValuesNotOptions) {
  TempDir dir;
  std::string bank;
  for (int i = 0; i < 48; ++i) bank += "01\r\n";
  testing::WriteBytes("samples", bank);
  // Reaching the range check shows that -1 was taken as the sample number.
  const Outcome run = Tonvar({"audition", "-1"});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(FirstLine(run.err), "Range check error");
}

}  // namespace
}  // namespace tonvar
