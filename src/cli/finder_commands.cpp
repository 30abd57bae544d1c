// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar analyze / find / list: the note finder's database, search and listings without a window.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "common/errors.h"
#include "common/file_access.h"
#include "common/text_convert.h"
#include "notefinder/analysis/analysis_database.h"
#include "notefinder/analysis/analysis_generator.h"
#include "notefinder/analysis/note_search.h"

namespace tonvar::cli {

namespace {

// Ignores case, so "c1#" matches "C1#". The form of std::equal with both ends also compares the
// lengths, so "C1" does not match "C1#". The casts are needed because toupper is undefined for a
// negative char.
bool SameNoteName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// No text ticks no note; an empty name between commas is refused.
NoteTicks ParseNotes(const std::string& text) {
  // All ticks start false. Each position stands for the name at the same position in kNoteNames.
  NoteTicks ticks{};
  if (text.empty()) return ticks;
  size_t start = 0;
  // The test is <= so that a comma at the end is noticed: in "C1," the second round starts at 3,
  // the text's size, finds an empty name and is refused. After a proper last name start is size +
  // 1, and the loop ends.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string_view name = std::string_view(text).substr(start, comma - start);
    start = comma + 1;
    if (name.empty())
      throw UsageError("--notes takes note names between commas, e.g. C1,E1,G1, not " +
                       QuoteForMessage(text));
    auto it = std::find_if(kNoteNames.begin(), kNoteNames.end(),
                           [&](const char* known) { return SameNoteName(name, known); });
    if (it == kNoteNames.end())
      throw UsageError("unknown note " + QuoteForMessage(name) +
                       " (the notes are C1, C1#, ... B2)");
    // A note named twice sets the same tick again and changes nothing.
    ticks[static_cast<size_t>(it - kNoteNames.begin())] = true;
  }
  return ticks;
}

// The search's settings as the finder window takes them, but refused as usage errors when the
// window would fail on them or find nothing useful: a peak count outside its hint 1..3, a
// filter that is not a positive number a double can hold.
void RefuseBadSettings(const CommandLine& line) {
  // Only checks: nothing is stored, and the search later gets the same text again. An absent
  // option passes, since its default is filled in by the caller.
  if (const auto text = line.Value("--max-peaks")) {
    const int maxPeaks = ParseIntArgument(*text, "--max-peaks");
    if (maxPeaks < 1 || maxPeaks > 3)
      throw UsageError("--max-peaks takes 1, 2 or 3, not " + QuoteForMessage(*text));
  }
  if (const auto text = line.Value("--filter")) {
    // Starting at 0 lets a text that cannot be converted fall into the same refusal as zero or a
    // negative number.
    double filter = 0;
    try {
      filter = static_cast<double>(StrToFloat(*text));
    } catch (const ConvertError&) {
    }
    // Written as "not above 0" so that a NaN, which fails any comparison, is refused too. The
    // finite test catches infinity.
    if (!(filter > 0) || !std::isfinite(filter))
      throw UsageError("--filter takes a positive number, not " + QuoteForMessage(*text));
  }
}

// Lines that an operation produced before it failed are printed too, as the window keeps them.
template <class Operation>
void PrintLinesOf(std::ostream& out, Operation operation) {
  // The operation appends to this list, and nothing is printed until it returns or throws.
  std::vector<std::string> lines;
  auto print = [&] {
    for (const std::string& text : lines) out << text << '\n';
  };
  try {
    operation(lines);
  } catch (...) {
    print();
    // A bare throw passes on the same exception with its type, which RunTonvar needs to choose the
    // message and the exit code.
    throw;
  }
  print();
}

}  // namespace

int RunAnalyze(const CommandLine& line, std::ostream&, std::ostream& err) {
  if (!line.Operands().empty()) throw UsageError("analyze takes no positional arguments");
  const std::filesystem::path dir = line.Value("--out").value_or(".");
  // Elsewhere "-" means standard output, but a database is a tree of files and cannot go to a
  // stream.
  if (IsStandardStream(dir)) throw UsageError("analyze --out takes a folder; - is no folder");
  // The steady clock does not jump when the system time is set, so the time shown with -v is a
  // true duration.
  const auto start = std::chrono::steady_clock::now();
  InContext("Writing the analysis database into " + FolderText(dir) + ".",
            [&] { WriteAnalysisDatabase(dir); });
  if (line.Has("-v")) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    err << dir.string() << ": " << kEntryCount << " entries in " << took.count() << " s\n";
  }
  return 0;
}

