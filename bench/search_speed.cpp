/*
 * Times the viewer's text search in this process against grep on the same bytes. A document is
 * built in memory with the sought text on its last page alone, loaded into a viewer state on an
 * emulated machine and given its page index before the first search. Searches that must fail run
 * first, both ways, then those that must succeed; a result other than the expected one voids the
 * whole measurement, while a missing grep figure leaves only its own field empty. A second builder
 * makes a document of the same ending out of a licence text.
 */
#include "search_speed.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "document/page_index.h"
#include "document/page_record.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/search/page_search.h"
#include "viewer/viewer_state.h"

namespace tessary::bench {

namespace {

constexpr int kRuns = 5;

// `pages` comes back one short, as the last page is not counted. With two numbered pages it goes
// from 1 to 3, and the caller's addition makes 4: Home, 1, 2 and Last.
std::string SearchDocument(std::size_t bytes, bool accents, int& pages) {
  std::string document = "@Home\r\n";
  const std::string line = accents
                               ? "A line of ordinary text in the manner of a caf\u00e9 page.\r\n"
                               : "A line of ordinary text in the manner of a manual page.\r\n";
  pages = 1;
  document.reserve(bytes + 8 * line.size());
  // The size is tested only between pages, so the text may pass `bytes` by up to one page, and the
  // last page comes on top.
  while (document.size() < bytes) {
    document += "@Page " + std::to_string(pages++) + "\r\n";
    for (int n = 0; n < 100; ++n) document += line;
  }
  document +=
      accents ? "@Last\r\nthe final n\u00e9edle\r\n\x1A" : "@Last\r\nthe final needle\r\n\x1A";
  return document;
}

// Median seconds of SearchText from the document's start (either way); nullopt when
// the result is not the one expected (found on the last page, or not found).
std::optional<double> TimeSearch(
    viewer::ViewerState& state, const char* text, bool found,
    viewer::SearchDirection direction = viewer::SearchDirection::Forwards) {
  // One wrong run discards the runs before it too, so a median never mixes searches that ended
  // differently.
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const viewer::SearchResult result =
        viewer::SearchText(state, text, viewer::TextPosition{}, direction);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::optional<viewer::SearchMatch>& match = result.match;
    // A match on an earlier page is refused as well, because its time would not cover the whole
    // document.
    if (result.stopped || match.has_value() != found || (match && match->heading != "Last")) {
      return std::nullopt;
    }
  }
  return SpreadOf(seconds).median;
}

// grep -ic over the document written to `path`, less grep's own start (the same
// over a file of one line). `grep` is the command that starts it, locale included.
std::optional<double> TimeGrep(const std::vector<std::string>& grep, const std::string& path,
                               const std::string& directory, const std::string& text) {
  const std::string oneLine = directory + "/search-speed-line.txt";
  // The one line is the sought text itself, so grep has a match in both files. The temporary
  // stream closes at the end of the statement, before grep opens the file.
  std::ofstream(oneLine, std::ios::binary | std::ios::trunc) << text << "\r\n";
  const auto over = [&](const std::string& file) {
    std::vector<std::string> argv = grep;
    argv.insert(argv.end(), {"-ic", text, file});
    return RunToExit(argv, Output::Pipe);
  };
  over(path);  // into the page cache
  std::vector<double> whole;
  std::vector<double> start;
  // The two files take turns, so that a drift in the machine's speed falls on both medians alike.
  for (int run = 0; run < kRuns; ++run) {
    if (const auto t = over(path)) whole.push_back(*t);
    if (const auto t = over(oneLine)) start.push_back(*t);
  }
  std::filesystem::remove(oneLine);
  if (whole.empty() || start.empty()) return std::nullopt;
  const double milliseconds = SpreadOf(whole).median - SpreadOf(start).median;
  // A difference of zero or less says nothing about grep's speed, and callers divide by the
  // result. Otherwise 30 ms less 2 ms of start gives 0.028 s.
  if (milliseconds <= 0) return std::nullopt;
  return milliseconds / 1000.0;
}

}  // namespace

std::string LicenceDocument(std::size_t bytes, const std::string& licencePath) {
  std::ifstream in(licencePath, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Line ends are written anew below, so a CR kept from the file would be doubled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) return {};
  std::string document;
  document.reserve(bytes + 4096);
  int part = 0;
  for (std::size_t n = 0; document.size() < bytes; ++n) {
    if (n % 60 == 0) document += "@Part " + std::to_string(++part) + "\r\n";
    document += lines[n % lines.size()];
    document += "\r\n";
  }
  document += "@Last\r\nthe final needle\r\n\x1A";
  return document;
}

std::optional<SearchSpeed> MeasureSearchSpeed(std::size_t documentBytes, bool accents,
                                              const std::vector<std::string>& grep,
                                              const std::string& directory) {
  SearchSpeed speed;
  const std::string document = SearchDocument(documentBytes, accents, speed.pages);
  speed.bytes = document.size();
  speed.pages += 1;  // the home page and the last
  // The state is built on the machine, so the machine is declared first and destroyed last.
  platform::EmulatedMachine machine;
  viewer::ViewerState state(machine);
  if (accents) state.documentEncoding = text::TextEncoding::Utf8;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  if (!state.DocumentFile.Load(state.console.Machine(), std::span(bytes, document.size()), 1)) {
    return std::nullopt;
  }
  // The records are collected from the loaded document, so this cannot come before the load above.
  const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
  if (!state.IndexFile.Load(state.console.Machine(), records, document::kPageRecordSize)) {
    return std::nullopt;
  }

  const std::optional<double> notFoundSeconds = TimeSearch(state, "nowhere at all", false);
  if (!notFoundSeconds) return std::nullopt;
  speed.notFoundSeconds = *notFoundSeconds;
  const std::optional<double> notFoundBackSeconds =
      TimeSearch(state, "nowhere at all", false, viewer::SearchDirection::Backwards);
  if (!notFoundBackSeconds) return std::nullopt;
  speed.notFoundBackSeconds = *notFoundBackSeconds;
  const std::string path = directory + "/search-speed.tsy";
  // Written once for both texts, and only when there is a grep to read it.
  if (!grep.empty()) std::ofstream(path, std::ios::binary | std::ios::trunc) << document;
  for (const char* text : {"FINAL NEEDLE", "THE FINAL NEEDLE"}) {
    std::string sought = text;
    if (accents) sought.replace(sought.find("NEEDLE"), 2, "N\u00c9");
    const std::optional<double> seconds = TimeSearch(state, sought.c_str(), true);
    if (!seconds) return std::nullopt;
    SearchSpeed::Found found{sought, *seconds, std::nullopt};
    if (!grep.empty()) found.grepSeconds = TimeGrep(grep, path, directory, sought);
    speed.found.push_back(found);
  }
  // Without grep there is no such file from this run, and remove then just returns false.
  std::filesystem::remove(path);
  return speed;
}

}  // namespace tessary::bench
