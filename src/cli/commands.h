// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the tonvar companion: the table of each and the routine that runs it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/command_table.h"
#include "common/working_folder.h"
#include "notefinder/analysis/analysis_database.h"
#include "pulse/timing_profile.h"

namespace tonvar::cli {

// Exit codes: 0 success, 1 the operation failed (its message first on err), 2 usage.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int RunTonvar(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct Command {
  CommandSpec spec;
  // Runs the command on its read line; raises UsageError or tonvar::Error.
  int (*run)(const CommandLine& line, std::ostream& out, std::ostream& err);
};

// tonvar's own usage (help, version) and its commands, in the order the help lists them.
const CommandSpec& TonvarProgram();
const std::vector<Command>& TonvarCommands();

// Where a file no option names is looked for: the current folder, the user's data folder, then
// the installed data.
DataPlaces ProgramDataPlaces();
// The bank --samples names, else "samples" in the first place that holds one; when none does,
// the current folder's, whose failure says where a bank was looked for.
std::filesystem::path SamplesPath(const CommandLine& line);
// The folder --db names, else the first place holding freqs and fft, else the current one.
std::filesystem::path DatabasePath(const CommandLine& line);
// Loads the database of DatabasePath; a failure without --db says where it was looked for.
void LoadDatabase(AnalysisDatabase& db, const CommandLine& line);
// Refuses an output, standard output for "-", that is or would be a file of the analysis
// database in db: writing it would leave a database that no longer loads.
void RefuseOutputInDatabase(const std::filesystem::path& output, const std::filesystem::path& db);

// The profile --timing names, the preview's when it is absent; another name is a usage error.
const TimingProfile& TimingOption(const CommandLine& line);

// A decimal number with '.' as scripts write it in any locale, a leading '+' allowed; the
// fallback when the option is absent; another text is a usage error.
double DecimalOption(const CommandLine& line, std::string_view option, double fallback);

int RunRender(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunAudition(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunAnalyze(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunFind(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunList(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunMakeBank(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunBank(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunImportMidi(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace tonvar::cli
