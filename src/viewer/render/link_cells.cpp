#include "viewer/render/link_cells.h"

#include <cstdint>
#include <optional>

#include "screen/character_cell.h"
#include "text/utf8_text.h"
#include "viewer/render/document_text.h"

namespace tessary::viewer {

LinkCells CellsOfLink(const screen::TextConsole& console, text::TextEncoding encoding,
                      const LinkRecord& link) {
  LinkCells result;
  const int width = console.WindowRight() - console.WindowLeft() + 1;
  // Cells from the window's top-left one, in reading order.
  int cell = link.column - 1 + (link.row - 1) * width;
  const auto place = [&](platform::Cell shown) {
    if (result.count == result.cells.size()) return;
    result.cells[result.count++] =
        LinkCell{console.WindowLeft() + cell % width, console.WindowTop() + cell / width, shown};
    ++cell;
  };
  std::string_view text = ShownName(encoding, link.text.View(), PageName::kCapacity);
  while (!text.empty()) {
    const DrawnCharacter drawn = NextDrawnCharacter(encoding, text);
    const auto byte = static_cast<std::uint8_t>(text.front());
    text.remove_prefix(drawn.length);
    if (encoding == text::TextEncoding::Cp437 || drawn.consoleControl) {
      place(platform::Cell{byte, 0, platform::kNoExtraCharacter});
    } else if (drawn.cells == 0) {
      // At a row's start there is no cell before the mark to join.
      if (result.count > 0 && cell % width != 0) {
        screen::JoinMark(result.cells[result.count - 1].shown, drawn.shown);
      }
    } else if (drawn.cells == 1) {
      place(screen::CellShowing(drawn.shown, 0));
    } else if (width == 1) {
      place(platform::Cell{screen::kStandInByte, 0, text::kReplacementCharacter});
    } else {
      // A wide character does not begin in a row's last cell: that one stays blank.
      if (cell % width == width - 1) place(platform::Cell{' ', 0, platform::kNoExtraCharacter});
      place(platform::Cell{screen::kStandInByte, 0, drawn.shown});
      place(platform::Cell{' ', 0, platform::kWideContinuation});
    }
  }
  return result;
}

namespace {

// The link shown on a screen cell and whether the cell lies on its first row.
struct ShownLink {
  int number = 0;
  bool onFirstRow = false;
};

// Of the links whose cells include the screen cell and still show there what the
// link drew, the one drawn last: it is the one the cell shows.
ShownLink LinkShownAt(const platform::VideoState& video, const screen::TextConsole& console,
                      text::TextEncoding encoding, const LinkTable& links, int column, int row) {
  const platform::Cell shown = video.ReadCell(column - 1, row - 1);
  ShownLink result;
  std::uint32_t latest = 0;
  for (int n = 1; n <= links.count; ++n) {
    const LinkRecord& link = links[n];
    if (result.number != 0 && link.drawnAt <= latest) continue;
    const LinkCells cells = CellsOfLink(console, encoding, link);
    for (std::size_t i = 0; i < cells.count; ++i) {
      const LinkCell& at = cells.cells[i];
      if (at.column != column || at.row != row) continue;
      if (shown.character == at.shown.character && shown.extra == at.shown.extra) {
        result = ShownLink{n, row == console.WindowTop() + link.row - 1};
        latest = link.drawnAt;
      }
      break;
    }
  }
  return result;
}

}  // namespace

int LinkAtCell(const platform::VideoState& video, const screen::TextConsole& console,
               text::TextEncoding encoding, const LinkTable& links, int column, int row) {
  // A link is clicked on its first row only, as its position names that row.
  const ShownLink top = LinkShownAt(video, console, encoding, links, column, row);
  if (top.number != 0) return top.onFirstRow ? top.number : 0;
  // Link positions count from the text window's top-left cell.
  const int windowColumn = column - (console.WindowLeft() - 1);
  const int windowRow = row - (console.WindowTop() - 1);
  for (int n = 1; n <= links.count; ++n) {
    const LinkRecord& link = links[n];
    if (link.overdrawn || link.row != windowRow || windowColumn < link.column) continue;
    const LinkCells cells = CellsOfLink(console, encoding, link);
    if (static_cast<std::size_t>(windowColumn - link.column) != cells.count) continue;
    // Where another link was drawn over this one's end, the end shows that link.
    if (cells.count != 0) {
      const LinkCell& last = cells.cells[cells.count - 1];
      if (LinkShownAt(video, console, encoding, links, last.column, last.row).number != n) continue;
    }
    return n;
  }
  return 0;
}

}  // namespace tessary::viewer