namespace {

// Compares device and inode, not the spelling, so a relative path, a trailing slash or a symbolic
// link to the same folder still matches. A folder that cannot be read, or does not exist, matches
// nothing.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The file standard output is open on, as the system names it; nothing for a pipe, a
// terminal or a file that was removed.
std::optional<std::filesystem::path> StandardOutputFile() {
  struct stat status {};
  // Only a regular file can be one of the database's files, so for a pipe or a terminal the caller
  // has nothing to refuse.
  if (::fstat(STDOUT_FILENO, &status) < 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::error_code ec;
  std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/1", ec);
  if (ec || !file.is_absolute()) return std::nullopt;
  return file;
}

}  // namespace

void RefuseOutputInDatabase(const std::filesystem::path& output, const std::filesystem::path& db) {
  std::optional<std::filesystem::path> file = output;
  if (IsStandardStream(output)) file = StandardOutputFile();
  if (!file) return;
  // Links are resolved before the folder is taken, so a link elsewhere that leads into the
  // database is judged by its target. Only the folder is compared, so the output need not exist
  // yet. A file directly in db, beside freqs and fft, is allowed.
  const std::filesystem::path folder = FolderOf(ResolveLinks(*file));
  for (const char* sub : {kPeakDirName, kSpectrumDirName})
    if (SameFolder(folder, db / sub))
      throw Error((IsStandardStream(output) ? std::string("Standard output")
                                            : "Output " + QuoteForMessage(output.string())) +
                  " lies in the analysis database " + QuoteForMessage(db.string()));
}

// The folder --db names is returned without a look inside. Finding no database gives "." as well,
// so the failure comes later, when LoadDatabase tries to read it.
std::filesystem::path DatabasePath(const CommandLine& line) {
  if (auto named = line.Value("--db")) return *named;
  const DataPlaces places = ProgramDataPlaces();
  const std::filesystem::path found = places.Find({kPeakDirName, kSpectrumDirName});
  return found.empty() || found == places.current ? "." : found;
}

void LoadDatabase(AnalysisDatabase& db, const CommandLine& line) {
  const std::filesystem::path folder = DatabasePath(line);
  try {
    LoadAnalysisDatabase(db, folder);
  } catch (Error& error) {
    // The error is caught by non-const reference, so the hint is added to the very object that the
    // bare throw sends on.
    const DataPlaces places = ProgramDataPlaces();
    // The hint lists the places searched, so it is added only if the search was used and found
    // nothing. When a folder was named or found but did not load, the error already concerns that
    // folder.
    if (!line.Has("--db") && places.Find({kPeakDirName, kSpectrumDirName}).empty())
      error.AddHint(LookedForHint("The analysis database (freqs and fft)", places));
    throw;
  }
}

// The arguments and the target of standard output are checked before the database is loaded, so a
// bad command line fails at once.
int RunFind(const CommandLine& line, std::ostream& out, std::ostream&) {
  if (!line.Operands().empty()) throw UsageError("find takes no positional arguments");
  RefuseBadSettings(line);
  const NoteTicks ticks = ParseNotes(line.Value("--notes").value_or(""));
  RefuseOutputInDatabase(kStandardStream, DatabasePath(line));
  AnalysisDatabase db;
  LoadDatabase(db, line);
  FinderSettings settings;
  PrintLinesOf(out, [&](std::vector<std::string>& lines) {
    // The settings are passed as text, and a missing option is replaced by the default text.
    FindBases(db, settings, line.Value("--max-peaks").value_or(DefaultMaxPeaksText()),
              line.Value("--filter").value_or(DefaultFilterText()), ticks, lines);
  });
  return 0;
}

int RunList(const CommandLine& line, std::ostream& out, std::ostream&) {
  const bool all = line.Has("--all");
  if (all && !line.Operands().empty()) throw UsageError("list --all takes no BASE");
  // With --all no note is matched against a tolerance, so these options are refused rather than
  // silently ignored.
  if (all && (line.Has("--max-peaks") || line.Has("--filter")))
    throw UsageError("list --all lists every sample; --max-peaks and --filter do not apply");
  if (!all && line.Operands().size() != 1) throw UsageError("list takes one BASE or --all");
  RefuseBadSettings(line);
  RefuseOutputInDatabase(kStandardStream, DatabasePath(line));
  AnalysisDatabase db;
  LoadDatabase(db, line);
  FinderSettings settings;
  PrintLinesOf(out, [&](std::vector<std::string>& lines) {
    if (all) {
      ListAllSamples(db, lines);
    } else {
      // The check above guarantees exactly one operand when --all is absent, so index 0 exists.
      ListBase(db, settings, line.Operands()[0],
               line.Value("--max-peaks").value_or(DefaultMaxPeaksText()),
               line.Value("--filter").value_or(DefaultFilterText()), lines);
    }
  });
  return 0;
}

}  // namespace tonvar::cli
