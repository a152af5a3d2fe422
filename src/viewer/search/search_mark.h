#pragma once

#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The found text drawn in the selected colour on the screen a search showed, and
// what it drew over put back again.

// When the screen shown is the one a search found its text on, draws that text in
// the selected colour, which lasts until the next key.
void ShowSearchMark(ViewerState& state, const document::PageRecord& shown);

// With the next key: puts back what a found text and a search message drew over.
void EndSearchFeedback(ViewerState& state);

}  // namespace tessary::viewer
