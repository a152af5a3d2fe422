#pragma once

#include "screen/text_console.h"

namespace tessary::viewer {

// Prints the eleven lines of the closing notice at the cursor and waits for a key.
void ShowClosingNotice(screen::TextConsole& console);

}  // namespace tessary::viewer
