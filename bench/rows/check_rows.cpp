// The author tools: --check of program links and of many pages.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "check_speed.h"
#include "compared_figures.h"
#include "peer_programs.h"
#include "rows.h"

namespace tessary::bench {

namespace {

constexpr int kProgramLinks = 1000;
constexpr int kProgramCheckRuns = 5;

// Pages of ten program links, one a line, that many in all: every other one names
// a program that PATH holds, the rest programs that no directory has, so that each
// lookup goes through every PATH directory and the letter-case fallback of each.
// Nothing in it is an error, so the check ends with status 0.
std::string ProgramLinksDocument(int links) {
  std::string text;
  for (int n = 1; n <= links; ++n) {
    if (n % 10 == 1) text += "@Programs " + std::to_string(n / 10 + 1) + "\r\n";
    text += n % 2 == 0 ? "Run |sh| now\r\n" : "Run |tool" + std::to_string(n) + "| now\r\n";
  }
  return text + "\x1a";
}

void MeasureProgramLinksCheck(const Setup& setup, FigureTable& table) {
  table.Section("author tools, medians of " + std::to_string(kProgramCheckRuns));
  const std::string path = Path(setup, "programs.tsy");
  WriteFile(path, ProgramLinksDocument(kProgramLinks));
  std::vector<double> runs;
  for (int run = 0; run < kProgramCheckRuns; ++run) {
    if (const auto t = RunToExit({setup.binary, "--check", path}, Output::Pipe)) {
      runs.push_back(*t);
    }
  }
  const std::string what = "--check, " + std::to_string(kProgramLinks) + " program links";
  if (runs.empty()) {
    table.Missing(what, "did not end with status 0", "<= 1000");
    return;
  }
  const double median = SpreadOf(runs).median;
  const char* searched = std::getenv("PATH");
  const std::size_t directories =
      searched == nullptr
          ? 0
          : static_cast<std::size_t>(std::count(searched, searched + std::strlen(searched), ':')) +
                1;
  table.Add(Goal(what, median, "ms", 1, "<= 1000", median <= 1000,
                 std::to_string(directories) + " PATH directories"));
}

constexpr std::uint32_t kCheckPages = 200000;
constexpr int kCheckRuns = 3;

// tessary --check of a document of many short pages, as its own process: the time
// to its end and its peak resident memory, medians of a few runs.
void MeasurePagesCheck(const Setup& setup, FigureTable& table) {
  table.Section("--check of " + std::to_string(kCheckPages) +
                " pages, each linking to the next: time and peak resident (wait4's ru_maxrss), "
                "medians of " +
                std::to_string(kCheckRuns));
  const std::string path = Path(setup, "chain.tsy");
  if (!WriteChainDocument(path, kCheckPages)) {
    table.Missing("--check", "document not written");
    return;
  }
  std::error_code ignored;
  const double documentMiB = static_cast<double>(std::filesystem::file_size(path, ignored)) / kMiB;
  const double indexMiB = kCheckPages * 46.0 / kMiB;
  std::vector<double> seconds;
  std::vector<double> peaks;
  int status = -1;
  for (int run = 0; run < kCheckRuns; ++run) {
    const std::optional<MeasuredRun> measured =
        RunMeasured({setup.binary, "--check", "chain.tsy"}, setup.directory);
    if (!measured) break;
    status = measured->status;
    seconds.push_back(measured->seconds);
    peaks.push_back(static_cast<double>(measured->peakBytes) / kMiB);
  }
  std::filesystem::remove(path);
  if (seconds.empty()) {
    table.Missing("--check", "did not run");
    return;
  }
  const double time = SpreadOf(seconds).median;
  const double peak = SpreadOf(peaks).median;
  const std::string what = "--check, " + Format(documentMiB, 1) + " MB document";
  table.Add(Goal(
      what, time, "s", 2, "< 3", time < 3.0,
      "exit status " + std::to_string(status) + "; the index " + Format(indexMiB, 1) + " MiB"));
  table.Add(Goal("  peak resident", peak, "MiB", 1, "< 256", peak < 256.0,
                 Format(peak / (documentMiB + indexMiB), 1) + " x document and index"));
}

}  // namespace

void MeasureChecks(const Setup& setup, FigureTable& table) {
  MeasureProgramLinksCheck(setup, table);
  MeasurePagesCheck(setup, table);
}

}  // namespace tessary::bench
