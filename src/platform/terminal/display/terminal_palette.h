#pragma once

#include <array>
#include <cstdint>

#include "platform/terminal/display/colour_map.h"

namespace tessary::platform {

// The first 16 colours of a terminal that shows only those: each family of
// terminals has its own defaults, and the PC's colours look different in each.
enum class PaletteFamily : std::uint8_t {
  LinuxConsole,  // the VGA's colours; colour 3 is brown
  Xterm,         // xterm's default colours, also used by most terminals named xterm
  Tango,         // the colours of terminals built on VTE
};

// The family of the terminal: TERM "linux" (or "linux-...") is the console, a set
// VTE_VERSION (null when unset) a VTE terminal, anything else is drawn as xterm.
PaletteFamily PaletteFamilyOf(const char* terminalType, const char* vteVersion);

// The colour the family shows for curses colour `index` (0..15), as 0xRRGGBB.
std::uint32_t FamilyRgb(PaletteFamily family, int index);

// The contrast ratio of two colours as WCAG defines it: 1 to 21.
double ContrastRatio(std::uint32_t first, std::uint32_t second);

// The curses colours (0..15) an 8- or 16-colour terminal is sent for the PC's
// colours, chosen so that the default colours stay readable in the family's palette.
struct ColourMapping {
  std::array<std::uint8_t, 16> foreground{};  // by PC colour
  std::array<std::uint8_t, 8> background{};   // by PC colour
  bool boldBright = false;                    // bright foregrounds also in bold
};

// Every PC colour as the same curses colour, as the VGA palette and the 256-colour
// and direct-colour looks need; with 8 colours a bright foreground is its dark
// colour in bold.
const ColourMapping& StraightMapping(ColourDepth depth);

// The mapping for a terminal of `depth` whose own first colours are those of `family`.
const ColourMapping& FamilyMapping(PaletteFamily family, ColourDepth depth);

}  // namespace tessary::platform
