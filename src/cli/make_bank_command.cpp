// tonvar make-bank: writes the tuned sample bank chosen from the analysis database.
#include <ostream>

#include "bank/bank_builder.h"
#include "cli/commands.h"

namespace tonvar::cli {

int RunMakeBank(const CommandLine& line, std::ostream&, std::ostream& err) {
  if (!line.Operands().empty()) throw UsageError("make-bank takes no positional arguments");
  AnalysisDatabase db;
  LoadAnalysisDatabase(db, line.Value("--db").value_or("."));
  const BankPlan plan = PlanTunedBank(db);
  SaveSamples(BankFromPlan(plan), line.Value("--out").value_or(kSamplesFileName));
  if (line.Has("-v")) err << BankTable(plan);
  return 0;
}

}  // namespace tonvar::cli
