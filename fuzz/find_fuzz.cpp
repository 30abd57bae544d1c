// SPDX-License-Identifier: GPL-3.0-or-later
// The find and list commands: their command lines never crash the companion, and the fast
// base search equals the literal one on peaks and settings drawn from the input.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "notefinder/analysis/note_search.h"

namespace {

struct Outcome {
  std::vector<std::string> lines;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

template <class Operation>
Outcome Capture(Operation operation) {
  Outcome outcome;
  try {
    operation(outcome.lines);
  } catch (const tonvar::Error& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// A few entries with peaks from the input; the others stay blank.
std::set<int> FillEntries(FuzzedDataProvider& input, tonvar::AnalysisDatabase& db) {
  std::set<int> filled;
  const int entries = input.ConsumeIntegralInRange(0, 6);
  for (int e = 0; e < entries; ++e) {
    const int entry = input.ConsumeIntegralInRange(1, tonvar::kEntryCount);
    tonvar::AnalysisRec& rec = db.Analysis(entry);
    filled.insert(entry);
    rec.PeakCount = input.ConsumeIntegralInRange(0, 4);
    for (int p = 0; p < rec.PeakCount; ++p) {
      rec.Peaks[static_cast<size_t>(p)].Freq = input.ConsumeIntegralInRange(-10, 1100);
      rec.Peaks[static_cast<size_t>(p)].Amp = input.ConsumeFloatingPoint<double>();
    }
  }
  return filled;
}

tonvar::NoteTicks Ticks(FuzzedDataProvider& input) {
  tonvar::NoteTicks ticks{};
  for (bool& tick : ticks) tick = input.ConsumeBool();
  return ticks;
}

// AnySampleMatches step by step, entry after entry, except that the blank entries, which all
// hold the same values and so answer alike, are asked once per walk: walking all 2538 for
// every note of every base would allow a handful of inputs a minute.
bool LiteralAnySampleMatches(const tonvar::AnalysisDatabase& db,
                             const tonvar::FinderSettings& settings, const std::set<int>& filled,
                             double x) {
  int blank = 0;
  for (int entry = 1; entry <= tonvar::kEntryCount && !blank; ++entry)
    if (!filled.count(entry)) blank = entry;
  bool blanksAsked = false;
  int next = 1;
  const auto askBlanksBefore = [&](int entry) {
    if (blanksAsked || !blank || entry <= next) return false;
    blanksAsked = true;
    return tonvar::SampleMatchesNote(db, settings, blank, x);
  };
  for (int entry : filled) {
    if (askBlanksBefore(entry)) return true;
    if (tonvar::SampleMatchesNote(db, settings, entry, x)) return true;
    next = entry + 1;
  }
  return askBlanksBefore(tonvar::kEntryCount + 1);
}

// The search as its steps read: every note of every base asks whether any sample matches.
void LiteralSearchBases(const tonvar::AnalysisDatabase& db, const tonvar::FinderSettings& settings,
                        const std::set<int>& filled, const tonvar::NoteTicks& ticks,
                        std::vector<std::string>& lines) {
  for (int base = 1; base <= tonvar::kMaxBase; ++base) {
    double x = base;
    for (int k = 1; k <= tonvar::NoteCount; ++k) {
      if (!LiteralAnySampleMatches(db, settings, filled, x) && ticks[static_cast<size_t>(k - 1)])
        break;
      x = tonvar::NextNoteFrequency(x);
      if (k == tonvar::NoteCount) lines.push_back(std::to_string(base));
    }
  }
}

void CompareSearches(FuzzedDataProvider& input) {
  static tonvar::AnalysisDatabase db;
  const std::set<int> filled = FillEntries(input, db);
  const tonvar::NoteTicks ticks = Ticks(input);
  tonvar::FinderSettings settings;
  settings.MaxPeaks = input.ConsumeIntegralInRange(1, 5);
  settings.Filter = input.ConsumeFloatingPoint<double>();
  const Outcome fast =
      Capture([&](auto& lines) { tonvar::SearchBases(db, settings, ticks, lines); });
  const Outcome literal =
      Capture([&](auto& lines) { LiteralSearchBases(db, settings, filled, ticks, lines); });
  for (int entry : filled) db.Analysis(entry) = tonvar::AnalysisRec{};
  if (!(fast == literal)) std::abort();
}

// Without a database in the folder, a command line goes as far as the load.
void RunCommandLine(FuzzedDataProvider& input) {
  std::vector<std::string> args = {input.ConsumeBool() ? "find" : "list"};
  const int count = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i) args.push_back(input.ConsumeRandomLengthString(40));
  std::ostringstream out, err;
  const int code = tonvar::cli::RunTonvar(args, out, err);
  if (code < 0 || code > 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto empty =
      std::filesystem::temp_directory_path() / ("tonvar-find-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  RunCommandLine(input);
  CompareSearches(input);
  return 0;
}
