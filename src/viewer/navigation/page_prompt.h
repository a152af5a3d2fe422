#pragma once

#include <string_view>

#include "document/page_name_order.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// What the key summary row says of a name that no page has, before the name.
inline constexpr std::string_view kNoPageMessage = "No page ";

// The page names in case-blind order, made from the index when first asked for and
// made again whenever the page lookup has been built anew since.
const document::PageNameOrder& PageNamesOf(ViewerState& state);

// "g": reads a page name on the key summary row after "Go to page:". Tab completes
// the name typed to the longest start that the page names beginning with it share
// (letter case aside; written as the document spells it), and a Tab right after a
// Tab lists those names in the text window, as many as fit, with how many more
// there are. Enter shows the page of that name, found as a followed link finds it
// or else letter case aside, and remembers the screen left for Backspace; a name
// that no page has is said on the key row. Esc leaves the screen as it was.
void GoToNamedPage(ViewerState& state, LinkSelection& loop);

}  // namespace tessary::viewer
