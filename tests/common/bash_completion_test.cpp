// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion written from a command table offers what the table holds.
#include "common/bash_completion.h"

#include <gtest/gtest.h>

#include "support/bash_completion_run.h"
#include "support/temp_dir.h"

namespace tonvar {
namespace {

using testing::CompletionsOf;
using testing::TempDir;
using Offers = std::set<std::string>;

// Writes the script that BashCompletion makes from one program table and two command tables, then
// asks CompletionsOf what its function _prog offers for each list of words, the last word being
// the one to complete. Offers are compared as sets, so their order does not count.
TEST(BashCompletion, OffersWhatTheTablesHold) {
  // The tables declare neither -h, --help nor the command "help", yet all three are expected among
  // the offers.
  const CommandSpec program{
      .name = "prog", .summary = "", .synopses = {}, .options = {kVersionOption}};
  const CommandSpec first{
      .name = "prog first",
      .summary = "",
      .synopses = {},
      .options = {
          {"--out", "PATH", ""}, {"--db", "DIR", ""}, {"--count", "N", ""}, {"--loud", "", ""}}};
  const CommandSpec second{.name = "prog second", .summary = "", .synopses = {}, .options = {}};
  TempDir dir;
  // The file and the folder share the start "so": a PATH value may be either, a DIR value the
  // folder alone.
  testing::WriteBytes("song.tnv", std::string("x"));
  std::filesystem::create_directory("songs");
  testing::WriteBytes("script", BashCompletion(program, {&first, &second}));
  struct Case {
    std::vector<std::string> words;
    Offers expected;
  };
  for (const Case& c : {
           // What is typed narrows the offers: "--" after "first" drops "-h", while "-" after
           // "second" keeps it.
           Case{{"prog", ""}, {"first", "second", "help", "-h", "--help", "--version"}},
           Case{{"prog", "s"}, {"second"}},
           Case{{"prog", "help", ""}, {"first", "second", "help"}},
           Case{{"prog", "first", "--"}, {"--out", "--db", "--count", "--loud", "--help"}},
           Case{{"prog", "second", "-"}, {"-h", "--help"}},
           Case{{"prog", "first", "--out", "so"}, {"song.tnv", "songs"}},
           Case{{"prog", "first", "--db", "so"}, {"songs"}},
           Case{{"prog", "first", "--count", ""}, {}},
           Case{{"prog", "first", "so"}, {"song.tnv", "songs"}},
           // After "--" every word is an operand.
           Case{{"prog", "first", "--", "--"}, {}},
       }) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    EXPECT_EQ(CompletionsOf("script", "_prog", c.words), c.expected) << line;
  }
}

}  // namespace
}  // namespace tonvar
