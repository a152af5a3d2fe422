#pragma once

#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// F1: the help text in the text window until a key or a click, then the same
// screen of the page again. True, and the page not drawn, when the key was q or Q:
// the viewer is to end at once.
[[nodiscard]] bool ShowHelp(ViewerState& state, const document::PageRecord& page);

}  // namespace tessary::viewer
