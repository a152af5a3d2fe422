#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The switches are read from a working copy of the command tail of at most this
// many characters. The document name before them is taken in full.
inline constexpr std::size_t kWorkingTailLength = 255;

// Fixes the settings of the run: saves the start-up attribute and mode, detects the
// display adapter, sets ScreenRows, BottomLinkRow, LineModeFlags and the colours,
// reads the document name and the switches from state.commandTail, may switch to
// the 8x8 font, and always clears the screen. DocumentName holds the name as shown
// (cut to 80 characters); documentPath holds it in full for opening the files.
void LoadSettings(ViewerState& state);

// A display of another height took the place of the one at start, which a start on
// it would find in `startupMode`: ScreenRows, BottomLinkRow, the adapter and the
// line-mode flags become what a start there chooses (43 or 50 rows where the
// command line asked for them), and the text mode is set for them.
void SwitchToDisplay(ViewerState& state, std::uint16_t startupMode);

// Takes the next word off the working tail: leading blanks are dropped, then the
// word is everything before the first "/" (the "/" is removed too), or the whole
// rest when there is none. Blanks after a word stay in it.
std::string NextCommandWord(std::string& tail);

// Reads the value of a switch word: its first character (the switch letter) is
// taken as "$", and the word must then be "$" and one or more hexadecimal digits,
// nothing else, no larger than 32 bits. On success the value is the low 8 bits.
bool ParseSwitchValue(std::string_view word, std::uint8_t& value);

}  // namespace tessary::viewer
