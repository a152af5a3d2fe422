// CPU the viewer uses while it waits for a key.
#include <memory>
#include <optional>
#include <string>

#include "compared_figures.h"
#include "peer_programs.h"
#include "pty_answers.h"
#include "rows.h"

namespace tessary::bench {

using e2e::PtyTerminal;

namespace {

// Brings the viewer to a screen where it has only a key to wait for, reads its CPU time before and
// after the wait, and reports the difference as a share of one core. It does so in three states,
// each with a viewer of its own that is ended before the next one starts.
constexpr int kIdleSeconds = 5;

// The share of one core the program used over kIdleSeconds of waiting.
std::optional<double> IdleCpu(PtyTerminal& terminal) {
  const std::optional<double> before = CpuSeconds(terminal.Pid());
  terminal.Drain(kIdleSeconds * 1000);
  const std::optional<double> after = CpuSeconds(terminal.Pid());
  if (!before || !after) return std::nullopt;
  // CPU seconds over seconds waited, as a percentage: 0.01 s used in the 5 s is 0.2 %. The goal of
  // less than 0.01 % therefore leaves under half a millisecond of CPU.
  return (*after - *before) / kIdleSeconds * 100.0;
}

void AddIdle(FigureTable& table, const std::string& what, std::optional<double> percent) {
  if (!percent) {
    table.Missing(what, "no /proc figures", "< 0.01");
    return;
  }
  table.Add(Goal(what, *percent, "% of one core", 4, "< 0.01", *percent < 0.01));
}

}  // namespace

void MeasureIdle(const Setup& setup, FigureTable& table) {
  table.Section("idle: CPU over " + std::to_string(kIdleSeconds) + " s of waiting for a key");
  {
    // A terminal type without mouse reporting.
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked", "ansi");
    if (!terminal->WaitForText("Welcome. Pick a topic:")) {
      table.Missing("first screen", "did not appear");
    } else {
      // Read back from the terminal, not assumed from its type, so the row tells what the viewer
      // really switched on.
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
    // Lets the output set off by the pointer move end first, so that its work is not counted as
    // idle time.
    terminal->WaitQuiet(50, 2000);
    const std::string mode =
        terminal->MouseMode() == 3 ? "all motion" : "mode " + std::to_string(terminal->MouseMode());
    AddIdle(table, "first screen, mouse reporting on (" + mode + "), pointer moved",
            IdleCpu(*terminal));
    EndTessary(*terminal);
  }
}

}  // namespace tessary::bench
