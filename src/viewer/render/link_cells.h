#pragma once

#include <array>
#include <cstddef>

#include "platform/video.h"
#include "screen/text_console.h"
#include "text/short_string.h"
#include "text/text_encoding.h"
#include "viewer/state/link_table.h"

namespace tessary::viewer {

// One cell of a link as drawing its text makes it: where (1-based screen cells)
// and what it then shows (its byte and extra character; the attribute is unset).
struct LinkCell {
  int column = 0;
  int row = 0;
  platform::Cell shown;
};

// The cells a link's text takes as AddLink and DrawLink write it at the link's
// place, running on at the next row where it meets the window's right edge.
struct LinkCells {
  // A text of 40 bytes holds at most 40 characters of two cells, and a blank
  // before one of them.
  std::array<LinkCell, 2 * PageName::kCapacity + 1> cells{};
  std::size_t count = 0;
};
LinkCells CellsOfLink(const screen::TextConsole& console, text::TextEncoding encoding,
                      const LinkRecord& link);

// The number of the link a click on the screen cell (1-based) means, 0 for none:
// the link drawn last of those whose text still shows on the cell, when the cell
// is on that link's first row; on a cell that shows no link, a link whose last
// cell is just before it and shows that link, unless text was drawn over the link.
// Links that do not cross keep the first-in-table order of their hit areas.
int LinkAtCell(const platform::VideoState& video, const screen::TextConsole& console,
               text::TextEncoding encoding, const LinkTable& links, int column, int row);

}  // namespace tessary::viewer
