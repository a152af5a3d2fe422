#pragma once

#include <cstdint>

#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// Confines the mouse pointer to the text window of the screen's height and shows
// it as a full block in the border colour.
void StartMousePointer(ViewerState& state);

// The start offsets of the screens of a page before the one at `shown`, as the
// screen's layout now reads them: from the page's first screen (`firstScreen`),
// screen after screen. A screen that began before `shown` and reaches past it is the
// last one, so that Previous leads to where `shown`'s lines begin in the new layout.
ScreenHistory ScreenStartsBefore(const ViewerState& state, std::int32_t firstScreen,
                                 std::int32_t shown);

// After the display changed for one of another height: the layout a start there
// chooses, the frame and key summary drawn for it, the mouse confined to it, and
// the screen history of `page` recounted; the screen shown keeps its first line.
// The page loop then draws the screen again.
void FollowDisplayChange(ViewerState& state, const document::PageRecord& page,
                         std::uint16_t startupMode);

}  // namespace tessary::viewer
