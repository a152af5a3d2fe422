/*
 * Works out what each cell of a link should show and detects a mouse hit by comparing that with
 * the screen. CellsOfLink lays the text out from the link's first cell, wrapping at the window's
 * width. LinkHitAt builds that layout afresh for each test and reads the one cell under the
 * pointer, so the layout must agree with how links are drawn.
 */
#include "viewer/navigation/link_cells.h"

#include <optional>

#include "screen/character_cell.h"
#include "shared/utf8_text.h"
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
      // A window one column wide cannot hold both halves, so a replacement character takes a
      // single cell.
      place(platform::Cell{screen::kStandInByte, 0, text::kReplacementCharacter});
    } else {
      // A wide character does not begin in a row's last cell: that one stays blank.
      if (cell % width == width - 1) place(platform::Cell{' ', 0, platform::kNoExtraCharacter});
      // With width 80, a wide character due at cell 79 leaves that blank and takes 80 and 81, the
      // next row's first two.
      place(platform::Cell{screen::kStandInByte, 0, drawn.shown});
      place(platform::Cell{' ', 0, platform::kWideContinuation});
    }
  }
  return result;
}

bool LinkHitAt(const platform::VideoState& video, const screen::TextConsole& console,
               text::TextEncoding encoding, const LinkRecord& link, int column, int row) {
  // Link positions count from the text window's top-left cell.
  const int windowColumn = column - (console.WindowLeft() - 1);
  const int windowRow = row - (console.WindowTop() - 1);
  // Only the row the link starts on can hit; the column test keeps the subtraction below from
  // going negative.
  if (link.row != windowRow || windowColumn < link.column) return false;
  const auto at = static_cast<std::size_t>(windowColumn - link.column);
  const LinkCells cells = CellsOfLink(console, encoding, link);
  if (at == cells.count) return !link.overdrawn;
  if (at > cells.count) return false;
  const LinkCell& expected = cells.cells[at];
  // A column beyond the window's right edge can index a cell that wrapped to the next row.
  if (expected.column != column || expected.row != row) return false;
  const platform::Cell shown = video.ReadCell(column - 1, row - 1);
  // The second field is left out, since the expected cells carry 0 there whatever the screen
  // holds.
  return shown.character == expected.shown.character && shown.extra == expected.shown.extra;
}

}  // namespace tessary::viewer
