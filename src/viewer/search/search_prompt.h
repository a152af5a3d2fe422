#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The longest search text: the prompt's mark, the text and the cursor after it fit the key
// summary row without its last cell.
inline constexpr std::size_t kLongestSearchText = 77;

// Reads the text to search for on the key summary row (the screen's last row): the
// prompt's mark ("/" forwards, "?" backwards) and the text typed so far in the key summary's
// colours, the cursor after them. Enter gives the text; Esc gives nothing, and so does Backspace
// with nothing typed; otherwise Backspace takes the last character back. The characters 20h to 7Eh
// are typed, and beyond ASCII what the document can hold: in code page 437 the characters it has,
// in UTF-8 every character that shows as itself (the text holds its UTF-8 bytes and the row shows
// it as the page would). Other keys do nothing. The prompt is modal: mouse presses made meanwhile
// are dropped. Afterwards the row and the cursor are as they were.
std::optional<std::string> ReadSearchText(ViewerState& state, char mark = '/');

// Shows a message in the key summary's colours in place of the key summary, cut to
// fit, until RestoreKeyRow. In a UTF-8 document it is read as UTF-8.
void ShowKeyRowMessage(ViewerState& state, std::string_view message);

// Puts the key summary row back exactly as it was under a message; nothing when
// the row shows no message.
void RestoreKeyRow(ViewerState& state);

}  // namespace tessary::viewer
