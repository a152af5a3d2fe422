/*
 * Times how long a program takes to show a given text. Each function takes the clock before the
 * spawn, so process start is part of the figure, waits for the text, and ends the program whether
 * or not the text came. Only then does it return the figure, or nullopt for a text that did not
 * appear in time.
 */
#include "first_screens.h"

#include <filesystem>
#include <memory>

#include "peer_programs.h"
#include "pty_answers.h"

namespace tessary::bench {

using e2e::PtyTerminal;

namespace {
constexpr int kLongestStartMs = 60000;
}  // namespace

std::optional<FirstScreen> TessaryFirstScreen(const Setup& setup, const std::string& name,
                                              const std::string& heading) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, name);
  const Answer shown =
      WaitForAnswer(*terminal, start, 0, Showing(*terminal, heading), kLongestStartMs);
  // Read while the program still runs: after its exit the status file no longer gives the peak.
  FirstScreen screen{shown.milliseconds, PeakResidentBytes(terminal->Pid())};
  EndTessary(*terminal);
  if (!shown.complete) return std::nullopt;
  return screen;
}

std::optional<double> TessaryIndexBuilt(const Setup& setup, const std::string& name,
                                        const std::string& heading) {
  // An index left by an earlier run would spare the viewer the build; when there is none, this
  // does nothing.
  std::filesystem::remove(Path(setup, name + ".ndx"));
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartTessary(setup, name);
  const Answer built = WaitForAnswer(
      *terminal, start, 0, Showing(*terminal, "Press a key to continue"), kLongestStartMs);
  bool shown = false;
  if (built.complete) {
    terminal->Type(" ");
    // Confirms that the viewer goes on to the document. The time returned is still the one taken
    // at the prompt, before the key.
    shown = terminal->WaitForText(heading, kLongestStartMs);
  }
  EndTessary(*terminal);
  if (!shown) return std::nullopt;
  return built.milliseconds;
}

std::optional<FirstScreen> LessFirstScreen(const Setup& setup, const std::string& path,
                                           const std::string& text) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<PtyTerminal> terminal = StartLess(setup, path);
  const Answer shown = WaitForAnswer(*terminal, start, 0, Showing(*terminal, text), 20000);
  FirstScreen screen{shown.milliseconds, PeakResidentBytes(terminal->Pid())};
  EndPeer(*terminal);
  if (!shown.complete) return std::nullopt;
  return screen;
}

}  // namespace tessary::bench
