// The bytes the viewer writes to the terminal for its screens and answers,
// beside less and info.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "bench_documents.h"
#include "compared_figures.h"
#include "pty_answers.h"
#include "rows.h"

namespace tessary::bench {

using e2e::PtyTerminal;

namespace {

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

}  // namespace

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

}  // namespace tessary::bench
