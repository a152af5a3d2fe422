#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/memory_file.h"
#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// One run of the selection loop: the highlighted link (a number of the link table,
// which may lie outside 1..count) and whether the loop has ended.
struct LinkSelection {
  document::PageRecord& page;
  std::int16_t selection = 1;
  bool done = false;
};

// Moves the highlight among the links of the screen last drawn and acts on keys and
// clicks until a link is followed (the caller then draws the page again) or the
// user asks to end, which sets the page's textOffset to -1. Given CurrentPage.
void RunLinkSelection(ViewerState& state, document::PageRecord& page);

// Acts on the selected link: runs a program link, pages with "Next" and "Previous",
// or makes the page a page link names the current page. Ends the loop; a selection
// outside 1..count does nothing at all.
void FollowLink(ViewerState& state, LinkSelection& loop);

// The number of the link under the mouse pointer, 0 for none. A link's hit area runs
// from its first character to the cell just after its last one.
std::uint8_t LinkAtMouse(ViewerState& state);

}  // namespace tessary::viewer
