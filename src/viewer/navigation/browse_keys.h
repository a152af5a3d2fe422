#pragma once

#include "document/page_record.h"
#include "screen/keyboard_reader.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The selection loop's keys beyond its table: going back and forward through the
// screens left by page links, and searching the page text.

// Backspace goes back; "/" reads a text on the key summary row and shows where it
// is next found; "n" finds the last text again after its last place; "g" reads a
// page name there and shows that page. Any other key does nothing.
void ActOnOtherKey(ViewerState& state, LinkSelection& loop, screen::KeyCode key);

// When the oldest key waiting is one that only the enhanced keyboard functions
// report, takes it and acts on it: Alt-Left goes back, Alt-Right forward, any
// other does nothing. False when no such key is the oldest. The loop asks before
// KeyWaiting, which does not count such keys and would wait for more input.
bool TakeEnhancedKey(ViewerState& state, LinkSelection& loop);

// A page link is about to be followed from the screen shown: remembers it, with
// the link highlighted there.
void RecordVisit(ViewerState& state, const LinkSelection& shown);

}  // namespace tessary::viewer
