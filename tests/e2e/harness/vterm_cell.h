#pragma once

#include <vterm.h>

#include "screen_cell.h"

namespace tessary::e2e {

// A cell of libvterm's screen as the tests read it.
ScreenCell CellFrom(const VTermScreenCell& cell);
// The attributes libvterm would draw the next character in, as a cell without text.
ScreenCell PenOf(const VTermState* state);

}  // namespace tessary::e2e
