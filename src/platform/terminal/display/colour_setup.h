#pragma once

#include <string>

#include "platform/terminal/display/colour_map.h"
#include "platform/terminal/display/terminal_palette.h"

namespace tessary::platform {

// A string capability of the current terminfo entry, empty when it has none.
std::string TerminfoString(const char* name);

// The terminfo entry to open the terminal with. It is `terminalType`, unless the
// terminal asks for 24-bit colours (COLORTERM) that its entry does not describe and
// the entry of its family that does (xterm-direct for xterm-256color) is installed:
// the family's entries differ only in how they name colours. TESSARY_PALETTE=terminal
// keeps `terminalType`. Call it before curses opens the terminal.
std::string TerminalEntryFor(const std::string& terminalType);

// How the terminal shows the PC's colours, set up by `SetUpColours`.
struct ColourSetup {
  ColourDepth depth = ColourDepth::Monochrome;
  Palette palette = Palette::Terminal;
  // Pair 0 is left to the terminal's default colours and no cell is drawn in it.
  bool spareDefaultPair = false;
  short borderPair = -1;  // a pair of its own for a bright border, where there is room
  // The colours sent for the PC's: the family's mapping on a terminal of 8 or 16
  // colours (unless TESSARY_PALETTE asks for the terminal's own), else straight.
  const ColourMapping* mapping = &StraightMapping(ColourDepth::Sixteen);
};

// The mapping for a terminal of `depth` showing `palette` in `colours` colours,
// of `family`, with TESSARY_PALETTE's value `paletteVariable`.
const ColourMapping& ChooseMapping(ColourDepth depth, Palette palette, int colours,
                                   PaletteFamily family, const char* paletteVariable);

// Starts curses' colours unless `noColour` and chooses the depth and palette. The
// pairs (`PairNumber`) are left to be defined with `SetPairColours` as they are
// first drawn in: a screen uses a few of the 128, and each costs curses work.
ColourSetup SetUpColours(bool noColour);

// Gives `pair` the curses colours (0..15) `foreground` on `background`, in `palette`.
void SetPairColours(short pair, int foreground, int background, Palette palette);

}  // namespace tessary::platform
