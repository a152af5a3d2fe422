#pragma once

#include <string>

namespace tessary::e2e {

// One cell of the emulated terminal's screen as a user would see it.
struct ScreenCell {
  std::string text;     // the glyph in UTF-8; a blank for an empty cell, nothing for
                        // the right half of a wide character
  int foreground = -1;  // palette index; -1 for the terminal's default colour;
  int background = -1;  // a direct colour above the palette, as 0x1RRGGBB
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool italic = false;
  bool strike = false;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

}  // namespace tessary::e2e
