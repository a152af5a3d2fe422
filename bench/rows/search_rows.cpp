// Search in the terminal: from the Enter that ends the text to "Not found" or the
// match on the screen, forwards (/) and backwards (?), beside `grep -ic` under
// LC_ALL=C over the same file, on generated text and on ordinary English.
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

constexpr double kMostTimesGrep = 1.2;
constexpr std::uint64_t kSearchBytes = std::uint64_t{256} << 20;
constexpr int kLongestMs = 60000;

// The marks near either end of the documents searched.
constexpr const char* kEarlyLine = "Here lies the early needle.";
constexpr const char* kFinalLine = "Here lies the final needle.";

struct SearchCase {
  const char* what;
  const char* text;
  char prompt;         // '/' forwards, '?' backwards
  const char* answer;  // on the screen once the search has ended
};

// From the document's first screen. The missing texts begin with a pair that
// stands in most lines ("th") and with one found almost nowhere ("xy"). Backwards
// from the first screen a search goes around the end, so the text it finds lies
// on the second page: both directions cross the whole document.
const SearchCase kCases[] = {
    {"missing, common pair", "the missing words", '/', "Not found: the missing words"},
    {"missing, common pair, backwards", "the missing words", '?', "Not found: the missing words"},
    {"missing, rare pair", "xylophone words", '/', "Not found: xylophone words"},
    {"missing, rare pair, backwards", "xylophone words", '?', "Not found: xylophone words"},
    {"near the end", "the final needle", '/', kFinalLine},
    {"near the start, backwards", "the early needle", '?', kEarlyLine},
};

// The viewer on the document at its first screen, done with what it does in the
// background, so that a search has the machine to itself.
std::unique_ptr<PtyTerminal> ViewerAtFirstScreen(const Setup& setup, const std::string& name,
                                                 const std::string& home) {
  std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, name);
  if (!WaitUntilIdle(*terminal, terminal->Pid(), Showing(*terminal, home), 100, kLongestMs)) {
    EndTessary(*terminal);
    return nullptr;
  }
  return terminal;
}

// One search from the document's first screen: the text typed at the prompt, then
// Enter timed to the answer. A match leaves another page on the screen, which no
// key leads back from, so each search that finds ends its viewer; the notice of a
// text not found goes with the next key.
std::optional<double> SearchOnce(const Setup& setup, const std::string& name,
                                 const std::string& home, std::unique_ptr<PtyTerminal>& terminal,
                                 const SearchCase& sought) {
  if (!terminal) terminal = ViewerAtFirstScreen(setup, name, home);
  if (!terminal) return std::nullopt;
  const std::string prompt = std::string(1, sought.prompt) + sought.text;
  terminal->Type(prompt);
  if (!terminal->WaitForText(prompt) || !terminal->WaitQuiet(30)) return std::nullopt;
  const Answer answer =
      TypeAndAnswer(*terminal, "\r", Showing(*terminal, sought.answer), kLongestMs);
  const bool found = std::string(sought.answer).rfind("Not found", 0) != 0;
  if (found || !answer.complete) {
    EndTessary(*terminal);
    terminal.reset();
  } else {
    terminal->Type(kRight);
    terminal->WaitUntil([&] { return !terminal->Contains(sought.answer); }, kLongestMs);
    terminal->WaitQuiet(30);
  }
  if (!answer.complete) return std::nullopt;
  return answer.milliseconds;
}

struct SearchDocument {
  const char* label;
  bool prose;
  const char* home;
};

void MeasureSearchIn(const Setup& setup, FigureTable& table, const SearchDocument& kind) {
  const std::string what = std::string("search, ") + kind.label;
  const std::string name = kind.prose ? "prose" : "generated";
  const std::string path = Path(setup, name + ".tsy");
  const PageMarks marks{kEarlyLine, kFinalLine};
  const bool written = kind.prose ? WriteProseDocument(path, kSearchBytes, kLicenceText, marks)
                                  : WriteGeneratedDocument(path, kSearchBytes, marks);
  if (!written || !TessaryIndexBuilt(setup, name, kind.home)) {
    table.Missing(what, kind.prose ? std::string("no ") + kLicenceText + " to make it of"
                                   : "the document or its index was not written");
    std::filesystem::remove(path);
    return;
  }
  std::unique_ptr<PtyTerminal> terminal = ViewerAtFirstScreen(setup, name, kind.home);
  if (!terminal) {
    table.Missing(what, "no first screen");
    std::filesystem::remove(path);
    std::filesystem::remove(Path(setup, name + ".ndx"));
    return;
  }
  for (const SearchCase& sought : kCases) {
    const std::string row = std::string("  ") + sought.what + ", \"" + sought.text + "\"";
    const PairedSamples times = Alternate(
        kPairedRuns, [&] { return SearchOnce(setup, name, kind.home, terminal, sought); },
        [&]() -> std::optional<double> {
          if (!setup.grep) return std::nullopt;
          return RunToExit({*setup.grep, "-ic", sought.text, path}, Output::Pipe, 1, {"LC_ALL=C"});
        });
    const std::optional<Summary> ours = Summarise(times.ours);
    if (!ours) {
      table.Missing(row, "no answer on the screen", "<= " + Format(kMostTimesGrep, 1) + " x grep");
      continue;
    }
    table.Add(AgainstPeer(row, *ours, "grep -ic", Summarise(times.peer), "ms", 1, kMostTimesGrep));
  }
  if (terminal) EndTessary(*terminal);
  std::filesystem::remove(path);
  std::filesystem::remove(Path(setup, name + ".ndx"));
}

}  // namespace

void MeasureSearch(const Setup& setup, FigureTable& table) {
  const SearchDocument documents[] = {
      {"256 MB of generated text", false, kGeneratedHome},
      {"256 MB of English (the GPL, pages of 50 to 70 lines)", true, kProseHome},
  };
  for (const SearchDocument& document : documents) {
    table.Section(std::string("search in the terminal, ") + document.label +
                  ": Enter to the answer on the screen, beside LC_ALL=C grep -ic TEXT FILE, " +
                  std::to_string(kPairedRuns) + " runs each in turns; medians (p10-p90)");
    MeasureSearchIn(setup, table, document);
  }
}

}  // namespace tessary::bench
