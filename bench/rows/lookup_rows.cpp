// The page lookup: a link to the last of many pages followed in the terminal, and
// the lookup table in-process.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "compared_figures.h"
#include "first_screens.h"
#include "page_lookup_speed.h"
#include "peer_programs.h"
#include "pty_answers.h"
#include "rows.h"

namespace tessary::bench {

using e2e::PtyTerminal;

namespace {

// Measures what finding a page by its name costs, in three steps: a link followed in the terminal,
// the lookup table in-process on the same document, and the table's share of start time and memory
// at 256 MB. The steps depend on their order, since the index that a viewer run leaves beside the
// document is what the later measurements load. Both files are therefore removed only after the
// last step that reads them.
constexpr std::uint32_t kManyPages = 140000;
constexpr int kLookupRuns = 9;

// Serves both document sizes. The build is shown without a goal, while a find has to stay under a
// microsecond.
void AddLookupFigures(FigureTable& table, const std::string& at, const LookupSpeed& speed) {
  table.Add(Shown("PageLookup::Build, " + at, speed.buildMilliseconds, "ms", 2,
                  std::to_string(speed.records) + " pages; table " +
                      Format(static_cast<double>(speed.tableBytes) / kMiB, 2) + " MiB"));
  table.Add(Goal("PageLookup::Find, " + at, speed.findNanoseconds, "ns", 0, "< 1000",
                 speed.findNanoseconds < 1000, "names from all of the index"));
}

}  // namespace

void MeasureLookup(const Setup& setup, FigureTable& table) {
  table.Section("page lookup: Enter on a page link to the complete screen, " +
                std::to_string(kManyPages) + " pages, medians of " + std::to_string(kLookupRuns));
  const std::string name = "many";
  if (!WriteManyPages(Path(setup, name + ".tsy"), kManyPages)) {
    table.Missing("link followed", "document not written");
    return;
  }
  const std::string last = "This is page " + std::to_string(kManyPages) + ".";
  {
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, name);
    // The document is new and has no index yet, so the viewer builds one first and then asks for a
    // key, which can take long with this many pages.
    if (!terminal->WaitForText("Press a key", 60000)) {
      table.Missing("link followed", "no index screen");
      return;
    }
    terminal->Type(" ");
    terminal->WaitForText("To the Topic", 60000);
    terminal->WaitQuiet(100);
    std::vector<double> far, near;
    for (int run = 0; run < kLookupRuns; ++run) {
      const Answer toLast = TypeAndAnswer(*terminal, "\r", Showing(*terminal, last));
      // Returns to the home page, where both measured links are, so that the next one starts from
      // there.
      TypeAndAnswer(*terminal, "\r", Showing(*terminal, "To the Topic"));  // the home link
      // Right moves the highlight to the next link before Enter follows it, so this time covers
      // both keys. The full stop in the awaited text keeps a page such as 20 from passing for page
      // 2.
      const Answer toSecond = TypeAndAnswer(*terminal, std::string(kRight) + "\r",
                                            Showing(*terminal, "This is page 2."));
      TypeAndAnswer(*terminal, "\r", Showing(*terminal, "To the Topic"));
      if (toLast.complete) far.push_back(toLast.milliseconds);
      if (toSecond.complete) near.push_back(toSecond.milliseconds);
    }
    EndTessary(*terminal);
    // Unlike the failures above, this one does not return: the document and its index are there,
    // so the in-process figures can still be taken.
    if (far.empty() || near.empty()) {
      table.Missing("link to the last page", "no complete screen");
    } else {
      const double farMs = SpreadOf(far).median;
      const double nearMs = SpreadOf(near).median;
      // The second page's time stands beside it because a lookup that walked the pages in order
      // would show as a gap between the two.
      table.Add(Goal("link to the last page", farMs, "ms", 3, "< 1", farMs < 1.0,
                     "to the second page: " + Format(nearMs, 3) + " ms"));
    }
  }

  table.Section(
      "page lookup in-process: the table's build and finds, and what it adds to loading the "
      "document and its index (kept index)");
  if (const std::optional<LookupSpeed> speed = MeasurePageLookup(Path(setup, name + ".tsy"))) {
    AddLookupFigures(table, std::to_string(kManyPages) + " pages", *speed);
  }
  std::filesystem::remove(Path(setup, name + ".tsy"));
  std::filesystem::remove(Path(setup, name + ".ndx"));

  // At 256 MB: the table's share of a start with a kept index and of its memory.
  const std::string bigName = "lookup256";
  const std::string big = Path(setup, bigName + ".tsy");
  if (!WriteGeneratedDocument(big, 256u << 20)) {
    table.Missing("at 256 MB", "document not written");
    return;
  }
  TessaryIndexBuilt(setup, bigName, kGeneratedHome);  // the index kept from here on
  std::vector<double> kept;
  std::optional<std::uint64_t> keptPeak;
  for (int run = 0; run < 3; ++run) {
    if (const std::optional<FirstScreen> screen =
            TessaryFirstScreen(setup, bigName, kGeneratedHome)) {
      kept.push_back(screen->milliseconds);
      // The time is reported as a median, but the memory as the largest peak of the runs. It stays
      // empty if no run could give one.
      if (screen->peakBytes) keptPeak = std::max(keptPeak.value_or(0), *screen->peakBytes);
    }
  }
  const std::optional<LookupSpeed> speed = MeasurePageLookup(big);
  // The table's size beside the document's and the index's.
  std::error_code ignored;
  // Has to be read before the two files are removed below; the table's share of memory is taken of
  // this sum.
  const std::uint64_t held = std::filesystem::file_size(big, ignored) +
                             std::filesystem::file_size(Path(setup, bigName + ".ndx"), ignored);
  std::filesystem::remove(big);
  std::filesystem::remove(Path(setup, bigName + ".ndx"));
  if (!speed || kept.empty()) {
    table.Missing("at 256 MB", "not loaded");
    return;
  }
  AddLookupFigures(table, "256 MB", *speed);
  const double keptMs = SpreadOf(kept).median;
  // The viewer builds the table in the background while it draws the first screen:
  // its start waits only for the thread to be started.
  const double startShare = 100.0 * speed->startMilliseconds / keptMs;
  // Only the time to start the thread counts against the goal. With 0.5 ms for that, a build of 10
  // ms and a start of 50 ms, the share is 1 %, and the whole build appears only in the text beside
  // it, as 20 %.
  table.Add(Goal("  added to a start with a kept index, 256 MB", startShare, "%", 2, "<= 3",
                 startShare <= 3.0,
                 Format(speed->startMilliseconds, 3) + " ms of a " + Format(keptMs, 1) +
                     " ms start; the whole build " +
                     Format(100.0 * speed->buildMilliseconds / keptMs, 1) + " %"));
  // A table of 8 MiB beside 320 MiB of document and index is 2.5 %, within the goal.
  const double memoryShare =
      100.0 * static_cast<double>(speed->tableBytes) / static_cast<double>(held);
  table.Add(Goal(
      "  table / document and index, 256 MB", memoryShare, "%", 2, "<= 3", memoryShare <= 3.0,
      Format(static_cast<double>(held) / kMiB, 1) + " MiB; peak resident at the first screen " +
          (keptPeak ? Format(static_cast<double>(*keptPeak) / kMiB, 1) + " MiB"
                    : std::string("n/a"))));
}

}  // namespace tessary::bench
