// The search over an arbitrary document and text, against reading every screen:
// the place SearchText finds from the document's start is the first place that
// paging with Next through every page, reading each screen as it shows (link marks
// left out, link texts cut) and comparing at every column, finds; and the cells it
// marks are those where ShowPage then drew the text's characters (but where a link
// drawn again over the text stands, which the mark leaves alone).
//
// Input: a setup byte (bit 0: UTF-8; bits 1-2: 25, 24, 43 or 50 rows), the text's
// length (1 to 8) and bytes, then the document.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/page_index.h"
#include "document/page_record.h"
#include "fuzz_support.h"
#include "viewer/render/link_cells.h"
#include "viewer/render/page_render.h"
#include "viewer/search/page_search.h"
#include "viewer/search/search_reference.h"

namespace {

using tessary::fuzz::Require;
using namespace tessary;
using viewer::TextPosition;

platform::EmulatedSetup SetupFor(int rows) {
  platform::EmulatedSetup setup;
  setup.startupFont8x8 = rows > 25;
  if (rows == 43) setup.bios.rowsWith8x8Font = 43;
  if (rows < 25) setup.bios.textModeRows = rows;
  return setup;
}

// Whether a link of the screen shown stands on the cell. A link text that moves
// the cursor back (CR, backspace) may stand anywhere: every cell counts as its own.
bool OnALink(const viewer::ViewerState& state, const viewer::MarkedCell& cell) {
  for (int n = 1; n <= state.Links.count; ++n) {
    if (state.Links[n].text.View().find_first_of("\r\b") != std::string_view::npos) return true;
    const viewer::LinkCells cells =
        viewer::CellsOfLink(state.console, state.documentEncoding, state.Links[n]);
    for (std::size_t i = 0; i < cells.count; ++i) {
      if (cells.cells[i].column == cell.column && cells.cells[i].row == cell.row) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input(data, size);
  const std::uint8_t setup = input.Byte();
  const bool utf8 = (setup & 1) != 0;
  constexpr int kRows[] = {25, 24, 43, 50};
  const int rows = kRows[(setup >> 1) & 3];
  const std::string text(input.Take(1 + input.Byte() % 8));
  const std::string document(input.Rest());
  if (text.empty()) return 0;

  platform::EmulatedMachine machine(SetupFor(rows));
  viewer::ViewerState state{machine};
  if (state.console.ScreenRows() != rows) return 0;
  state.ScreenRows = static_cast<std::uint8_t>(rows);
  state.BottomLinkRow = static_cast<std::uint8_t>(rows - 5);
  state.console.SetWindow(3, 3, 78, rows - 3);
  fuzz::LoadDocument(state.DocumentFile, state.console, document);
  state.documentEncoding = utf8 ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437;
  const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
  Require(state.IndexFile.Load(machine, records, document::kPageRecordSize), "index not loaded");
  state.Pages.Build(state.IndexFile);

  const std::optional<viewer::SearchMatch> found = viewer::FindText(state, text, TextPosition{});
  // A text the search refuses outright (a line end in it) is found nowhere.
  const bool searchable = text.find_first_of("\n\x1a") == std::string::npos;
  const std::optional<TextPosition> expected =
      searchable ? viewer::testing::FirstShownPlace(state, text, utf8) : std::nullopt;
  Require(found.has_value() == expected.has_value(), "found where no screen shows it, or missed");
  if (!found) return 0;
  Require(found->at == *expected, "found another place than the first one shown");
  Require(!found->cells.empty(), "a place found with no cell");
  // The marked cells hold what ShowPage drew there.
  state.CurrentPage = found->page;
  state.History = found->screens;
  viewer::ShowPage(state, state.CurrentPage);
  for (const viewer::MarkedCell& cell : found->cells) {
    if (OnALink(state, cell)) continue;  // drawn again over the text, the mark stays off it
    Require(machine.Video().ReadCell(cell.column - 1, cell.row - 1).character == cell.character,
            "a marked cell shows another character");
  }
  return 0;
}
