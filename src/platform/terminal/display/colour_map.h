#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::platform {

// How many colours the terminal shows the PC's 16 in.
enum class ColourDepth : std::uint8_t {
  Monochrome,  // no colours: attributes as a monochrome display shows them
  Eight,       // 8 colours; bright foregrounds through bold
  Sixteen,     // 16 colours
};

// The curses colour number of a PC colour (0..15). The PC counts blue in bit 0 and
// red in bit 2, curses the other way round; green and brightness stay in place.
int CursesColour(int pcColour);

// How one attribute byte is drawn on the terminal.
struct CellStyle {
  int foreground = 7;  // curses colour numbers (unused in monochrome)
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool hidden = false;  // drawn as a blank
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Low nibble the foreground, bits 4-6 the background, bit 7 blink. In monochrome
// the attribute is read as a monochrome adapter does: 70h reverse, 01h underline,
// 00h invisible, bit 3 intensity.
CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth);

struct ColourMapping;

// The same, with the PC's colours sent as `mapping` gives them (unused in monochrome).
CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth, const ColourMapping& mapping);

// The colour pairs a depth needs: one per foreground and background the styles use.
int PairsNeeded(ColourDepth depth);

// The pair number of a style's colours. Pair 0 is the terminal's default colours,
// which may not be grey on black; it is used only when `spareDefaultPair` is false,
// that is when the terminal has no pair beyond those needed, and then for grey on
// black (7 on 0), the colours curses assumes pair 0 has.
int PairNumber(int foreground, int background, ColourDepth depth, bool spareDefaultPair);

// What the terminal is asked to show for the 16 colours of a 16-colour terminal.
enum class Palette : std::uint8_t {
  Terminal,   // its own first 16 colours, as its theme makes them
  Vga256,     // the entries of the 256-colour palette nearest the VGA's colours
  VgaDirect,  // the VGA's colours exactly, as 24-bit values
};

// The colour a VGA shows for a PC colour (0..15), as 0xRRGGBB.
std::uint32_t VgaRgb(int pcColour);

// The colour of an entry of the 256-colour palette, 16 to 255 (the 6x6x6 cube and
// the grey ramp), as 0xRRGGBB. The first 16 entries are the terminal's to choose.
std::uint32_t PaletteEntryRgb(int entry);

// The entry of 16 to 255 that looks nearest `rgb`, by a weighted distance that
// counts green most and red and blue by how red the pair is.
int NearestPaletteEntry(std::uint32_t rgb);

// The colour number to give the terminal for a curses colour (0..15) of a style.
// For `VgaDirect` it is the colour as 0xRRGGBB.
int TerminalColour(int cursesColour, Palette palette);

// TESSARY_PALETTE (null when unset) asks for the terminal's own colours: "terminal".
bool TerminalPaletteRequested(const char* paletteVariable);

// The palette to draw in, from the colours the terminal has, whether its terminfo
// entry takes 24-bit colours, and the value of TESSARY_PALETTE.
Palette ChoosePalette(int colours, bool directColour, const char* paletteVariable);

// The terminal asks for 24-bit colours: COLORTERM is "truecolor" or "24bit".
bool DirectColourRequested(const char* colorTerm);

// The terminfo entry of the same terminal family that takes 24-bit colours, by the
// naming terminfo uses: "xterm-256color" and "xterm" give "xterm-direct".
std::string DirectColourEntryName(std::string_view terminalType);

}  // namespace tessary::platform
