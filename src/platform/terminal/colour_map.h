#pragma once

#include <cstdint>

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

// The colour pairs a depth needs: one per foreground and background the styles use.
int PairsNeeded(ColourDepth depth);

// The pair number of a style's colours. Pair 0 is the terminal's default colours,
// which may not be grey on black; it is used only when `spareDefaultPair` is false,
// that is when the terminal has no pair beyond those needed, and then for grey on
// black (7 on 0), the colours curses assumes pair 0 has.
int PairNumber(int foreground, int background, ColourDepth depth, bool spareDefaultPair);

}  // namespace tessary::platform
