/*
 * Turns PC text attributes into what a curses terminal can show, by the number of colours it has.
 * StyleOf yields curses colours, or text effects where there are none, and PairNumber gives each
 * combination of such colours its own pair.
 */
#include "platform/terminal/colour_map.h"

namespace tessary::platform {

int CursesColour(int pcColour) {
  // The PC has blue in bit 0 and red in bit 2, curses the other way round; green and brightness
  // keep their bits. So 1 becomes 4, and 12 becomes 9.
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2) | (pcColour & 8);
}

CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth) {
  CellStyle style;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::Sixteen:
      style.foreground = CursesColour(foreground);
      style.background = CursesColour(background);
      break;
    case ColourDepth::Eight:
      style.foreground = CursesColour(foreground & 7);
      style.background = CursesColour(background);
      style.bold = (foreground & 8) != 0;
      break;
    case ColourDepth::Monochrome:
      style.bold = (foreground & 8) != 0;
      if ((foreground & 7) == 0 && background == 0) {
        style.hidden = true;
      } else if ((foreground & 7) == 0 && background == 7) {
        style.reverse = true;
      } else if ((foreground & 7) == 1 && background == 0) {
        style.underline = true;
      }
      break;
  }
  return style;
}

int PairsNeeded(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 16 * 8;
    case ColourDepth::Eight:
      return 8 * 8;
    case ColourDepth::Monochrome:
      break;
  }
  return 0;
}

int PairNumber(int foreground, int background, ColourDepth depth, bool spareDefaultPair) {
  if (depth == ColourDepth::Monochrome) return 0;
  // With 16 foregrounds, 4 on background 1 gives 16 + (4 ^ 7) = 19, or 20 when pair 0 is spared.
  // The exclusive or only reorders the foregrounds, so no two combinations share a number.
  const int foregrounds = depth == ColourDepth::Sixteen ? 16 : 8;
  // Grey (7) on black comes first, so that without a spare pair it falls on pair 0.
  const int index = background * foregrounds + (foreground ^ 7);
  return spareDefaultPair ? index + 1 : index;
}

}  // namespace tessary::platform
