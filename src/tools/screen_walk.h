#pragma once

#include <cstdint>
#include <vector>

#include "document/page_record.h"
#include "platform/video.h"
#include "text/short_string.h"
#include "viewer/state/link_table.h"
#include "viewer/viewer_state.h"

namespace tessary::tools {

// One screen of a page as the viewer drew it.
struct ScreenCapture {
  std::int32_t startOffset = 0;
  std::int32_t bytesShown = 0;
  std::uint8_t linesShown = 0;
  // The text window's cells, rows 1 (the heading) to BottomLinkRow; empty when the
  // walk was asked for the links alone.
  std::vector<std::vector<platform::Cell>> rows;
  viewer::LinkTable links;
};

// What a walk keeps of each screen: its cells too (some 12 KB a screen), or only
// where it lies and its links, for a walk over every page of a large document.
enum class ScreenCells { Kept, Dropped };

// Draws every screen of the page that the viewer pages through with "Next", from
// its first, under the heading, as following a link with that text shows it.
std::vector<ScreenCapture> WalkScreens(viewer::ViewerState& state, document::PageRecord page,
                                       PageName heading, ScreenCells cells = ScreenCells::Kept);

// The number in the link table of the generated "Next" link, 0 when there is none.
int NextLinkNumber(const viewer::LinkTable& links);

}  // namespace tessary::tools
