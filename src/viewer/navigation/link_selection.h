#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/memory_file.h"
#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// What the page loop does once the selection loop has returned.
enum class PageLoopStep {
  ShowPage,   // draw the screen of the page, as the loop left it
  EndViewer,  // the user asked to end: the closing notice follows
  QuitNow,    // the user asked to end at once, without the closing notice
};

// A new screen's selection starts on its first link.
inline constexpr std::int16_t kFirstSelection = 1;

// One run of the selection loop: the highlighted link (a number of the link table,
// which may lie outside 1..count), whether the loop has ended and how.
// The selection starts on the link the state names for the screen (link 1 unless
// the screen was gone back or forward to).
struct LinkSelection {
  document::PageRecord& page;
  std::int16_t selection = kFirstSelection;
  bool done = false;
  PageLoopStep next = PageLoopStep::ShowPage;
};

// Highlights the link the selection starts on (the state's firstSelection: the
// first link, or the one a screen gone back or forward to was left on) and marks
// the search's match, as the selection starts.
void BeginLinkSelection(ViewerState& state, const document::PageRecord& page);
// Moves the highlight among the links of the screen last drawn (from where
// BeginLinkSelection put it) and acts on keys and clicks until a link is followed
// (the page then says which screen to draw) or the user asks to end. Given
// CurrentPage.
PageLoopStep RunLinkSelection(ViewerState& state, document::PageRecord& page);

// Acts on the selected link: runs a program link, pages with "Next" and "Previous",
// or makes the page a page link names the current page. Ends the loop; a selection
// outside 1..count does nothing at all.
void FollowLink(ViewerState& state, LinkSelection& loop);

// Follows the screen's generated link of this kind ("Next" or "Previous") as Enter
// on it would; false, with nothing done, when the screen has none.
bool FollowPagingLink(ViewerState& state, LinkSelection& loop, LinkKind kind);

// The number of the link under the mouse pointer, 0 for none. A link's hit area runs
// from its first character to the cell just after its last one; of those, only the
// cells that show the link's own characters count, and the cell after it only while
// no page text was drawn over the link and no other link shows there. Where links
// cross, the cell belongs to the one drawn last (the highlighted one is drawn last),
// so a click acts on what the cell shows.
std::uint8_t LinkAtMouse(ViewerState& state);

}  // namespace tessary::viewer
