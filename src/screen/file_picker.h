#pragma once

#include <string>
#include <string_view>

#include "screen/text_console.h"

namespace tessary::screen {

// Lets the user choose one of the files of the current directory whose names match a
// DOS pattern ("*" and "?", letter case ignored; hidden files included, directories
// never). The names are listed in a pop-up window, three to a row, sorted by name;
// the arrow keys move the highlight, Enter takes the highlighted name and Esc gives
// up. The screen beneath the window and CurrentAttribute are put back; the cursor is
// left where the last entry drawn put it.
//
// name receives the chosen file's full name, which may be longer than the 12
// characters the grid shows, or the empty string after Esc. When nothing matches the
// window says so and only Esc leaves.
//
// Precondition: the console window is the whole screen, of at least 25 rows.
void PickFile(TextConsole& console, std::string_view pattern, std::string& name);

}  // namespace tessary::screen
