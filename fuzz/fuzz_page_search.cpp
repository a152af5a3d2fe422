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

#include "document/document_format.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "fuzz_support.h"
#include "viewer/navigation/link_cells.h"
#include "viewer/render/document_text.h"
#include "viewer/render/page_render.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/search/match_cells.h"
#include "viewer/search/page_search.h"
#include "viewer/search/search_needle.h"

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

// A link text as the screen shows it: at most 40 bytes, as the renderer cuts it.
std::string_view ShownLinkText(std::string_view text, bool utf8) {
  return viewer::ShownName(utf8 ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437,
                           text.substr(0, 40), 40);
}

// The first place the slow way: every screen of every page in turn.
std::optional<TextPosition> FirstShownPlace(viewer::ViewerState& state, std::string_view text,
                                            bool utf8) {
  const viewer::ScreenLayout layout = viewer::LayoutForRows(state.ScreenRows);
  const viewer::WindowArea window{3, 3, 76, layout.linesPerScreen + 2};
  const viewer::SearchNeedle needle(text, utf8);
  for (std::int32_t n = 0; n < state.IndexFile.RecordCount(); ++n) {
    const document::PageRecord page = document::ReadPageRecord(state.IndexFile, n);
    std::int32_t offset = page.textOffset;
    for (int left = page.lineCount;; left -= layout.linesPerScreen) {
      std::vector<std::string> drawn;
      std::vector<std::int32_t> offsets;
      viewer::ScreenReader reader(state.DocumentFile, layout, offset, state.documentEncoding);
      while (const std::optional<viewer::ScreenLine> line = reader.NextLine()) {
        std::string& shown = drawn.emplace_back();
        for (const document::LineSegment& segment : document::SplitLine(line->text)) {
          shown += segment.kind == document::SegmentKind::PlainText
                       ? segment.text
                       : ShownLinkText(segment.text, utf8);
        }
        offsets.push_back(line->offset);
      }
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t column = 0; column < drawn[i].size(); ++column) {
          const std::optional<std::size_t> length = needle.MatchAt(drawn[i].substr(column));
          if (length &&
              !viewer::CellsOfMatch(window, page.name.View(), drawn, i, column, *length, utf8)
                   .empty()) {
            return TextPosition{offsets[i], column};
          }
        }
      }
      if (left <= layout.linesPerScreen) break;
      offset = viewer::OffsetPlus(
          offset, viewer::MeasureScreen(state.DocumentFile, layout, offset, state.documentEncoding)
                      .bytesShown);
    }
  }
  return std::nullopt;
}

// Whether a link of the screen shown stands on the cell.
bool OnALink(const viewer::ViewerState& state, const viewer::MarkedCell& cell) {
  for (int n = 1; n <= state.Links.count; ++n) {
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
      searchable ? FirstShownPlace(state, text, utf8) : std::nullopt;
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
