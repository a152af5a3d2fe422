// The index build: end to end in the terminal on a document of many one-line pages
// beside `grep -c '^@'` over it, and BuildIndex in-process on generated documents.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "compared_figures.h"
#include "first_screens.h"
#include "index_speed.h"
#include "paired_runs.h"
#include "peer_programs.h"
#include "rows.h"

namespace tessary::bench {

namespace {

constexpr std::uint32_t kDensePages = 140000;
constexpr double kMostTimesGrep = 1.3;
constexpr int kGrepRuns = kPairedRuns;

// Spawn to the "Press a key to continue" screen of a fresh build, in turns with
// grep counting the page lines of the same file.
void MeasureDenseBuild(const Setup& setup, FigureTable& table) {
  const std::string what =
      "index build, " + std::to_string(kDensePages) + " one-line pages, end to end";
  const std::string name = "dense";
  const std::string path = Path(setup, name + ".tsy");
  if (!WriteManyPages(path, kDensePages)) {
    table.Missing(what, "document not written");
    return;
  }
  TessaryIndexBuilt(setup, name, "To the Topic");  // once, into the cache
  const PairedSamples times = Alternate(
      kPairedRuns, [&] { return TessaryIndexBuilt(setup, name, "To the Topic"); },
      [&]() -> std::optional<double> {
        if (!setup.grep) return std::nullopt;
        return RunToExit({*setup.grep, "-c", "^@", path}, Output::Pipe);
      });
  std::error_code ignored;
  const double mib = static_cast<double>(std::filesystem::file_size(path, ignored)) / kMiB;
  std::filesystem::remove(path);
  std::filesystem::remove(Path(setup, name + ".ndx"));
  const std::optional<Summary> ours = Summarise(times.ours);
  if (!ours) {
    table.Missing(what, "the build did not end", "<= " + Format(kMostTimesGrep, 1) + " x grep");
    return;
  }
  Figure figure =
      AgainstPeer(what, *ours, "grep -c '^@'", Summarise(times.peer), "ms", 2, kMostTimesGrep);
  figure.beside += "; " + Format(mib, 1) + " MB";
  table.Add(figure);
}

// grep -c '^@' over the file, less its time over a file of one line: its speed
// without its start, to set beside a build measured in-process.
std::optional<double> GrepMiBPerSecond(const Setup& setup, const std::string& path) {
  if (!setup.grep) return std::nullopt;
  const std::string oneLine = Path(setup, "one-line.txt");
  WriteFile(oneLine, "@\r\n");
  std::vector<double> whole, start;
  for (int run = 0; run < kGrepRuns; ++run) {
    if (const auto t = RunToExit({*setup.grep, "-c", "^@", path}, Output::Pipe)) {
      whole.push_back(*t);
    }
    if (const auto t = RunToExit({*setup.grep, "-c", "^@", oneLine}, Output::Pipe)) {
      start.push_back(*t);
    }
  }
  std::filesystem::remove(oneLine);
  const std::optional<Summary> wholeMs = Summarise(whole);
  const std::optional<Summary> startMs = Summarise(start);
  if (!wholeMs || !startMs || wholeMs->median <= startMs->median) return std::nullopt;
  std::error_code ignored;
  return static_cast<double>(std::filesystem::file_size(path, ignored)) / kMiB /
         ((wholeMs->median - startMs->median) / 1000.0);
}

void MeasureBuildInProcess(const Setup& setup, FigureTable& table, const char* label,
                           std::uint64_t size) {
  const std::string at = label;
  const std::string name = "build" + std::to_string(size >> 20);
  const std::string path = Path(setup, name + ".tsy");
  if (!WriteGeneratedDocument(path, size)) {
    table.Missing("BuildIndex, " + at, "document not written");
    return;
  }
  const std::optional<IndexSpeed> index = MeasureIndexSpeed(path, Path(setup, name));
  const std::optional<double> grepSpeed = GrepMiBPerSecond(setup, path);
  std::error_code ignored;
  const double mib = static_cast<double>(std::filesystem::file_size(path, ignored)) / kMiB;
  const double indexMiB =
      static_cast<double>(std::filesystem::file_size(Path(setup, name + ".ndx"), ignored)) / kMiB;
  std::filesystem::remove(path);
  std::filesystem::remove(Path(setup, name + ".ndx"));
  if (!index) {
    table.Missing("BuildIndex, " + at, "not measured", ">= 0.7 x grep");
    return;
  }
  const double mbs = mib / index->buildSeconds;
  const double collect = mib / index->collectSeconds;
  const std::string beside =
      (grepSpeed ? "grep: " + Format(*grepSpeed, 0) + " MB/s" : std::string("grep: n/a")) +
      "; records alone: " + Format(collect, 0) + " MB/s";
  const std::string what = "BuildIndex, " + at + " (" + std::to_string(index->records) + " pages)";
  if (grepSpeed) {
    const double ratio = mbs / *grepSpeed;
    table.Add(Goal(what, mbs, "MB/s", 0, ">= 0.7 x grep", ratio >= 0.7,
                   beside + "; ratio " + Format(ratio, 2)));
  } else {
    table.Add(Shown(what, mbs, "MB/s", 0, beside));
  }
  table.Add(Shown("  rename over the old index, " + at, index->renameSeconds * 1000.0, "ms", 2,
                  "index " + Format(indexMiB, 1) + " MiB"));
}

}  // namespace

void MeasureIndex(const Setup& setup, FigureTable& table) {
  table.Section("index build in the terminal: spawn to \"Press a key to continue\", " +
                std::to_string(kPairedRuns) + " runs each in turns with grep; medians (p10-p90)");
  MeasureDenseBuild(setup, table);
  table.Section(
      "index: BuildIndex in-process over the loaded MemoryFile (progress screen, file written), "
      "against grep -c '^@' (its time less its time on a file of one line)");
  // Not at 1 MB: there grep's time less its start is a fraction of a millisecond,
  // below what the two runs' spread allows to tell.
  MeasureBuildInProcess(setup, table, "32 MB", std::uint64_t{32} << 20);
  MeasureBuildInProcess(setup, table, "256 MB", std::uint64_t{256} << 20);
}

}  // namespace tessary::bench
