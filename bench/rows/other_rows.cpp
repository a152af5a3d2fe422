// Smaller figures of the viewer in the terminal.
#include <chrono>
#include <memory>

#include "compared_figures.h"
#include "pty_answers.h"
#include "rows.h"

namespace tessary::bench {

using e2e::PtyOptions;
using e2e::PtyTerminal;

// Takes three single samples, none with a goal: the wait for the closing notice after Esc, the
// bytes sent for the first screen of a large terminal, and the whole run when the named document
// does not exist. Each has a terminal of its own.
void MeasureOther(const Setup& setup, FigureTable& table) {
  table.Section("other");
  {
    std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, "worked");
    terminal->WaitForText("Welcome. Pick a topic:");
    const Answer esc = TypeAndAnswer(*terminal, "\x1b");
    table.Add(Shown("lone Esc: closing notice complete after", esc.milliseconds, "ms", 1));
    // Esc has already begun the closing, so a key to leave the notice and a wait for the exit end
    // this viewer.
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
    // Taken before the program is spawned, so the figure includes its start.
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

}  // namespace tessary::bench
