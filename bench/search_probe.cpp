// Times the search over a document file in this process, on the emulated machine:
//   tessary_search_probe FILE [--utf8] TEXT...
//   tessary_search_probe --index FILE
// For each text, the median of 7 searches from the document's start, forwards and
// backwards, and where each ended. With --licence N OUT or --generated N OUT it
// first writes a document of N megabytes of licence text or generated pages to OUT,
// its last page "@Last" holding "the final needle".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "document/page_index.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/terminal/progress_pace.h"
#include "screen/text_console.h"
#include "search_speed.h"
#include "viewer/search/page_search.h"
#include "viewer/startup/index_screen.h"
#include "viewer/viewer_state.h"

namespace {

using tessary::viewer::SearchDirection;

int Usage() {
  std::fprintf(stderr,
               "usage: tessary_search_probe FILE [--utf8] TEXT...\n"
               "       tessary_search_probe --licence|--generated MEGABYTES OUT\n");
  return 2;
}

}  // namespace

// The index screen's build of FILE's index, timed: with the count written for
// every record (a machine on which a presentation is always due) and as a terminal
// paces it.
class PacedMachine : public tessary::platform::EmulatedMachine {
 public:
  bool PresentationDue() override { return pace_.Due(); }

 private:
  tessary::platform::ProgressPace pace_;
};

int TimeIndexBuild(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string document{std::istreambuf_iterator<char>(in), {}};
  const auto time = [&](tessary::platform::EmulatedMachine& machine) {
    machine.WriteFile("doc.tsy", document);
    std::vector<double> ms;
    for (int run = 0; run < 9; ++run) {
      tessary::screen::TextConsole console(machine);
      tessary::document::MemoryFile file;
      if (!file.Open(machine, machine.PathOf("doc.tsy"), 1)) return -1.0;
      std::vector<std::uint8_t> records;
      machine.Type(' ');
      const auto start = std::chrono::steady_clock::now();
      tessary::viewer::BuildIndex(console, machine.PathOf("doc.ndx"), "DOC", file, records);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  };
  tessary::platform::EmulatedMachine everyRecord;
  PacedMachine paced;
  std::printf("%zu bytes: index build %.2f ms with the count for every record, %.2f ms paced\n",
              document.size(), time(everyRecord), time(paced));
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--index") return TimeIndexBuild(args[1]);
  if (args.size() == 3 && (args[0] == "--licence" || args[0] == "--generated")) {
    const std::size_t bytes = std::stoul(args[1]) << 20;
    if (args[0] == "--generated") {
      // The generated pages, then a last page that holds "the final needle".
      if (!tessary::bench::WriteGeneratedDocument(args[2], bytes)) return 1;
      std::ifstream in(args[2], std::ios::binary);
      std::string document{std::istreambuf_iterator<char>(in), {}};
      if (!document.empty() && document.back() == '\x1A') document.pop_back();
      std::ofstream(args[2], std::ios::binary | std::ios::trunc)
          << document << "@Last\r\nthe final needle\r\n\x1A";
      return 0;
    }
    const std::string document =
        tessary::bench::LicenceDocument(bytes, "/usr/share/common-licenses/GPL-3");
    if (document.empty()) return 1;
    std::ofstream(args[2], std::ios::binary | std::ios::trunc) << document;
    return 0;
  }
  if (args.size() < 2) return Usage();
  std::ifstream in(args[0], std::ios::binary);
  const std::string document{std::istreambuf_iterator<char>(in), {}};
  tessary::platform::EmulatedMachine machine;
  tessary::viewer::ViewerState state(machine);
  std::size_t first = 1;
  if (args[1] == "--utf8") {
    state.documentEncoding = tessary::text::TextEncoding::Utf8;
    first = 2;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  if (!state.DocumentFile.Load(machine, std::span(bytes, document.size()), 1)) return 1;
  const std::vector<std::uint8_t> records =
      tessary::document::CollectPageRecords(state.DocumentFile);
  if (!state.IndexFile.Load(machine, records, tessary::document::kPageRecordSize)) return 1;
  std::printf("%zu bytes, %zu pages\n", document.size(),
              records.size() / tessary::document::kPageRecordSize);
  for (std::size_t n = first; n < args.size(); ++n) {
    for (const SearchDirection direction :
         {SearchDirection::Forwards, SearchDirection::Backwards}) {
      std::vector<double> ms;
      std::string where = "not found";
      for (int run = 0; run < 7; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = tessary::viewer::SearchText(state, args[n], {}, direction);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (result.match)
          where = std::string(result.match->heading.View()) + " line " +
                  std::to_string(result.match->at.lineOffset) + " col " +
                  std::to_string(result.match->at.column);
      }
      std::sort(ms.begin(), ms.end());
      std::printf("%-28s %-9s %8.1f ms  %s\n", ("\"" + args[n] + "\"").c_str(),
                  direction == SearchDirection::Forwards ? "forwards" : "backwards",
                  ms[ms.size() / 2], where.c_str());
    }
  }
  return 0;
}
