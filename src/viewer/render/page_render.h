#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/page_record.h"
#include "viewer/state/link_table.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// Draws the screen of the page that starts at its textOffset into the text window:
// the heading (CurrentPageName), the page lines, and the generated "Previous",
// "Next" and home links on BottomLinkRow. Rebuilds the link table; the page itself
// is not changed.
void ShowPage(ViewerState& state, const document::PageRecord& page);

// Draws the page lines of the screen at startOffset (as ScreenReader reads them)
// and collects their links. bytesShown is the number of document bytes the shown
// lines take, so startOffset + bytesShown is the first line not shown. Once the
// text is drawn, its links are drawn again where they stand, so that no text a
// line moved the cursor back over (backspace, carriage return) hides one. Each
// line keeps to its row: what would reach past the window's right edge is not
// drawn, and a line that fills the row takes no second one. pageGoesOn, when
// given, tells whether the page has lines after the screen (ScreenReader::PageGoesOn).
void RenderScreenText(ViewerState& state, std::int32_t startOffset, std::int32_t& bytesShown,
                      std::uint8_t& linesShown, bool* pageGoesOn = nullptr);

// Appends a link at the cursor (its text cut to 40 characters) and writes that text
// in the link colour; the cursor stays after it. With the table full the text is
// still written but the link is not kept. targetOffset is where a NextScreen or
// PreviousScreen link leads.
void AddLink(ViewerState& state, std::string_view text, LinkKind kind,
             std::int32_t targetOffset = 0);

// The screen cell (1-based) of cell i of a link (link_cells.h tells what each of its
// cells shows): its text runs on at the start of the next row where it meets the
// window's right edge.
struct ScreenCell {
  int column = 0;
  int row = 0;
};
ScreenCell LinkCharacterCell(const screen::TextConsole& console, const LinkRecord& link,
                             std::size_t i);

// Whether the screen cell (1-based) is one of a link's cells.
bool LinkCovers(const screen::TextConsole& console, const LinkRecord& link, int column, int row);

// Redraws link number (1-based) in the selected or the link colour. A number outside
// 1..count draws nothing.
void DrawLink(ViewerState& state, int number, bool selected);

}  // namespace tessary::viewer
