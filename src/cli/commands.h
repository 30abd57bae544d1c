// The commands of the tonvar companion; each returns the process exit code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tonvar::cli {

// Exit codes: 0 success, 1 the operation failed (its message first on err), 2 usage.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int RunTonvar(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Each takes the arguments after its own name; they raise UsageError or tonvar::Error.
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunAudition(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunAnalyze(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunFind(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunBank(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunMakeBank(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tonvar::cli
