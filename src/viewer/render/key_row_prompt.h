#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/keyboard_reader.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// Takes a key before the line editing does, and may change the text typed so far
// (a completion); true when it took the key.
using PromptKeyAction = std::function<bool(screen::KeyCode key, std::string& text)>;

// Reads a line typed on the key summary row (the screen's last row): the prompt
// and the text typed so far in the key summary's colours, the cursor after them.
// Enter gives the text; Esc gives nothing, and so does Backspace with nothing
// typed; otherwise Backspace takes the last character back (a mark of no width
// with the character before it). The characters 20h to 7Eh are typed, and beyond
// ASCII what the document can hold: in code page 437 the characters it has, in
// UTF-8 every character that shows as itself (the text holds its UTF-8 bytes and
// the row shows it as the page would). A character that would not leave room for
// the cursor on the row is not taken. Every key goes to `onKey` first when there
// is one; other keys do nothing. The prompt is modal: mouse presses made
// meanwhile are dropped. Afterwards the row and the cursor are as they were.
std::optional<std::string> ReadKeyRowText(ViewerState& state, std::string_view prompt,
                                          const PromptKeyAction& onKey = {});

// Shows a message in the key summary's colours in place of the key summary, cut to
// fit, until RestoreKeyRow. In a UTF-8 document it is read as UTF-8.
void ShowKeyRowMessage(ViewerState& state, std::string_view message);

// Puts the key summary row back exactly as it was under a message; nothing when
// the row shows no message.
void RestoreKeyRow(ViewerState& state);

}  // namespace tessary::viewer
