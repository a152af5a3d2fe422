#include "platform/terminal/display/colour_setup.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tessary::platform {

namespace {

// The current terminfo entry says it takes 24-bit colours: the extended capability
// RGB, as a flag or a number of bits.
bool CurrentEntryTakesDirectColour() {
  char name[] = "RGB";
  return tigetflag(name) > 0 || tigetnum(name) > 0 || !TerminfoString(name).empty();
}

// Reads the entry `name` aside, leaving the current terminal as it was.
bool EntryTakesDirectColour(const std::string& name) {
  TERMINAL* const before = cur_term;
  int error = 0;
  if (setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) {
    set_curterm(before);
    return false;
  }
  const bool direct = CurrentEntryTakesDirectColour();
  del_curterm(set_curterm(before));
  return direct;
}

}  // namespace

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  // terminfo answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

std::string TerminalEntryFor(const std::string& terminalType) {
  if (TerminalPaletteRequested(std::getenv("TESSARY_PALETTE"))) return terminalType;
  if (!DirectColourRequested(std::getenv("COLORTERM"))) return terminalType;
  if (EntryTakesDirectColour(terminalType)) return terminalType;
  const std::string family = DirectColourEntryName(terminalType);
  return EntryTakesDirectColour(family) ? family : terminalType;
}

void SetPairColours(short pair, int foreground, int background, Palette palette) {
  init_extended_pair(pair, TerminalColour(foreground, palette),
                     TerminalColour(background, palette));
}

const ColourMapping& ChooseMapping(ColourDepth depth, Palette palette, int colours,
                                   PaletteFamily family, const char* paletteVariable) {
  if (depth == ColourDepth::Monochrome || palette != Palette::Terminal || colours >= 256 ||
      TerminalPaletteRequested(paletteVariable)) {
    return StraightMapping(depth);
  }
  return FamilyMapping(family, depth);
}

ColourSetup SetUpColours(bool noColour) {
  ColourSetup setup;
  if (noColour || !has_colors() || start_color() != OK || COLORS < 8) return setup;
  if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColourDepth::Sixteen)) {
    setup.depth = ColourDepth::Sixteen;
    setup.palette =
        ChoosePalette(COLORS, CurrentEntryTakesDirectColour(), std::getenv("TESSARY_PALETTE"));
  } else if (COLOR_PAIRS >= PairsNeeded(ColourDepth::Eight)) {
    setup.depth = ColourDepth::Eight;
  } else {
    return setup;
  }
  setup.mapping = &ChooseMapping(setup.depth, setup.palette, COLORS,
                                 PaletteFamilyOf(std::getenv("TERM"), std::getenv("VTE_VERSION")),
                                 std::getenv("TESSARY_PALETTE"));
  const int needed = PairsNeeded(setup.depth);
  setup.spareDefaultPair = COLOR_PAIRS > needed;
  // No cell is drawn in pair 0 then. Left as the terminal's own colours, it is
  // what curses returns to after every update in one sequence, not three.
  if (setup.spareDefaultPair) use_default_colors();
  if (setup.depth == ColourDepth::Sixteen && COLOR_PAIRS > needed + 1) {
    setup.borderPair = static_cast<short>(needed + 1);
  }
  return setup;
}

}  // namespace tessary::platform
