/*
 * Converts libvterm's screen cells and its current pen into ScreenCell, so that both can be
 * compared with the same operators. Colours from either source pass through ColourIndex and so
 * share one numbering.
 */
#include "vterm_cell.h"

#include <cstdint>

#include "text/utf8_text.h"

namespace tessary::e2e {

namespace {

int ColourIndex(const VTermColor& colour, bool foreground) {
  // Tested before the kind of colour, since a default colour in libvterm still carries a concrete
  // value that would otherwise be reported.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  // Palette entries stay within 0 to 255, so they cannot collide with true colours: red 255, green
  // 128, blue 0 becomes 0x1FF8000.
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // A true colour: report it above the palette, as 0x1RRGGBB.
  return 0x1000000 | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

}  // namespace

ScreenCell CellFrom(const VTermScreenCell& cell) {
  ScreenCell result;
  // The right half of a wide character holds no character of its own.
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return result;
  // A cell may hold a base character and combining marks; the list ends at a zero or when the
  // array is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    text::AppendUtf8(result.text, static_cast<char32_t>(cell.chars[i]));
  }
  // An erased cell has no characters and is reported as a blank, which is what the tests compare
  // with.
  if (result.text.empty()) result.text.assign(1, ' ');
  result.foreground = ColourIndex(cell.fg, true);
  result.background = ColourIndex(cell.bg, false);
  result.bold = cell.attrs.bold != 0;
  result.underline = cell.attrs.underline != 0;
  result.blink = cell.attrs.blink != 0;
  result.reverse = cell.attrs.reverse != 0;
  result.italic = cell.attrs.italic != 0;
  result.strike = cell.attrs.strike != 0;
  return result;
}

ScreenCell PenOf(const VTermState* state) {
  const auto value = [state](VTermAttr attribute) {
    VTermValue read{};
    vterm_state_get_penattr(state, attribute, &read);
    return read;
  };
  ScreenCell pen;
  pen.foreground = ColourIndex(value(VTERM_ATTR_FOREGROUND).color, true);
  pen.background = ColourIndex(value(VTERM_ATTR_BACKGROUND).color, false);
  pen.bold = value(VTERM_ATTR_BOLD).boolean != 0;
  // Underline is a number because libvterm knows several styles; any of them counts.
  pen.underline = value(VTERM_ATTR_UNDERLINE).number != 0;
  pen.blink = value(VTERM_ATTR_BLINK).boolean != 0;
  pen.reverse = value(VTERM_ATTR_REVERSE).boolean != 0;
  pen.italic = value(VTERM_ATTR_ITALIC).boolean != 0;
  pen.strike = value(VTERM_ATTR_STRIKE).boolean != 0;
  return pen;
}

}  // namespace tessary::e2e
