// How soon the viewer answers keys, beside less and info.
#include <memory>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "compared_figures.h"
#include "peer_programs.h"
#include "pty_answers.h"
#include "rows.h"

namespace tessary::bench {

using e2e::PtyTerminal;

namespace {

constexpr int kLatencyMoves = 200;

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

}  // namespace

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

}  // namespace tessary::bench
