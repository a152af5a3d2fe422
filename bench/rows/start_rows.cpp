// The first screen with a kept index at sizes from 1 MB to 1 GB, each beside less
// on the same file, and the memory held then; cat's whole read of the file beside
// them as the floor of any program that reads it all.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "compared_figures.h"
#include "first_screens.h"
#include "paired_runs.h"
#include "peer_programs.h"
#include "rows.h"

namespace tessary::bench {

namespace {

constexpr double kMostTimesLess = 1.3;
constexpr double kMostResidentMiB = 32;
// Room left on the disk beyond a document and its index, for the rest of the machine.
constexpr std::uint64_t kSpareBytes = std::uint64_t{1} << 30;

struct StartSize {
  const char* label;
  std::uint64_t bytes;
};

std::optional<double> MiB(std::optional<std::uint64_t> bytes) {
  if (!bytes) return std::nullopt;
  return static_cast<double>(*bytes) / kMiB;
}

void MeasureStartAt(const Setup& setup, FigureTable& table, const StartSize& size) {
  const std::string at = std::string(size.label);
  const std::string what = "first screen, kept index, " + at;
  const std::string goal = "<= " + Format(kMostTimesLess, 1) + " x less";
  // The document, its index (46 bytes a page of about 2000) and the spare room.
  const std::uint64_t needed = size.bytes + size.bytes / 32 + kSpareBytes;
  const std::uint64_t free = FreeBytes(setup.directory);
  if (free < needed) {
    table.Missing(what,
                  "skipped: " + Format(static_cast<double>(free) / kMiB / 1024, 1) +
                      " GiB free, it needs " + Format(static_cast<double>(needed) / kMiB / 1024, 1),
                  goal);
    return;
  }
  const std::string name = "start" + std::to_string(size.bytes >> 20);
  const std::string path = Path(setup, name + ".tsy");
  if (!WriteGeneratedDocument(path, size.bytes) ||
      !TessaryIndexBuilt(setup, name, kGeneratedHome)) {
    table.Missing(what, "the document or its index was not written", goal);
    std::filesystem::remove(path);
    std::filesystem::remove(Path(setup, name + ".ndx"));
    return;
  }
  // Once each, so that both find the file in the cache alike.
  TessaryFirstScreen(setup, name, kGeneratedHome);
  if (setup.less) LessFirstScreen(setup, path, kGeneratedPreamble);

  std::vector<double> ourPeaks, lessPeaks;
  const PairedSamples times = Alternate(
      kPairedRuns,
      [&]() -> std::optional<double> {
        const std::optional<FirstScreen> screen = TessaryFirstScreen(setup, name, kGeneratedHome);
        if (!screen) return std::nullopt;
        if (const std::optional<double> peak = MiB(screen->peakBytes)) ourPeaks.push_back(*peak);
        return screen->milliseconds;
      },
      [&]() -> std::optional<double> {
        if (!setup.less) return std::nullopt;
        const std::optional<FirstScreen> screen = LessFirstScreen(setup, path, kGeneratedPreamble);
        if (!screen) return std::nullopt;
        if (const std::optional<double> peak = MiB(screen->peakBytes)) lessPeaks.push_back(*peak);
        return screen->milliseconds;
      });
  std::vector<double> cat;
  if (setup.cat) {
    for (int run = 0; run < kPairedRuns; ++run) {
      if (const std::optional<double> t = RunToExit({*setup.cat, path}, Output::Null)) {
        cat.push_back(*t);
      }
    }
  }
  std::filesystem::remove(path);
  std::filesystem::remove(Path(setup, name + ".ndx"));

  const std::optional<Summary> ours = Summarise(times.ours);
  if (!ours) {
    table.Missing(what, "no complete screen", goal);
    return;
  }
  table.Add(AgainstPeer(what, *ours, "less", Summarise(times.peer), "ms", 2, kMostTimesLess));
  if (const std::optional<Summary> peak = Summarise(ourPeaks)) {
    table.Add(WithinLimit("  resident at the first screen (VmHWM), " + at, *peak, "less",
                          Summarise(lessPeaks), "MiB", 1, kMostResidentMiB));
  } else {
    table.Missing("  resident at the first screen (VmHWM), " + at, "no /proc figures",
                  "<= " + Format(kMostResidentMiB, 1));
  }
  if (const std::optional<Summary> whole = Summarise(cat)) {
    table.Add(Shown("  cat FILE >/dev/null, the floor of a whole read, " + at, whole->median, "ms",
                    2, "p10-p90 " + Format(whole->low, 2) + "-" + Format(whole->high, 2)));
  }
}

}  // namespace

void MeasureStart(const Setup& setup, FigureTable& table) {
  table.Section("start: spawn to the first complete screen, a kept index, " +
                std::to_string(kPairedRuns) +
                " runs each in turns with less on the same file; medians (p10-p90)");
  const StartSize sizes[] = {{"1 MB", std::uint64_t{1} << 20},
                             {"32 MB", std::uint64_t{32} << 20},
                             {"256 MB", std::uint64_t{256} << 20},
                             {"1 GB", std::uint64_t{1} << 30}};
  for (const StartSize& size : sizes) MeasureStartAt(setup, table, size);
}

}  // namespace tessary::bench
