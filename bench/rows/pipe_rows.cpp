// A document piped to the viewer, `cat FILE | tessary -`, beside `cat FILE | less`:
// the first screen, and the memory held once all of the input has arrived. Each
// pipeline ends before the next starts, so no other reader shares the machine.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "compared_figures.h"
#include "first_screens.h"
#include "paired_runs.h"
#include "peer_programs.h"
#include "pty_answers.h"
#include "rows.h"

namespace tessary::bench {

using e2e::PtyTerminal;

namespace {

constexpr double kMostTimesLess = 1.5;
constexpr double kSpareMiB = 16;
constexpr int kLongestMs = 60000;

struct PipedRun {
  double milliseconds = 0;
  std::optional<double> firstPeakMiB;  // at the first screen
  std::optional<double> wholePeakMiB;  // once all the input has arrived
};

std::optional<double> MiB(std::optional<std::uint64_t> bytes) {
  if (!bytes) return std::nullopt;
  return static_cast<double>(*bytes) / kMiB;
}

std::optional<PipedRun> Piped(const Setup& setup, const std::string& commandLine,
                              const std::string& program, const std::string& text, bool viewer,
                              std::uint64_t bytes) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartShell(setup, commandLine, program);
  const Answer shown = WaitForAnswer(*terminal, start, 0, Showing(*terminal, text), kLongestMs);
  PipedRun run{shown.milliseconds, std::nullopt, std::nullopt};
  // The pipeline's last command, a child of the shell.
  const std::optional<pid_t> pid = ChildRunning(terminal->Pid(), program);
  if (pid) run.firstPeakMiB = MiB(PeakResidentBytes(*pid));
  if (viewer && pid && shown.complete) {
    // All has arrived once the viewer has read that much and is done with it.
    WaitUntilIdle(
        *terminal, *pid,
        [&] {
          const std::optional<std::uint64_t> read = BytesRead(*pid);
          return read && *read >= bytes;
        },
        50, kLongestMs);
    run.wholePeakMiB = MiB(PeakResidentBytes(*pid));
  }
  if (viewer) {
    EndTessary(*terminal);
  } else {
    EndPeer(*terminal);
  }
  terminal->WaitExit(5000);  // the shell, after cat
  if (!shown.complete) return std::nullopt;
  return run;
}

void MeasurePipeAt(const Setup& setup, FigureTable& table, const char* label, std::uint64_t size) {
  const std::string at = label;
  const std::string what = "cat FILE | tessary -, first screen, " + at;
  const std::string name = "piped" + std::to_string(size >> 20);
  const std::string path = Path(setup, name + ".tsy");
  // The index the viewer keeps in memory for a pipe is as large as the one it
  // writes beside a file.
  if (!WriteGeneratedDocument(path, size) || !TessaryIndexBuilt(setup, name, kGeneratedHome)) {
    table.Missing(what, "the document or its index was not written");
    std::filesystem::remove(path);
    return;
  }
  std::error_code ignored;
  const std::uint64_t bytes = std::filesystem::file_size(path, ignored);
  const std::uint64_t indexBytes = std::filesystem::file_size(Path(setup, name + ".ndx"), ignored);
  std::filesystem::remove(Path(setup, name + ".ndx"));

  const std::string quoted = ShellQuoted(path);
  std::vector<double> firstPeaks, wholePeaks, lessPeaks;
  const PairedSamples times = Alternate(
      kPairedRuns,
      [&]() -> std::optional<double> {
        const std::optional<PipedRun> run = Piped(setup, "cat " + quoted + " | \"$0\" -",
                                                  setup.binary, kGeneratedHome, true, bytes);
        if (!run) return std::nullopt;
        if (run->firstPeakMiB) firstPeaks.push_back(*run->firstPeakMiB);
        if (run->wholePeakMiB) wholePeaks.push_back(*run->wholePeakMiB);
        return run->milliseconds;
      },
      [&]() -> std::optional<double> {
        if (!setup.less) return std::nullopt;
        const std::optional<PipedRun> run = Piped(setup, "cat " + quoted + " | \"$0\"", *setup.less,
                                                  kGeneratedPreamble, false, bytes);
        if (!run) return std::nullopt;
        if (run->firstPeakMiB) lessPeaks.push_back(*run->firstPeakMiB);
        return run->milliseconds;
      });
  std::filesystem::remove(path);

  const std::optional<Summary> ours = Summarise(times.ours);
  if (!ours) {
    table.Missing(what, "no complete screen", "<= " + Format(kMostTimesLess, 1) + " x less");
    return;
  }
  table.Add(
      AgainstPeer(what, *ours, "cat FILE | less", Summarise(times.peer), "ms", 1, kMostTimesLess));
  const double limit = static_cast<double>(bytes + indexBytes) / kMiB + kSpareMiB;
  const std::string memory = "  resident once all arrived (VmHWM), " + at;
  const std::optional<Summary> whole = Summarise(wholePeaks);
  if (!whole) {
    table.Missing(memory, "no /proc figures", "<= " + Format(limit, 1));
    return;
  }
  const std::optional<Summary> first = Summarise(firstPeaks);
  table.Add(WithinLimit(
      memory, *whole, "less at its first screen", Summarise(lessPeaks), "MiB", 1, limit,
      "ours at the first screen " + (first ? Format(first->median, 1) : std::string("n/a")) +
          "; document + index + 16 MiB"));
}

}  // namespace

void MeasurePipe(const Setup& setup, FigureTable& table) {
  table.Section("standard input: spawn of the pipeline to the first complete screen, " +
                std::to_string(kPairedRuns) +
                " runs each in turns, nothing else running; medians (p10-p90)");
  MeasurePipeAt(setup, table, "32 MB", std::uint64_t{32} << 20);
  MeasurePipeAt(setup, table, "256 MB", std::uint64_t{256} << 20);
}

}  // namespace tessary::bench
