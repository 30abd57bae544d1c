// SPDX-License-Identifier: GPL-3.0-or-later
// The note finder's analysis database and search: generating and loading the whole database
// (next to a plain getline loader), and the indexed search next to the literal one.
// Usage: notefinder_bench [benchmark flags] [WORK_DIR]; the database is written to WORK_DIR
// (a fresh temporary folder when none is given).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text_convert.h"
#include "literal_note_search.h"
#include "notefinder/analysis/analysis_generator.h"
#include "notefinder/analysis/note_search.h"

namespace {

using namespace tonvar;

std::filesystem::path& WorkDir() {
  static std::filesystem::path dir;
  return dir;
}

// A straightforward loader for comparison: std::getline per line, a CR at the end dropped,
// the general conversions. Same reading rules for these files; not the exact CR rules.
void NaiveLoad(AnalysisDatabase& db, const std::filesystem::path& dir) {
  std::string line;
  auto next = [&](std::ifstream& in) -> const std::string& {
    if (!std::getline(in, line)) line.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  };
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    std::ifstream peaks(PeakFilePath(dir, entry), std::ios::binary);
    if (!peaks) throw InOutErrorFromErrno(errno);
    AnalysisRec& rec = db.Analysis(entry);
    rec.Bits = next(peaks);
    next(peaks);
    int count = 0;
    for (; count < kMaxPeakLines && peaks.peek() != std::char_traits<char>::eof(); ++count) {
      const std::string& text = next(peaks);
      const size_t semicolon = text.find(';');
      rec.Peaks[static_cast<size_t>(count)].Freq = StrToInt(text.substr(0, semicolon));
      rec.Peaks[static_cast<size_t>(count)].Amp =
          static_cast<double>(StrToFloat(text.substr(semicolon + 1)));
    }
    rec.PeakCount = count;
    std::ifstream spectrum(SpectrumFilePath(dir, entry), std::ios::binary);
    if (!spectrum) throw InOutErrorFromErrno(errno);
    db.FftBitsOf(entry) = next(spectrum);
    next(spectrum);
    for (double& value : db.SpectrumOf(entry))
      value = static_cast<double>(StrToFloat(next(spectrum)));
  }
}

void BM_Analyze(benchmark::State& state) {
  for (auto _ : state) WriteAnalysisDatabase(WorkDir() / "analyze");
}
BENCHMARK(BM_Analyze)->Unit(benchmark::kMillisecond)->MinTime(2);

// "load" pressed again: the tables exist and are overwritten in place.
void BM_Load(benchmark::State& state) {
  AnalysisDatabase db;
  for (auto _ : state) LoadAnalysisDatabase(db, WorkDir());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(2);

// The first load of a run: the 20 MB of tables are fresh memory.
void BM_LoadIntoFreshTables(benchmark::State& state) {
  for (auto _ : state) {
    AnalysisDatabase db;
    LoadAnalysisDatabase(db, WorkDir());
    benchmark::DoNotOptimize(db.Spectra.data());
  }
}
BENCHMARK(BM_LoadIntoFreshTables)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_NaiveLoad(benchmark::State& state) {
  AnalysisDatabase db;
  for (auto _ : state) NaiveLoad(db, WorkDir());
}
BENCHMARK(BM_NaiveLoad)->Unit(benchmark::kMillisecond)->MinTime(2);

const AnalysisDatabase& Generated() {
  static const AnalysisDatabase db = [] {
    AnalysisDatabase loaded;
    LoadAnalysisDatabase(loaded, WorkDir());
    return loaded;
  }();
  return db;
}

NoteTicks TickSet(int64_t which) {
  NoteTicks ticks{};
  auto tick = [&](std::initializer_list<int> notes) {
    for (int note : notes) ticks[static_cast<size_t>(note - 1)] = true;
  };
  switch (which) {
    case 0:  // nothing ticked: the literal search's worst case
      break;
    case 1:
      tick({1});
      break;
    case 2:
      tick({1, 5, 8});
      break;
    case 3:
      tick({1, 3, 5, 6, 8, 10, 12});
      break;
    case 4:
      ticks.fill(true);
      break;
  }
  return ticks;
}

const char* TickSetName(int64_t which) {
  static const char* names[] = {"no notes", "C1", "C1 E1 G1", "C1 major scale", "all 24 notes"};
  return names[which];
}

template <bool kLiteral>
void BM_Search(benchmark::State& state) {
  const AnalysisDatabase& db = Generated();
  const FinderSettings settings;  // MaxPeaks 2, Filter 1.7
  const NoteTicks ticks = TickSet(state.range(0));
  std::vector<std::string> lines;
  for (auto _ : state) {
    lines.clear();
    if constexpr (kLiteral) {
      testing::LiteralSearchBases(db, settings, ticks, lines);
    } else {
      SearchBases(db, settings, ticks, lines);
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetLabel(std::string(TickSetName(state.range(0))) + ", " + std::to_string(lines.size()) +
                 " bases");
}
BENCHMARK_TEMPLATE(BM_Search, false)
    ->Name("SearchFast")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Search, true)
    ->Name("SearchLiteral")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);

// The search with settings that let every peak of every entry take part.
void BM_SearchFastAllPeaks(benchmark::State& state) {
  const AnalysisDatabase& db = Generated();
  const FinderSettings settings{51, 1};
  const NoteTicks ticks = TickSet(4);
  std::vector<std::string> lines;
  for (auto _ : state) {
    lines.clear();
    SearchBases(db, settings, ticks, lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_SearchFastAllPeaks)->Unit(benchmark::kMicrosecond);

void BM_ListBase(benchmark::State& state) {
  const AnalysisDatabase& db = Generated();
  FinderSettings settings;
  std::vector<std::string> lines;
  for (auto _ : state) {
    ListBase(db, settings, "100", "2", "1.7", lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_ListBase)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bool temporary = argc < 2;
  WorkDir() = temporary ? std::filesystem::temp_directory_path() /
                              ("tonvar-notefinder-bench-" + std::to_string(::getpid()))
                        : std::filesystem::path(argv[1]);
  WriteAnalysisDatabase(WorkDir());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (temporary) std::filesystem::remove_all(WorkDir());
  return 0;
}
