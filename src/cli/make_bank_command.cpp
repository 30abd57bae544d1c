// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar make-bank: writes the tuned sample bank chosen from the analysis database.
#include <ostream>

#include "bank/bank_builder.h"
#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "common/file_access.h"

namespace tonvar::cli {

// Turns the analysis database into a plan and the plan into a bank, written to out or to a file.
// The output path is checked before the database is loaded, so a refused path costs no loading or
// planning.
int RunMakeBank(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (!line.Operands().empty()) throw UsageError("make-bank takes no positional arguments");
  const std::filesystem::path db = DatabasePath(line);
  const std::filesystem::path bankPath = line.Value("--out").value_or(kSamplesFileName);
  const bool toOutput = IsStandardStream(bankPath);
  if (toOutput)
    RefuseOutputInDatabase(bankPath, db);
  else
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
  // The table goes to err, so that a bank sent to standard output is not mixed with it.
  if (line.Has("-v")) err << BankTable(plan);
  return 0;
}

}  // namespace tonvar::cli
