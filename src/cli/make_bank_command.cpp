// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar make-bank: writes the tuned sample bank chosen from the analysis database.
#include <sys/stat.h>

#include <ostream>

#include "bank/bank_builder.h"
#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "common/file_access.h"

namespace tonvar::cli {

namespace {

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A bank written among the database's files would replace one of them: the database would no
// longer load.
void RefuseOutputInDatabase(const std::filesystem::path& out, const std::filesystem::path& db) {
  const std::filesystem::path folder = FolderOf(ResolveLinks(out));
  for (const char* sub : {kPeakDirName, kSpectrumDirName})
    if (SameFolder(folder, db / sub))
      throw Error("Output " + QuoteForMessage(out.string()) + " lies in the analysis database " +
                  QuoteForMessage(db.string()));
}

}  // namespace

int RunMakeBank(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (!line.Operands().empty()) throw UsageError("make-bank takes no positional arguments");
  const std::filesystem::path db = DatabasePath(line);
  const std::filesystem::path bankPath = line.Value("--out").value_or(kSamplesFileName);
  const bool toOutput = IsStandardStream(bankPath);
  if (!toOutput)
    InContext("Writing the sample bank " + FileAndFolder(bankPath) + ".", [&] {
      RefuseNonRegularTarget(bankPath);
      RefuseOutputInDatabase(bankPath, db);
    });
  AnalysisDatabase database;
  LoadDatabase(database, line);
  const BankPlan plan = PlanTunedBank(database);
  if (toOutput)
    out << FormatSamples(BankFromPlan(plan));
  else
    SaveSamples(BankFromPlan(plan), bankPath);
  if (line.Has("-v")) err << BankTable(plan);
  return 0;
}

}  // namespace tonvar::cli
