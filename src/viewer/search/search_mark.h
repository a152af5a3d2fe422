#pragma once

#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The found text drawn in a look of its own (ColourScheme::match) on the screen a
// search showed, and what it drew over put back again.

// When the screen shown is the one a search found its text on, draws that text in
// the match look and shows the search's message on the key summary row (that it
// went around the document), both until the next key.
void ShowSearchMark(ViewerState& state, const document::PageRecord& shown);

// With the next key: puts back what a found text and a search message drew over.
void EndSearchFeedback(ViewerState& state);

}  // namespace tessary::viewer
