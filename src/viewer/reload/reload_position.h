#pragma once

#include <optional>
#include <string>

#include "document/page_record.h"
#include "viewer/state/screen_history.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// A screen of a page as Next leads there from the page's first screen: the page as
// CurrentPage holds it then (the screen's offset, the lines from it to the page's
// end) and the offsets that Next pushed on the way.
struct PageScreen {
  document::PageRecord page;
  ScreenHistory screens;
};

// Screen number `screen` (0: the first) of the page of index record `record` in
// the document held now; none when the page has fewer screens.
std::optional<PageScreen> ScreenOfPage(const ViewerState& state, const document::PageRecord& record,
                                       int screen);

// After the document and its index were read again: the page shown (`page`, the
// state's CurrentPage) is found again by its heading, at the screen that holds the
// same lines of it (every screen before the last shows a screen's worth), else its
// first, with the highlight on link number `selection` where the new screen has it
// (see BeginLinkSelection). A page that is gone leads to the home page; the key
// row's message that says so is returned (empty otherwise). The screens the visit
// history leads back and forward to are found again the same way, and the search
// forgets where it found its text.
std::string FindShownPlaceAgain(ViewerState& state, document::PageRecord& page,
                                std::int16_t selection);

// "Page NAME is gone".
std::string PageGoneNotice(std::string_view name);

}  // namespace tessary::viewer
