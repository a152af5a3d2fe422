#include "search_speed.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/page_index.h"
#include "document/page_record.h"
#include "peer_programs.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/page_search.h"
#include "viewer/viewer_state.h"

namespace tessary::bench {

namespace {

constexpr int kRuns = 5;
constexpr std::size_t kDocumentBytes = std::size_t{32} << 20;

std::string SearchDocument(int& pages) {
  std::string document = "@Home\r\n";
  const std::string line = "A line of ordinary text in the manner of a manual page.\r\n";
  pages = 1;
  while (document.size() < kDocumentBytes) {
    document += "@Page " + std::to_string(pages++) + "\r\n";
    for (int n = 0; n < 100; ++n) document += line;
  }
  document += "@Last\r\nthe final needle\r\n\x1A";
  return document;
}

// Median seconds of FindText from the document's start; nullopt when the result
// is not the one expected (found on the last page, or not found).
std::optional<double> TimeSearch(viewer::ViewerState& state, const char* text, bool found) {
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<viewer::SearchMatch> match =
        viewer::FindText(state, text, viewer::TextPosition{});
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (match.has_value() != found || (match && match->heading != "Last")) return std::nullopt;
  }
  return SpreadOf(seconds).median;
}

}  // namespace

std::optional<SearchSpeed> MeasureSearchSpeed() {
  SearchSpeed speed;
  const std::string document = SearchDocument(speed.pages);
  speed.bytes = document.size();
  speed.pages += 1;  // the home page and the last

  platform::EmulatedMachine machine;
  viewer::ViewerState state(machine);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  if (!state.DocumentFile.Load(state.console.Machine(), std::span(bytes, document.size()), 1)) {
    return std::nullopt;
  }
  const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
  if (!state.IndexFile.Load(state.console.Machine(), records, document::kPageRecordSize)) {
    return std::nullopt;
  }

  const std::optional<double> found = TimeSearch(state, "final needle", true);
  const std::optional<double> notFound = TimeSearch(state, "nowhere at all", false);
  if (!found || !notFound) return std::nullopt;
  speed.foundSeconds = *found;
  speed.notFoundSeconds = *notFound;
  return speed;
}

}  // namespace tessary::bench
