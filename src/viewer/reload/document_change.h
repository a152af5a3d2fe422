#pragma once

#include <cstdint>
#include <string_view>

#include "document/page_record.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// The key row's words when the document's changes cannot be followed.
inline constexpr std::string_view kNotFollowedNotice =
    "Changes to the document will not be shown: no file watch to be had";
// The environment variable that, set to 0, turns the following off.
inline constexpr std::string_view kWatchVariable = "TESSARY_WATCH";

// From the start: changes to the document file are followed, unless the document
// came from standard input or following was turned off. When the machine cannot
// follow them, the key row says so once (with the first screen).
void StartFollowingChanges(ViewerState& state);

// After the document changed on disk, with `page` (the state's CurrentPage) shown
// and link `selection` highlighted: the document and its index are read again
// (ReloadDocument) and the shown place found again in the new text
// (FindShownPlaceAgain); true when the screen is to be drawn again, its key row
// message then waiting in pendingKeyRowMessage. When the document cannot be read
// the screen stays, and the key row says so at once.
bool FollowDocumentChange(ViewerState& state, document::PageRecord& page, std::int16_t selection);

}  // namespace tessary::viewer
