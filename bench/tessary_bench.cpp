// Figures of the viewer in a pseudo-terminal at 80x25, side by side with less and
// the GNU info reader on the same input in the same run: the CPU it uses while it
// waits, the bytes it writes, how soon it answers keys, how soon it starts on big
// documents, how fast it builds the page index and chooses the encoding, and its
// peak memory. Prints one table with the goal beside each figure; asserts nothing.
//
//   tessary_bench path/to/tessary
//       [idle|bytes|latency|documents|search|encoding|lookup|other|pipe|check]...
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_documents.h"
#include "check_speed.h"
#include "encoding_speed.h"
#include "figure_table.h"
#include "index_speed.h"
#include "page_lookup_speed.h"
#include "peer_programs.h"
#include "pty_answers.h"
#include "pty_terminal.h"
#include "search_speed.h"

namespace tessary::bench {
namespace {

using e2e::PtyOptions;
using e2e::PtyTerminal;

constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kPageDown = "\x1b[6~";
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kTab = "\t";
constexpr const char* kBackTab = "\x1b[Z";
constexpr int kIdleSeconds = 5;
constexpr int kLatencyMoves = 200;
constexpr double kMiB = 1024.0 * 1024.0;

// The programs measured and the directory of their input.
struct Setup {
  std::string binary;
  std::string directory;
  std::optional<std::string> less;
  std::optional<std::string> info;
  std::optional<std::string> cat;
  std::optional<std::string> grep;
  std::optional<std::string> cursesFloor;  // tessary_curses_floor, built beside the benchmark
};

std::string Path(const Setup& setup, const std::string& name) {
  return setup.directory + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Figure Goal(std::string what, double value, std::string unit, int decimals, std::string goal,
            bool met, std::string beside = {}) {
  return Figure{std::move(what), value, std::move(unit), decimals, std::move(beside),
                std::move(goal), met};
}

Figure Shown(std::string what, double value, std::string unit, int decimals = 0,
             std::string beside = {}) {
  return Figure{std::move(what), value, std::move(unit), decimals, std::move(beside), {}, {}};
}

// --- Starting and ending the programs ---------------------------------------------

// Variables set in the viewer's environment, such as the palette it draws in.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

std::unique_ptr<PtyTerminal> StartTessary(const Setup& setup, const std::string& document,
                                          const std::string& term = "xterm-256color",
                                          int columns = 80, int rows = 25,
                                          Environment environment = {}) {
  PtyOptions options;
  options.environment = std::move(environment);
  options.directory = setup.directory;
  options.columns = columns;
  options.rows = rows;
  options.term = term;
  return std::make_unique<PtyTerminal>(std::vector<std::string>{setup.binary, document}, options);
}

// Ends the viewer: Esc, then a key for the closing notice.
void EndTessary(PtyTerminal& terminal) {
  terminal.Type("\x1b");
  terminal.WaitQuiet(100, 2000);
  terminal.Type(" ");
  terminal.WaitExit(3000);
}

std::unique_ptr<PtyTerminal> StartLess(const Setup& setup, const std::string& path) {
  PtyOptions options;
  options.directory = setup.directory;
  // Plain less: no options, no input preprocessor, no history file.
  options.environment = {{"LESS", std::nullopt},
                         {"LESSOPEN", std::nullopt},
                         {"LESSCLOSE", std::nullopt},
                         {"LESSHISTFILE", "-"}};
  return std::make_unique<PtyTerminal>(std::vector<std::string>{*setup.less, path}, options);
}

std::unique_ptr<PtyTerminal> StartInfo(const Setup& setup, const std::string& path,
                                       const std::string& node) {
  PtyOptions options;
  options.directory = setup.directory;
  options.environment = {{"INFOPATH", setup.directory}, {"HOME", setup.directory}};
  return std::make_unique<PtyTerminal>(
      std::vector<std::string>{*setup.info, "-f", path, "-n", node}, options);
}

void EndPeer(PtyTerminal& terminal) {
  terminal.Type("q");
  terminal.WaitExit(2000);
}

std::function<bool()> Showing(const PtyTerminal& terminal, std::string text) {
  return [&terminal, text = std::move(text)] { return terminal.Contains(text); };
}

// --- Idle ----------------------------------------------------------------------------

// The share of one core the program used over kIdleSeconds of waiting.
std::optional<double> IdleCpu(PtyTerminal& terminal) {
  const std::optional<double> before = CpuSeconds(terminal.Pid());
  terminal.Drain(kIdleSeconds * 1000);
  const std::optional<double> after = CpuSeconds(terminal.Pid());
  if (!before || !after) return std::nullopt;
  return (*after - *before) / kIdleSeconds * 100.0;
}

void AddIdle(FigureTable& table, const std::string& what, std::optional<double> percent) {
  if (!percent) {
    table.Missing(what, "no /proc figures", "< 0.01");
    return;
  }
  table.Add(Goal(what, *percent, "% of one core", 4, "< 0.01", *percent < 0.01));
}

void MeasureIdle(const Setup& setup, FigureTable& table) {
  table.Section("idle: CPU over " + std::to_string(kIdleSeconds) + " s of waiting for a key");
  {
    // A terminal type without mouse reporting.
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked", "ansi");
    if (!terminal->WaitForText("Welcome. Pick a topic:")) {
      table.Missing("first screen", "did not appear");
    } else {
      const std::string mode = terminal->MouseMode() == 0 ? "off" : "on";
      AddIdle(table, "first screen (TERM=ansi, mouse reporting " + mode + ")", IdleCpu(*terminal));
    }
    EndTessary(*terminal);
  }
  {
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked");
    terminal->WaitForText("Welcome. Pick a topic:");
    TypeAndAnswer(*terminal, kF1);
    AddIdle(table, "help screen (F1)", IdleCpu(*terminal));
    EndTessary(*terminal);
  }
  {
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked");
    terminal->WaitForText("Welcome. Pick a topic:");
    terminal->MouseMove(40, 12);
    terminal->WaitQuiet(50, 2000);
    const std::string mode =
        terminal->MouseMode() == 3 ? "all motion" : "mode " + std::to_string(terminal->MouseMode());
    AddIdle(table, "first screen, mouse reporting on (" + mode + "), pointer moved",
            IdleCpu(*terminal));
    EndTessary(*terminal);
  }
}

// --- Bytes ---------------------------------------------------------------------------

struct PeerBytes {
  std::optional<std::size_t> first, move, follow;
};

PeerBytes InfoBytes(const Setup& setup) {
  PeerBytes bytes;
  if (!setup.info) return bytes;
  std::unique_ptr<PtyTerminal> terminal = StartInfo(setup, Path(setup, "worked.info"), "Main menu");
  const Answer first =
      WaitForAnswer(*terminal, Clock::now(), 0, Showing(*terminal, "Welcome. Pick a topic:"));
  if (first.complete) bytes.first = first.bytes;
  const Answer move = TypeAndAnswer(*terminal, kTab);
  if (move.complete) bytes.move = move.bytes;
  const Answer follow = TypeAndAnswer(*terminal, "\r", Showing(*terminal, "Start the viewer with"));
  if (follow.complete) bytes.follow = follow.bytes;
  EndPeer(*terminal);
  return bytes;
}

std::string BesideBytes(const char* peer, std::optional<std::size_t> bytes) {
  return std::string(peer) + ": " + (bytes ? std::to_string(*bytes) : "n/a");
}

void MeasureBytes(const Setup& setup, FigureTable& table) {
  table.Section("bytes written to the pty (80x25, TERM=xterm-256color), the worked example");
  std::optional<std::size_t> lessFirst;
  if (setup.less) {
    std::unique_ptr<PtyTerminal> less = StartLess(setup, Path(setup, "worked.tsy"));
    const Answer first =
        WaitForAnswer(*less, Clock::now(), 0, Showing(*less, "Welcome. Pick a topic:"));
    if (first.complete) lessFirst = first.bytes;
    EndPeer(*less);
  }
  const PeerBytes info = InfoBytes(setup);

  // The palettes on the same terminal: the VGA's colours as 256-colour entries (the
  // default), the terminal's own 16, and the VGA's exact colours where COLORTERM asks
  // for 24-bit colour (through xterm-direct, where it is installed).
  struct PaletteRun {
    const char* label;  // empty for the default
    Environment environment;
    bool directColour = false;
  };
  const PaletteRun palettes[] = {
      {"", {}},
      {", TESSARY_PALETTE=terminal", {{"TESSARY_PALETTE", "terminal"}}},
      {", COLORTERM=truecolor", {{"COLORTERM", "truecolor"}}, true},
  };
  std::unique_ptr<PtyTerminal> terminal;
  for (const PaletteRun& palette : palettes) {
    const std::string label = palette.label;
    terminal = StartTessary(setup, "worked", "xterm-256color", 80, 25, palette.environment);
    const Answer first =
        WaitForAnswer(*terminal, Clock::now(), 0, Showing(*terminal, "Welcome. Pick a topic:"));
    if (!first.complete) {
      table.Missing("byte figures" + label, "the first screen did not appear");
      continue;
    }
    table.Add(Shown("first screen" + label, static_cast<double>(first.bytes), "bytes", 0,
                    label.empty()
                        ? BesideBytes("less", lessFirst) + ", " + BesideBytes("info", info.first)
                        : ""));
    const Answer move = TypeAndAnswer(*terminal, kRight);
    if (palette.directColour) {
      // A direct colour takes up to 16 bytes where an entry of the 256 takes up to 8,
      // and a move sends three colours: the 256-colour goal, 8 bytes more a colour.
      constexpr std::size_t kDirectColourGoal = 80 + 3 * 8;
      table.Add(Goal("highlight move (Right)" + label, static_cast<double>(move.bytes), "bytes", 0,
                     "<= 104", move.complete && move.bytes <= kDirectColourGoal,
                     "80 and 8 more for each of 3 colours"));
    } else {
      table.Add(Goal("highlight move (Right)" + label, static_cast<double>(move.bytes), "bytes", 0,
                     "<= 80", move.complete && move.bytes <= 80,
                     label.empty() ? BesideBytes("info Tab", info.move) : ""));
    }
    TypeAndAnswer(*terminal, kLeft);
    const Answer follow =
        TypeAndAnswer(*terminal, "\r", Showing(*terminal, "Start the viewer with"));
    table.Add(Goal("page link followed (Enter on Getting started)" + label,
                   static_cast<double>(follow.bytes), "bytes", 0, "<= 400",
                   follow.complete && follow.bytes <= 400,
                   label.empty() ? BesideBytes("info Return", info.follow) : ""));
    EndTessary(*terminal);
  }

  // "Next" on the long home page of a generated document.
  std::optional<std::size_t> lessNext;
  if (setup.less) {
    std::unique_ptr<PtyTerminal> less = StartLess(setup, Path(setup, "next.tsy"));
    WaitForAnswer(*less, Clock::now(), 0, Showing(*less, kGeneratedPreamble));
    const Answer next = TypeAndAnswer(*less, " ");
    if (next.complete) lessNext = next.bytes;
    EndPeer(*less);
  }
  terminal = StartTessary(setup, "next");
  if (!terminal->WaitForText("Press a key")) {
    table.Missing("Next", "the index was not built");
    return;
  }
  terminal->Type(" ");
  terminal->WaitForText(kGeneratedHome);
  TypeAndAnswer(*terminal, kPageDown);  // the last link of the home page: Next
  const Answer next = TypeAndAnswer(*terminal, "\r");
  table.Add(Shown("Next (Enter on it), a generated page", static_cast<double>(next.bytes), "bytes",
                  0, BesideBytes("less Space", lessNext)));
  EndTessary(*terminal);
}

// --- Latency -------------------------------------------------------------------------

// Keys typed by turns; the times until each answer was complete.
std::vector<double> AnswerTimes(PtyTerminal& terminal, const char* one, const char* other) {
  std::vector<double> times;
  for (int n = 0; n < kLatencyMoves; ++n) {
    const Answer answer = TypeAndAnswer(terminal, n % 2 == 0 ? one : other);
    if (answer.complete) times.push_back(answer.milliseconds);
  }
  return times;
}

std::string BesideSpread(const char* peer, const std::vector<double>& times, bool median) {
  if (times.empty()) return std::string(peer) + ": n/a";
  const Spread spread = SpreadOf(times);
  return std::string(peer) + ": " + Format(median ? spread.median : spread.percentile99, 3) + " ms";
}

void MeasureLatency(const Setup& setup, FigureTable& table) {
  table.Section("latency: key written to complete output (no byte for 20 ms, not counted), " +
                std::to_string(kLatencyMoves) + " highlight moves on the worked example");
  std::vector<double> infoTimes;
  if (setup.info) {
    std::unique_ptr<PtyTerminal> info = StartInfo(setup, Path(setup, "worked.info"), "Main menu");
    if (WaitForAnswer(*info, Clock::now(), 0, Showing(*info, "Welcome. Pick a topic:")).complete) {
      infoTimes = AnswerTimes(*info, kTab, kBackTab);
    }
    EndPeer(*info);
  }
  std::vector<double> lessTimes;
  if (setup.less) {
    std::unique_ptr<PtyTerminal> less = StartLess(setup, Path(setup, "next.tsy"));
    if (WaitForAnswer(*less, Clock::now(), 0, Showing(*less, kGeneratedPreamble)).complete) {
      lessTimes = AnswerTimes(*less, "j", "k");
    }
    EndPeer(*less);
  }
  std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked");
  terminal->WaitForText("Welcome. Pick a topic:");
  const std::vector<double> times = AnswerTimes(*terminal, kRight, kLeft);
  EndTessary(*terminal);
  if (times.size() != static_cast<std::size_t>(kLatencyMoves)) {
    table.Missing("highlight moves", std::to_string(kLatencyMoves - times.size()) + " unanswered");
    return;
  }
  const Spread spread = SpreadOf(times);
  const std::string peers = " (info Tab; less j/k)";
  table.Add(
      Goal("highlight move, median", spread.median, "ms", 3, "< 0.5", spread.median < 0.5,
           BesideSpread("info", infoTimes, true) + ", " + BesideSpread("less", lessTimes, true)));
  table.Add(
      Goal("highlight move, 99th percentile", spread.percentile99, "ms", 3, "< 2",
           spread.percentile99 < 2,
           BesideSpread("info", infoTimes, false) + ", " + BesideSpread("less", lessTimes, false)));
}

// --- Start, index and memory on generated documents ------------------------------------

struct SizeFigures {
  std::string label;
  std::uint64_t bytes = 0;
  std::uint64_t indexBytes = 0;
  std::optional<double> cat, less, fresh, kept;  // milliseconds, medians
  std::optional<double> bare;             // spawn to the output of a program that only writes
  std::optional<double> cursesFloor;      // spawn to the page drawn through curses alone
  std::optional<double> grep, grepStart;  // milliseconds, medians
  std::optional<IndexSpeed> index;
  std::optional<std::uint64_t> keptPeak, freshPeak;  // bytes
};

std::optional<double> Median(const std::vector<double>& samples) {
  if (samples.empty()) return std::nullopt;
  return SpreadOf(samples).median;
}

// Spawn to the first complete screen of the viewer; with a fresh index that is the
// "Press a key to continue" screen of the index build.
std::optional<double> TessaryStart(const Setup& setup, const std::string& name, bool fresh,
                                   std::optional<std::uint64_t>& peak) {
  if (fresh) std::filesystem::remove(Path(setup, name + ".ndx"));
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, name);
  const Answer shown =
      WaitForAnswer(*terminal, start, 0,
                    Showing(*terminal, fresh ? "Press a key to continue" : kGeneratedHome), 60000);
  if (fresh && shown.complete) {
    terminal->Type(" ");
    terminal->WaitForText(kGeneratedHome, 60000);
  }
  peak = PeakResidentBytes(terminal->Pid());
  EndTessary(*terminal);
  if (!shown.complete) return std::nullopt;
  return shown.milliseconds;
}

std::optional<double> LessStart(const Setup& setup, const std::string& path) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartLess(setup, path);
  const Answer shown =
      WaitForAnswer(*terminal, start, 0, Showing(*terminal, kGeneratedPreamble), 20000);
  EndPeer(*terminal);
  if (!shown.complete) return std::nullopt;
  return shown.milliseconds;
}

// What any program started in the harness costs: spawn to the output of one that
// only writes two bytes (the pseudo-terminal, fork and exec, the C library). Taken
// from a start it leaves the program's own cost. /bin/true would write nothing to
// wait for.
std::optional<double> BareStart(const Setup& setup) {
  PtyOptions options;
  options.directory = setup.directory;
  const Clock::time_point start = Clock::now();
  PtyTerminal terminal({"/bin/echo", "hi"}, options);
  const Answer shown = WaitForAnswer(terminal, start, 0, Showing(terminal, "hi"), 5000);
  terminal.WaitExit(2000);
  if (!shown.complete) return std::nullopt;
  return shown.milliseconds;
}

// Spawn to the first page drawn by a program that does nothing but what curses needs
// for one coloured screen (curses_floor.cpp): the least a start through curses costs.
std::optional<double> CursesFloorStart(const Setup& setup, const std::string& path) {
  PtyOptions options;
  options.directory = setup.directory;
  options.term = "xterm-256color";
  const Clock::time_point start = Clock::now();
  PtyTerminal terminal({*setup.cursesFloor, path}, options);
  const Answer shown = WaitForAnswer(terminal, start, 0, Showing(terminal, kGeneratedHome), 5000);
  terminal.Type("q");
  terminal.WaitExit(2000);
  if (!shown.complete) return std::nullopt;
  return shown.milliseconds;
}

SizeFigures MeasureSize(const Setup& setup, const std::string& label, std::uint64_t bytes,
                        int runs) {
  SizeFigures figures;
  figures.label = label;
  const std::string name = "gen" + label;
  const std::string path = Path(setup, name + ".tsy");
  if (!WriteGeneratedDocument(path, bytes)) return figures;
  figures.bytes = std::filesystem::file_size(path);

  std::vector<double> cat, less, fresh, kept, grep, grepStart, bare, cursesFloor;
  if (setup.cat) RunToExit({*setup.cat, path}, Output::Null);  // into the page cache
  // grep's own start: the same search over a file of one line.
  const std::string oneLine = Path(setup, "one-line.txt");
  WriteFile(oneLine, "@\r\n");
  for (int run = 0; run < runs; ++run) {
    if (setup.cat) {
      if (const auto t = RunToExit({*setup.cat, path}, Output::Null)) cat.push_back(*t);
    }
    if (const auto t = BareStart(setup)) bare.push_back(*t);
    if (setup.cursesFloor && bytes <= (1u << 20)) {
      if (const auto t = CursesFloorStart(setup, path)) cursesFloor.push_back(*t);
    }
    if (setup.less) {
      if (const auto t = LessStart(setup, path)) less.push_back(*t);
    }
    if (const auto t = TessaryStart(setup, name, true, figures.freshPeak)) fresh.push_back(*t);
    if (const auto t = TessaryStart(setup, name, false, figures.keptPeak)) kept.push_back(*t);
    if (setup.grep) {
      if (const auto t = RunToExit({*setup.grep, "-c", "^@", path}, Output::Pipe)) {
        grep.push_back(*t);
      }
      if (const auto t = RunToExit({*setup.grep, "-c", "^@", oneLine}, Output::Pipe)) {
        grepStart.push_back(*t);
      }
    }
  }
  figures.cat = Median(cat);
  figures.less = Median(less);
  figures.bare = Median(bare);
  figures.cursesFloor = Median(cursesFloor);
  figures.fresh = Median(fresh);
  figures.kept = Median(kept);
  figures.grep = Median(grep);
  figures.grepStart = Median(grepStart);
  std::error_code ignored;
  figures.indexBytes = std::filesystem::file_size(Path(setup, name + ".ndx"), ignored);
  figures.index = MeasureIndexSpeed(path, Path(setup, name));
  std::filesystem::remove(path);
  std::filesystem::remove(Path(setup, name + ".ndx"));
  return figures;
}

std::string Ratio(const char* peer, std::optional<double> peerMs, std::optional<double> ours,
                  std::optional<double>& ratio) {
  if (!peerMs) return std::string(peer) + ": n/a";
  if (ours && *peerMs > 0) ratio = *ours / *peerMs;
  return std::string(peer) + ": " + Format(*peerMs, 1) + " ms";
}

// The start less the bare exec, beside less's start less the same.
void AddOwnCost(FigureTable& table, const SizeFigures& f, const std::string& at) {
  if (!f.bare) {
    table.Missing("  own cost (start less a bare exec), " + at, "no bare exec", "<= less's");
    return;
  }
  table.Add(Shown("  bare exec: /bin/echo hi in the same pty", *f.bare, "ms", 1));
  const double own = *f.kept - *f.bare;
  if (!f.less) {
    table.Missing("  own cost (start less a bare exec), " + at, "no less", "<= less's");
    return;
  }
  const double lessOwn = *f.less - *f.bare;
  table.Add(Goal("  own cost (start less a bare exec), " + at, own, "ms", 2, "<= less's",
                 own <= lessOwn, "less: " + Format(lessOwn, 2) + " ms"));
  if (f.cursesFloor) {
    table.Add(Shown("  curses alone: set-up and one full page, " + at, *f.cursesFloor - *f.bare,
                    "ms", 2, "less a bare exec, as the own cost"));
  }
}

void MeasureDocuments(const Setup& setup, FigureTable& table) {
  struct Size {
    const char* label;
    std::uint64_t bytes;
    int runs;
  };
  const Size sizes[] = {{"1", 1u << 20, 21}, {"32", 32u << 20, 5}, {"256", 256u << 20, 3}};
  std::vector<SizeFigures> all;
  for (const Size& size : sizes)
    all.push_back(MeasureSize(setup, size.label, size.bytes, size.runs));

  table.Section(
      "start: spawn to the first complete screen, medians; fresh index: the \"Press a key to "
      "continue\" screen of the index build");
  for (const SizeFigures& f : all) {
    const std::string at = f.label + " MB";
    if (!f.kept) {
      table.Missing("kept index, " + at, "no complete screen");
      continue;
    }
    std::optional<double> toLess, toCat, freshToCat;
    const std::string lessText = Ratio("less", f.less, f.kept, toLess);
    const std::string catText = Ratio("cat FILE >/dev/null", f.cat, f.kept, toCat);
    table.Add(Shown("kept index, " + at, *f.kept, "ms", 1, lessText + ", " + catText));
    if (f.label == "1") {
      if (toLess) {
        table.Add(Goal("  kept index / less, " + at, *toLess, "x", 2, "<= 1.0", *toLess <= 1.0));
      } else {
        table.Missing("  kept index / less, " + at, "no less", "<= 1.0");
      }
      AddOwnCost(table, f, at);
    }
    if (toCat) {
      table.Add(Goal("  kept index / cat, " + at, *toCat, "x", 2, "<= 1.5", *toCat <= 1.5));
    } else {
      table.Missing("  kept index / cat, " + at, "no cat", "<= 1.5");
    }
    if (f.fresh) {
      Ratio("cat", f.cat, f.fresh, freshToCat);
      table.Add(Shown("fresh index, " + at, *f.fresh, "ms", 1,
                      freshToCat ? "/ cat: " + Format(*freshToCat, 2) + " x" : ""));
    }
  }

  table.Section(
      "index: BuildIndex in-process over the loaded MemoryFile (progress screen, file written), "
      "against grep -c '^@' (its time less its time on a file of one line)");
  for (const SizeFigures& f : all) {
    const std::string at = f.label + " MB";
    if (!f.index) {
      table.Missing("BuildIndex, " + at, "not measured", ">= 0.7 x grep");
      continue;
    }
    const double mbs = static_cast<double>(f.bytes) / kMiB / (f.index->buildSeconds);
    const double collect = static_cast<double>(f.bytes) / kMiB / (f.index->collectSeconds);
    std::optional<double> grepSpeed;
    if (f.grep && f.grepStart && *f.grep > *f.grepStart) {
      grepSpeed = static_cast<double>(f.bytes) / kMiB / ((*f.grep - *f.grepStart) / 1000.0);
    }
    const std::string beside =
        (grepSpeed ? "grep: " + Format(*grepSpeed, 0) + " MB/s" : std::string("grep: n/a")) +
        "; records alone: " + Format(collect, 0) + " MB/s";
    if (grepSpeed) {
      const double ratio = mbs / *grepSpeed;
      table.Add(Goal("BuildIndex, " + at + " (" + std::to_string(f.index->records) + " pages)", mbs,
                     "MB/s", 0, ">= 0.7 x grep", ratio >= 0.7,
                     beside + "; ratio " + Format(ratio, 2)));
    } else {
      table.Add(Shown("BuildIndex, " + at, mbs, "MB/s", 0, beside));
    }
    table.Add(Shown("  rename over the old index, " + at, f.index->renameSeconds * 1000.0, "ms", 2,
                    "index " + Format(static_cast<double>(f.indexBytes) / kMiB, 1) + " MiB"));
  }

  table.Section("memory: peak resident (VmHWM) against document + index + 8 MiB");
  for (const SizeFigures& f : all) {
    const std::string at = f.label + " MB";
    const double limit = static_cast<double>(f.bytes + f.indexBytes) / kMiB + 8.0;
    const std::string beside = "document " + Format(static_cast<double>(f.bytes) / kMiB, 1) +
                               " + index " + Format(static_cast<double>(f.indexBytes) / kMiB, 1) +
                               " MiB";
    const std::string goal = "<= " + Format(limit, 1);
    for (const auto& [kind, peak] :
         {std::pair{"kept index", f.keptPeak}, std::pair{"fresh index", f.freshPeak}}) {
      if (!peak) {
        table.Missing(std::string(kind) + ", " + at, "no /proc figures", goal);
        continue;
      }
      const double mib = static_cast<double>(*peak) / kMiB;
      table.Add(Goal(std::string(kind) + ", " + at, mib, "MiB", 1, goal, mib <= limit, beside));
    }
  }
}

// --- Search ------------------------------------------------------------------------------

void MeasureSearch(const Setup& setup, FigureTable& table) {
  table.Section(
      "search: SearchText in-process over a document held in memory, from its start to a "
      "match on the last page, against grep -ic for the same text over the same file (its "
      "time less its time on a file of one line), medians");
  const std::optional<std::string> env = FindProgram("env");
  for (const std::size_t megabytes : {std::size_t{32}, std::size_t{256}}) {
    for (const bool accents : {false, true}) {
      // grep folds letters beyond ASCII only in a UTF-8 locale.
      std::vector<std::string> grep;
      if (setup.grep && env) grep = {*env, accents ? "LC_ALL=C.UTF-8" : "LC_ALL=C", *setup.grep};
      const std::string label =
          std::string(accents ? "UTF-8, " : "") + std::to_string(megabytes) + " MB";
      const std::optional<SearchSpeed> speed =
          MeasureSearchSpeed(megabytes << 20, accents, grep, setup.directory);
      if (!speed) {
        table.Missing("search, " + label, "the document was not loaded or the search went wrong");
        continue;
      }
      const double mib = static_cast<double>(speed->bytes) / kMiB;
      for (const SearchSpeed::Found& found : speed->found) {
        const std::string what = "found on the last page, \"" + found.text + "\", " + label;
        const double mbs = mib / found.seconds;
        std::string beside = std::to_string(speed->pages) + " pages";
        if (!found.grepSeconds) {
          table.Add(Shown(what, mbs, "MB/s", 0, beside + ", grep: n/a"));
          continue;
        }
        const double grepMbs = mib / *found.grepSeconds;
        const double ratio = mbs / grepMbs;
        beside += ", grep -ic: " + Format(grepMbs, 0) + " MB/s, " + Format(ratio, 2) + " x grep";
        table.Add(Goal(what, mbs, "MB/s", 0, ">= 0.5 x grep", ratio >= 0.5, beside));
      }
      table.Add(Shown("  not found (the whole document), " + label, speed->notFoundSeconds * 1000,
                      "ms", 1));
      table.Add(
          Shown("  not found backwards, " + label, speed->notFoundBackSeconds * 1000, "ms", 1));
    }
  }
}

// --- Choosing the encoding ------------------------------------------------------------

void MeasureEncoding(const Setup& setup, FigureTable& table) {
  table.Section(
      "encoding: EncodingDetector in-process over the loaded MemoryFile's chunks, medians; "
      "ASCII is the whole scan, UTF-8 has an \"\u00e9\" after every 40th byte; the load that "
      "decides as it reads beside the load alone, from the file system's cache");
  constexpr double kGoalMbs = 2000;
  for (const auto& [label, bytes] : {std::pair{"32", 32u << 20}, std::pair{"256", 256u << 20}}) {
    const std::string path = Path(setup, "encoding.tsy");
    if (!WriteGeneratedDocument(path, bytes)) {
      table.Missing(std::string("encoding, ") + label + " MB", "document not written");
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string ascii((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const auto measure = [&](const char* kind, const std::string& document) {
      const std::string what = std::string(kind) + ", " + label + " MB";
      const std::optional<EncodingSpeed> speed = MeasureEncodingSpeed(document);
      if (!speed) {
        table.Missing(what, "not loaded", ">= 2000 MB/s");
        return;
      }
      const double mbs = static_cast<double>(document.size()) / kMiB / speed->seconds;
      table.Add(
          Goal(what, speed->seconds * 1000, "ms", 1, ">= 2000 MB/s", mbs >= kGoalMbs,
               Format(mbs, 0) + " MB/s, read as " + (speed->utf8 ? "UTF-8" : "code page 437")));
    };
    measure("ASCII", ascii);
    measure("UTF-8", WithAccents(ascii));
    // What the decision adds to the load, made as the load reads the bytes.
    for (const auto& [kind, document] :
         {std::pair{"ASCII", ascii}, std::pair{"UTF-8", WithAccents(ascii)}}) {
      const std::string what = std::string("  load deciding, ") + kind + ", " + label + " MB";
      const std::optional<DecidedLoad> load = MeasureDecidedLoad(document);
      if (!load) {
        table.Missing(what, "not loaded");
        continue;
      }
      table.Add(Shown(what, load->decidedSeconds * 1000, "ms", 1,
                      "load alone " + Format(load->aloneSeconds * 1000, 1) + " ms, " +
                          (load->utf8 ? "UTF-8" : "code page 437")));
    }
  }
}

// --- Other figures ---------------------------------------------------------------------

void MeasureOther(const Setup& setup, FigureTable& table) {
  table.Section("other");
  {
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked");
    terminal->WaitForText("Welcome. Pick a topic:");
    const Answer esc = TypeAndAnswer(*terminal, "\x1b");
    table.Add(Shown("lone Esc: closing notice complete after", esc.milliseconds, "ms", 1));
    terminal->Type(" ");
    terminal->WaitExit(3000);
  }
  {
    std::unique_ptr<PtyTerminal> terminal =
        StartTessary(setup, "worked", "xterm-256color", 160, 50);
    const Answer first =
        WaitForAnswer(*terminal, Clock::now(), 0, Showing(*terminal, "Welcome. Pick a topic:"));
    table.Add(
        Shown("first screen in a 160x50 terminal", static_cast<double>(first.bytes), "bytes"));
    EndTessary(*terminal);
  }
  {
    const Clock::time_point start = Clock::now();
    PtyOptions options;
    options.directory = setup.directory;
    PtyTerminal terminal({setup.binary, "missing"}, options);
    if (terminal.WaitExit(5000)) {
      table.Add(Shown("missing document: run until exit",
                      std::chrono::duration<double, std::milli>(Clock::now() - start).count(), "ms",
                      1));
    } else {
      table.Missing("missing document", "did not end");
    }
  }
}

// --- Page lookup ---------------------------------------------------------------------

constexpr std::uint32_t kManyPages = 140000;
constexpr int kLookupRuns = 9;

// A document of that many one-line pages; the home page links to the last page
// and to the second.
bool WriteManyPages(const std::string& path, std::uint32_t pages) {
  std::string text = "@Home\r\nTo the <Topic " + std::to_string(pages) + "> and the <Topic 2>\r\n";
  for (std::uint32_t n = 2; n <= pages; ++n) {
    text += "@Topic " + std::to_string(n) + "\r\nThis is page " + std::to_string(n) + ".\r\n";
  }
  WriteFile(path, text + "\x1a");
  return std::filesystem::exists(path);
}

void AddLookupFigures(FigureTable& table, const std::string& at, const LookupSpeed& speed) {
  table.Add(Shown("PageLookup::Build, " + at, speed.buildMilliseconds, "ms", 2,
                  std::to_string(speed.records) + " pages; table " +
                      Format(static_cast<double>(speed.tableBytes) / kMiB, 2) + " MiB"));
  table.Add(Goal("PageLookup::Find, " + at, speed.findNanoseconds, "ns", 0, "< 1000",
                 speed.findNanoseconds < 1000, "names from all of the index"));
}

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
      TypeAndAnswer(*terminal, "\r", Showing(*terminal, "To the Topic"));  // the home link
      const Answer toSecond = TypeAndAnswer(*terminal, std::string(kRight) + "\r",
                                            Showing(*terminal, "This is page 2."));
      TypeAndAnswer(*terminal, "\r", Showing(*terminal, "To the Topic"));
      if (toLast.complete) far.push_back(toLast.milliseconds);
      if (toSecond.complete) near.push_back(toSecond.milliseconds);
    }
    EndTessary(*terminal);
    if (far.empty() || near.empty()) {
      table.Missing("link to the last page", "no complete screen");
    } else {
      const double farMs = SpreadOf(far).median;
      const double nearMs = SpreadOf(near).median;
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
  std::optional<std::uint64_t> peak;
  TessaryStart(setup, bigName, true, peak);  // builds the index kept from here on
  std::vector<double> kept;
  std::optional<std::uint64_t> keptPeak;
  for (int run = 0; run < 3; ++run) {
    if (const auto t = TessaryStart(setup, bigName, false, peak)) kept.push_back(*t);
    if (peak) keptPeak = std::max(keptPeak.value_or(0), *peak);
  }
  const std::optional<LookupSpeed> speed = MeasurePageLookup(big);
  // What the document and its index take in memory once all of them was read: the
  // viewer maps them, so its peak after a start holds only what it touched.
  std::error_code ignored;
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
  table.Add(Goal("  added to a start with a kept index, 256 MB", startShare, "%", 2, "<= 3",
                 startShare <= 3.0,
                 Format(speed->startMilliseconds, 3) + " ms of a " + Format(keptMs, 1) +
                     " ms start; the whole build " +
                     Format(100.0 * speed->buildMilliseconds / keptMs, 1) + " %"));
  const double memoryShare =
      100.0 * static_cast<double>(speed->tableBytes) / static_cast<double>(held);
  table.Add(Goal("  table / document and index held, 256 MB", memoryShare, "%", 2, "<= 3",
                 memoryShare <= 3.0,
                 Format(static_cast<double>(held) / kMiB, 1) + " MiB; peak resident " +
                     (keptPeak ? Format(static_cast<double>(*keptPeak) / kMiB, 1) + " MiB"
                               : std::string("n/a"))));
}

// --- A document on standard input --------------------------------------------------

// Spawn of a shell command line (the viewer's path as "$0") to the first complete
// screen that shows `text`.
std::optional<double> ShellStart(const Setup& setup, const std::string& commandLine,
                                 const std::string& binary, const std::string& text, bool isTessary,
                                 std::optional<std::uint64_t>* peak = nullptr) {
  PtyOptions options;
  options.directory = setup.directory;
  options.environment = {{"LESS", std::nullopt},
                         {"LESSOPEN", std::nullopt},
                         {"LESSCLOSE", std::nullopt},
                         {"LESSHISTFILE", "-"}};
  const Clock::time_point start = Clock::now();
  PtyTerminal terminal({"/bin/sh", "-c", commandLine, binary}, options);
  const Answer shown = WaitForAnswer(terminal, start, 0, Showing(terminal, text), 60000);
  if (peak != nullptr) *peak = PeakResidentBytes(terminal.Pid());
  if (isTessary) {
    EndTessary(terminal);
  } else {
    EndPeer(terminal);
  }
  if (!shown.complete) return std::nullopt;
  return shown.milliseconds;
}

void MeasurePipe(const Setup& setup, FigureTable& table) {
  table.Section(
      "standard input: spawn to the first complete screen, 32 MB, medians (the viewer reads "
      "the whole input and indexes it in memory first; less shows its first screen at once)");
  const std::string path = Path(setup, "piped.tsy");
  if (!WriteGeneratedDocument(path, 32u << 20)) {
    table.Missing("piped, 32 MB", "document not written");
    return;
  }
  const std::string quoted = "'" + path + "'";
  std::vector<double> piped, redirected, less;
  std::optional<std::uint64_t> peak;
  for (int run = 0; run < 5; ++run) {
    if (const auto t = ShellStart(setup, "cat " + quoted + " | \"$0\" -", setup.binary,
                                  kGeneratedHome, true)) {
      piped.push_back(*t);
    }
    // exec: the shell's process becomes the viewer's, whose memory is measured.
    if (const auto t = ShellStart(setup, "exec \"$0\" - < " + quoted, setup.binary, kGeneratedHome,
                                  true, &peak)) {
      redirected.push_back(*t);
    }
    if (setup.less) {
      if (const auto t = ShellStart(setup, "cat " + quoted + " | exec \"$0\"", *setup.less,
                                    kGeneratedPreamble, false)) {
        less.push_back(*t);
      }
    }
  }
  std::filesystem::remove(path);
  if (piped.empty() || redirected.empty()) {
    table.Missing("piped, 32 MB", "no complete screen");
    return;
  }
  const std::optional<double> lessMs = Median(less);
  table.Add(
      Shown("cat FILE | tessary -, 32 MB", SpreadOf(piped).median, "ms", 1,
            "cat FILE | less: " + (lessMs ? Format(*lessMs, 1) + " ms" : std::string("n/a"))));
  table.Add(Shown("tessary - < FILE, 32 MB", SpreadOf(redirected).median, "ms", 1,
                  peak ? "peak resident " + Format(static_cast<double>(*peak) / kMiB, 1) + " MiB"
                       : std::string()));
}

// --- Author tools --------------------------------------------------------------------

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

// Each adds its rows to the table; a new figure is one more function here.
struct Measurement {
  const char* name;  // to run it alone: tessary_bench BINARY NAME...
  std::function<void(const Setup&, FigureTable&)> measure;
};
const std::vector<Measurement> kMeasurements = {
    {"idle", MeasureIdle},
    {"bytes", MeasureBytes},
    {"latency", MeasureLatency},
    {"documents", MeasureDocuments},
    {"search", MeasureSearch},
    {"encoding", MeasureEncoding},
    {"lookup", MeasureLookup},
    {"other", MeasureOther},
    {"pipe", MeasurePipe},
    {"check",
     [](const Setup& setup, FigureTable& table) {
       MeasureProgramLinksCheck(setup, table);
       MeasurePagesCheck(setup, table);
     }},
};

// The worked example is built before anything is measured, so that its index is
// kept by every run.
bool Prepare(const Setup& setup) {
  WriteFile(Path(setup, "worked.tsy"), WorkedExample());
  WriteFile(Path(setup, "worked.info"), WorkedExampleInfo("worked.info"));
  if (!WriteGeneratedDocument(Path(setup, "next.tsy"), 64 * 1024)) return false;
  std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked");
  if (!terminal->WaitForText("Press a key")) return false;
  terminal->Type(" ");
  if (!terminal->WaitForText("Welcome. Pick a topic:")) return false;
  EndTessary(*terminal);
  return true;
}

std::string Machine() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model = "unknown processor";
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  return model + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

}  // namespace
}  // namespace tessary::bench

int main(int argc, char** argv) {
  using namespace tessary::bench;
  if (argc < 2) {
    std::cerr << "usage: tessary_bench path/to/tessary "
                 "[idle|bytes|latency|documents|search|encoding|lookup|other|pipe|check]...\n";
    return 2;
  }
  const std::vector<std::string> only(argv + 2, argv + argc);
  Setup setup;
  setup.binary = std::filesystem::absolute(argv[1]).string();
  setup.less = FindProgram("less");
  setup.info = FindProgram("info");
  setup.cat = FindProgram("cat");
  setup.grep = FindProgram("grep");
  const std::filesystem::path floor =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tessary_curses_floor";
  if (std::filesystem::exists(floor)) setup.cursesFloor = floor.string();
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "tessary_bench: cannot make a temporary directory\n";
    return 1;
  }
  setup.directory = pattern;

  std::cout << "Tessary " << setup.binary << "\non " << Machine() << "; peers: less "
            << setup.less.value_or("n/a") << ", info " << setup.info.value_or("n/a") << "\n\n";
  FigureTable table;
  if (Prepare(setup)) {
    for (const Measurement& m : kMeasurements) {
      if (only.empty() || std::find(only.begin(), only.end(), m.name) != only.end()) {
        m.measure(setup, table);
      }
    }
  } else {
    table.Missing("all figures", "the viewer did not show the worked example");
  }
  table.Print(std::cout);
  std::error_code ignored;
  std::filesystem::remove_all(setup.directory, ignored);
  return 0;
}
