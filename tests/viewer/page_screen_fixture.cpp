/*
 * Drives the viewer on an emulated machine and turns what it drew into plain values that tests can
 * compare. Construction sizes the screen and text window, a load fills the shared viewer state
 * with a document and its index, and Show then draws the current page. Select lets queued input
 * act on that page, so keys and clicks must be queued before it runs. Window, Paint, Cells and
 * Highlighted read the emulated cells and so report what was last drawn. The free functions build
 * expected rows in the same shapes.
 */
#include "viewer/page_screen_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "document/document_encoding.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "support/document_bytes.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/render/page_render.h"

namespace tessary::viewer::testing {

namespace {

// 24 rows: a display of one row less; 43: an EGA started with the 8x8 font.
platform::EmulatedSetup SetupFor(int rows) {
  platform::EmulatedSetup setup;
  setup.mouseDriver = true;
  setup.startupFont8x8 = rows > 25;
  // 50 rows rely on the setup's own row count for the 8x8 font, so only 43 replaces it.
  if (rows == 43) setup.bios.rowsWith8x8Font = 43;
  if (rows < 25) setup.bios.textModeRows = rows;
  return setup;
}

// The whole attribute byte must match, so a known background with another foreground gives '?'.
char Letter(const platform::Cell& cell) {
  switch (cell.attribute) {
    case kNormal:
      return 'n';
    case kLink:
      return 'l';
    case kSelected:
      return 's';
    case kHeading:
      return 'h';
    case kMatch:
      return 'm';
    default:
      return '?';
  }
}

void DropTrailingEmpty(std::vector<std::string>& rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
}

}  // namespace

PageScreen::PageScreen(int rows_) : rows(rows_), machine(SetupFor(rows_)) {
  // The window, link and mouse limits below are all derived from rows, so a machine that came up
  // with another height must stop here.
  if (state.console.ScreenRows() != rows) throw std::logic_error("screen rows not available");
  state.ScreenRows = static_cast<std::uint8_t>(rows);
  // Link rows count from the window's first row, screen row 3: 25 rows give 20 here, which is
  // screen row 22, the window's last.
  state.BottomLinkRow = static_cast<std::uint8_t>(rows - 5);
  state.console.SetWindow(3, 3, 78, rows - 3);
  state.console.CurrentAttribute = state.Colours.normal;
  state.mouse.MouseStart(1, 1, 78, static_cast<std::uint16_t>(rows - 3), 0, 0, 0x03DB);
}

void PageScreen::Load(const std::vector<std::string>& lines) {
  LoadBytes(test_support::Document(lines));
}

void PageScreen::LoadBytes(const std::string& bytes) {
  document = bytes;
  machine.WriteFile("doc.tsy", bytes);
  // A name before :: is looked up among namespaces and types only, so the string member document
  // does not hide the namespace.
  if (!document::OpenDocument(state.machine, machine.PathOf("doc.tsy"), state.DocumentFile,
                              state.documentEncoding)) {
    throw std::runtime_error("document not loaded");
  }
  // The records are collected from the open document, so this must follow the open above.
  const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
  machine.WriteFile("doc.ndx", std::string(records.begin(), records.end()));
  if (!state.IndexFile.Open(state.machine, machine.PathOf("doc.ndx"), document::kPageRecordSize)) {
    throw std::runtime_error("index not loaded");
  }
  state.Pages.Build(state.IndexFile);
  // With no page records CurrentPage keeps its former value, and both names below are taken from
  // it.
  if (state.IndexFile.RecordCount() > 0) {
    state.CurrentPage = document::ReadPageRecord(state.IndexFile, 0);
  }
  state.HomePageName = state.CurrentPage.name;
  state.CurrentPageName = state.HomePageName;
  state.History.Clear();
}

void PageScreen::Show() {
  ShowPage(state, state.CurrentPage);
}

bool PageScreen::Select() {
  try {
    BeginLinkSelection(state, state.CurrentPage);
    // When the input runs out this throws before the assignment, so lastStep still holds the
    // result of an earlier run.
    lastStep = RunLinkSelection(state, state.CurrentPage);
    return true;
  } catch (const platform::ProgramExit& exit) {
    EXPECT_TRUE(exit.inputExhausted);
    return false;
  }
}

void PageScreen::Follow(const std::vector<screen::KeyCode>& keys) {
  Keys(keys);
  // A failed expectation does not return, so Show still draws whatever page is current.
  EXPECT_TRUE(Select()) << "no link was followed\n" << machine.ScreenText();
  Show();
}

void PageScreen::Keys(const std::vector<screen::KeyCode>& keys) {
  for (const screen::KeyCode key : keys) {
    const auto byte = static_cast<std::uint8_t>(key);
    // Extended keys are negative codes: -68 becomes 0xBC, and taking off 0x80 leaves scan code
    // 0x3C, F2.
    if (byte >= 0x80) {
      machine.PressExtended(static_cast<std::uint8_t>(byte - 0x80));
    } else {
      machine.Type(byte);
    }
  }
}

std::vector<std::string> PageScreen::Window() const {
  std::vector<std::string> result;
  for (int row = 3; row <= rows - 3; ++row) {
    std::string text = machine.RowBytes(row, 3, 76);
    // In a row of blanks the search gives npos, and adding 1 wraps to 0, so the whole row is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    result.push_back(text);
  }
  DropTrailingEmpty(result);
  return result;
}

std::vector<std::string> PageScreen::Paint() const {
  std::vector<std::string> result;
  for (int row = 3; row <= rows - 3; ++row) {
    std::string letters;
    std::size_t kept = 0;
    for (int column = 3; column <= 78; ++column) {
      const platform::Cell cell = machine.CellAt(column, row);
      // A blank shows only its background: on the page background it is a blank.
      const bool pageBlank = cell.character == ' ' && (cell.attribute & 0xF0) == (kNormal & 0xF0);
      letters += pageBlank ? ' ' : Letter(cell);
      // Remembers the length up to the last cell that shows, so the resize below cuts trailing
      // blanks but keeps inner ones.
      if (!pageBlank) kept = letters.size();
    }
    letters.resize(kept);
    result.push_back(letters);
  }
  DropTrailingEmpty(result);
  return result;
}

std::vector<platform::Cell> PageScreen::Cells() const {
  std::vector<platform::Cell> cells;
  for (int row = 3; row <= rows - 3; ++row) {
    for (int column = 3; column <= 78; ++column) cells.push_back(machine.CellAt(column, row));
  }
  return cells;
}

std::vector<std::string> PageScreen::Table() const {
  std::vector<std::string> result;
  for (int n = 1; n <= state.Links.count; ++n) {
    const LinkRecord& link = state.Links[n];
    // Paging is tested first, so such a link reads "nav" whatever its kind.
    const char* kind = IsPaging(link) ? "nav" : link.kind == LinkKind::Program ? "program" : "page";
    result.push_back(link.text.Str() + " " + std::to_string(link.column) + "," +
                     std::to_string(link.row) + " " + kind);
  }
  return result;
}

std::vector<int> PageScreen::Highlighted() const {
  std::vector<int> result;
  for (int n = 1; n <= state.Links.count; ++n) {
    const LinkRecord& link = state.Links[n];
    bool all = true;
    for (std::size_t i = 0; i < link.text.Length(); ++i) {
      // Link positions are relative to the window, which starts at screen column 3 and row 3,
      // hence the 2 added to each.
      const int column = link.column + 2 + static_cast<int>(i);
      all = all && machine.CellAt(column, link.row + 2).attribute == kSelected;
    }
    // An empty text passes the loop without a cell being checked, so it is excluded here.
    if (all && !link.text.Empty()) result.push_back(n);
  }
  return result;
}

std::int32_t PageScreen::OffsetAfter(std::string_view text) const {
  const std::size_t at = document.find(text);
  if (at == std::string::npos) throw std::logic_error("text not in the document");
  // Counts bytes from 0: for a document starting "@Home" CR LF, that text with its CR LF gives 7.
  return static_cast<std::int32_t>(at + text.size());
}

std::string Repeat(std::string_view text, int n) {
  std::string result;
  for (int i = 0; i < n; ++i) result += text;
  return result;
}

std::vector<std::string> RowsWith(int count,
                                  const std::vector<std::pair<int, std::string>>& filled) {
  std::vector<std::string> rows(static_cast<std::size_t>(count));
  // Rows must lie between 1 and count, as the index is not checked; a repeated row keeps its last
  // text.
  for (const auto& [row, text] : filled) rows[static_cast<std::size_t>(row - 1)] = text;
  return rows;
}

std::string Placed(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row;
  for (const auto& [column, text] : pieces) {
    const auto at = static_cast<std::size_t>(column - 1);
    // Growing first keeps replace within the string: "ab" at 1 and "c" at 5 give "ab  c". Pieces
    // may come in any order, and a later one overwrites where they overlap.
    if (row.size() < at + text.size()) row.resize(at + text.size(), ' ');
    row.replace(at, text.size(), text);
  }
  return row;
}

std::string Letters(char letter, std::string_view text) {
  std::string result(text);
  // Blanks stay blank, which fits Paint on the page background only; Paint writes a selected blank
  // as 's'.
  for (char& c : result) c = c == ' ' ? ' ' : letter;
  return result;
}

std::vector<std::string> NumberedLines(int n, std::string_view prefix) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(std::string(prefix) + std::to_string(i));
  return lines;
}

}  // namespace tessary::viewer::testing
