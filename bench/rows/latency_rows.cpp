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

// Moves a highlight to and fro in the viewer, and in info and less where the setup has them, and
// compares how soon each answers. Every program runs in its own terminal, and a peer joins the
// list of movers only once its first screen is complete. MoveInTurns then fills each mover's
// times, from which the median and the 99th percentile become two rows.
constexpr int kLatencyMoves = 200;

// A program in the terminal with the two keys that move its highlight to and fro,
// and the times until each of its answers was complete.
struct Mover {
  // Null for a peer the setup lacks. Such a mover must stay out of the list, since MoveInTurns
  // uses the terminal unchecked.
  std::unique_ptr<PtyTerminal> terminal;
  const char* one;
  const char* other;
  std::vector<double> times;
};

// Each program moves once in its turn, ours first, so that the programs share
// whatever the machine does meanwhile alike.
void MoveInTurns(std::vector<Mover*>& movers) {
  for (int n = 0; n < kLatencyMoves; ++n) {
    for (Mover* mover : movers) {
      // Even rounds send one key and odd rounds the other, so the highlight swings between two
      // places and does not run to the end of the links. An incomplete answer adds no time, so the
      // list may end up shorter than the number of moves.
      const Answer answer = TypeAndAnswer(*mover->terminal, n % 2 == 0 ? mover->one : mover->other);
      if (answer.complete) mover->times.push_back(answer.milliseconds);
    }
  }
}

std::string BesideSpread(const char* peer, const std::vector<double>& times, bool median) {
  if (times.empty()) return std::string(peer) + ": n/a";
  const Spread spread = SpreadOf(times);
  return std::string(peer) + ": " + Format(median ? spread.median : spread.percentile99, 3) + " ms";
}

}  // namespace

void MeasureLatency(const Setup& setup, FigureTable& table) {
  table.Section("latency: key written to complete output (no byte for 20 ms, not counted), " +
                std::to_string(kLatencyMoves) +
                " highlight moves on the worked example, each program one move in turn");
  Mover ours{StartTessary(setup, "worked"), kRight, kLeft, {}};
  std::vector<Mover*> movers{&ours};
  if (!ours.terminal->WaitForText("Welcome. Pick a topic:")) {
    table.Missing("highlight moves", "no first screen");
    EndTessary(*ours.terminal);
    return;
  }
  // Declared outside the block that starts it, because the list keeps a pointer to it that
  // MoveInTurns follows later.
  Mover info{nullptr, kTab, kBackTab, {}};
  if (setup.info) {
    info.terminal = StartInfo(setup, Path(setup, "worked.info"), "Main menu");
    if (WaitForAnswer(*info.terminal, Clock::now(), 0,
                      Showing(*info.terminal, "Welcome. Pick a topic:"))
            .complete) {
      movers.push_back(&info);
    }
  }
  Mover less{nullptr, "j", "k", {}};
  if (setup.less) {
    less.terminal = StartLess(setup, Path(setup, "next.tsy"));
    if (WaitForAnswer(*less.terminal, Clock::now(), 0, Showing(*less.terminal, kGeneratedPreamble))
            .complete) {
      movers.push_back(&less);
    }
  }
  MoveInTurns(movers);
  EndTessary(*ours.terminal);
  // Tests the terminal, not membership of the list: a peer that started but never showed its
  // screen was not measured, yet has to be ended too.
  if (info.terminal) EndPeer(*info.terminal);
  if (less.terminal) EndPeer(*less.terminal);
  const std::vector<double>& times = ours.times;
  const std::vector<double>& infoTimes = info.times;
  const std::vector<double>& lessTimes = less.times;
  // One unanswered move is enough to drop our figures, as percentiles over the answered ones alone
  // would hide the worst case. With 197 times the row says 3 unanswered. The peers are not held to
  // this: theirs cover the moves they did answer.
  if (times.size() != static_cast<std::size_t>(kLatencyMoves)) {
    table.Missing("highlight moves", std::to_string(kLatencyMoves - times.size()) + " unanswered");
    return;
  }
  const Spread spread = SpreadOf(times);
  table.Add(
      Goal("highlight move, median", spread.median, "ms", 3, "< 0.5", spread.median < 0.5,
           BesideSpread("info", infoTimes, true) + ", " + BesideSpread("less", lessTimes, true)));
  table.Add(
      Goal("highlight move, 99th percentile", spread.percentile99, "ms", 3, "< 2",
           spread.percentile99 < 2,
           BesideSpread("info", infoTimes, false) + ", " + BesideSpread("less", lessTimes, false)));
}

}  // namespace tessary::bench
