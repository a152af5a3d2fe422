#include "viewer/render/page_render.h"

#include <array>
#include <optional>
#include <utility>

#include "document/document_format.h"
#include "viewer/render/document_text.h"
#include "viewer/render/link_cells.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"

namespace tessary::viewer {

namespace {

constexpr int kNextColumn = 35;
constexpr int kPreviousColumn = 10;
constexpr int kHomeLinkEnd = 70;  // the home link ends in the column before
// A page name or link text as it shows.
std::string_view ShownPageName(const ViewerState& state, const PageName& name) {
  return ShownName(state.documentEncoding, name.View(), PageName::kCapacity);
}

// How many times the window had scrolled when each link of the table was written.
using ScrollMarks = std::array<std::uint32_t, kMaxLinks>;

// Writes one page line: plain text in the normal colour, links through AddLink.
// Plain text stops at the window's right edge (the screen reader's cut leaves at
// most a plain ">" beyond it), so that no line runs on into the row below.
void DrawTextLine(ViewerState& state, std::string_view line, ScrollMarks& marks) {
  screen::TextConsole& console = state.console;
  const text::TextEncoding encoding = state.documentEncoding;
  const std::size_t width = LayoutForRows(state.ScreenRows).windowWidth;
  std::size_t used = 0;
  for (const document::LineSegment& segment : document::SplitLine(line)) {
    if (segment.kind == document::SegmentKind::PlainText) {
      const std::size_t left = width > used ? width - used : 0;
      const std::string_view text =
          segment.text.substr(0, BytesWithinCells(encoding, segment.text, left));
      console.CurrentAttribute = state.Colours.normal;
      WriteDocumentText(console, encoding, text);
      used += CellCount(encoding, text);
    } else {
      const std::uint32_t scrolls = console.ScrollCount();
      const int before = state.Links.count;
      AddLink(
          state, segment.text,
          segment.kind == document::SegmentKind::ProgramLink ? LinkKind::Program : LinkKind::Page);
      if (state.Links.count > before) marks[static_cast<std::size_t>(before)] = scrolls;
      used += CellCount(encoding,
                        ShownName(encoding, PageName(segment.text).View(), PageName::kCapacity));
    }
  }
}

// Moves each link up by the rows the window scrolled after it was written; a link
// that scrolled out of the window is no longer on the screen and leaves the table.
void FollowScrolledLinks(LinkTable& links, const ScrollMarks& scrolls, std::uint32_t scrollsNow) {
  int kept = 0;
  for (int n = 1; n <= links.count; ++n) {
    const std::uint32_t moved = scrollsNow - scrolls[static_cast<std::size_t>(n - 1)];
    if (moved >= links[n].row) continue;
    LinkRecord record = links[n];
    record.row = static_cast<std::uint8_t>(record.row - moved);
    links[++kept] = record;
  }
  links.count = static_cast<std::int16_t>(kept);
}

// Whether the cells of a link still show its text in the link colour.
bool ShowsItself(ViewerState& state, const LinkRecord& link) {
  const screen::TextConsole& console = state.console;
  const platform::VideoState& video = state.machine.Video();
  const LinkCells cells = CellsOfLink(console, state.documentEncoding, link);
  for (std::size_t i = 0; i < cells.count; ++i) {
    const LinkCell& at = cells.cells[i];
    if (at.row > console.WindowBottom()) break;  // nothing is drawn below the window
    const platform::Cell shown = video.ReadCell(at.column - 1, at.row - 1);
    if (shown.character != at.shown.character || shown.extra != at.shown.extra ||
        shown.attribute != state.Colours.link) {
      return false;
    }
  }
  return true;
}

// Page text can move the cursor back over a link and write over it. Drawing the
// links again, in table order from the first one covered, shows every link as what
// Enter or a click acts on. The cursor is left where the text ended.
void DrawLinksAgain(ViewerState& state) {
  LinkTable& links = state.Links;
  int firstCovered = 0;
  for (int n = links.count; n >= 1; --n) {
    links[n].overdrawn = !ShowsItself(state, links[n]);
    if (links[n].overdrawn) firstCovered = n;
  }
  if (firstCovered == 0) return;
  screen::TextConsole& console = state.console;
  const int column = console.CursorColumn();
  const int row = console.CursorRow();
  for (int n = firstCovered; n <= links.count; ++n) DrawLink(state, n, false);
  console.MoveCursor(column, row);
}

}  // namespace

void RenderScreenText(ViewerState& state, std::int32_t startOffset, std::int32_t& bytesShown,
                      std::uint8_t& linesShown, bool* pageGoesOn) {
  screen::TextConsole& console = state.console;
  console.CurrentAttribute = state.Colours.normal;
  state.Links.count = 0;
  state.Links.draws = 0;

  // Every line keeps to its row, so the window does not scroll; should it ever
  // (a window too small for its screen), the links drawn before a scroll are one
  // row higher than where they were written, and the table follows them.
  ScrollMarks scrollsWhenAdded{};

  ScreenReader reader(state.DocumentFile, LayoutForRows(state.ScreenRows), startOffset,
                      state.documentEncoding);
  while (const std::optional<ScreenLine> line = reader.NextLine()) {
    const int row = console.CursorRow();
    DrawTextLine(state, line->text, scrollsWhenAdded);
    // A line that fills its row has already taken the cursor to the next one; its
    // line end adds no row.
    if (row < console.WindowBottom() - console.WindowTop() + 1) {
      console.MoveCursor(1, row + 1);
    } else {
      console.WriteLine();
    }
  }
  bytesShown = reader.BytesShown();
  linesShown = reader.LinesShown();
  if (pageGoesOn != nullptr) *pageGoesOn = reader.PageGoesOn();
  state.shownTextEnd = OffsetPlus(startOffset, bytesShown);
  FollowScrolledLinks(state.Links, scrollsWhenAdded, console.ScrollCount());
  DrawLinksAgain(state);
}

void ShowPage(ViewerState& state, const document::PageRecord& page) {
  screen::TextConsole& console = state.console;
  LinkTable& links = state.Links;
  console.SetBackground(static_cast<std::uint8_t>(state.Colours.normal >> 4));
  console.ClearWindow();
  console.SetForeground(15);
  WriteDocumentText(console, state.documentEncoding, ShownPageName(state, state.CurrentPageName));
  console.WriteLine();

  std::int32_t bytesShown = 0;
  std::uint8_t linesShown = 0;
  bool pageGoesOn = false;
  RenderScreenText(state, page.textOffset, bytesShown, linesShown, &pageGoesOn);

  const bool hasNext = pageGoesOn;
  const bool hasPrevious = !state.History.Empty();
  const bool hasHome = state.CurrentPageName != state.HomePageName;
  // A screen of more than 40 links: the generated ones keep their places, so the
  // rest of the page and the home page stay reachable; the text links that lose
  // their slots stay drawn in the link colour.
  const int generated = int{hasNext} + int{hasPrevious} + int{hasHome};
  if (links.count > kMaxLinks - generated) {
    links.count = static_cast<std::int16_t>(kMaxLinks - generated);
  }

  if (hasNext) {
    console.MoveCursor(kNextColumn, state.BottomLinkRow);
    AddLink(state, kNextText, LinkKind::NextScreen, OffsetPlus(page.textOffset, bytesShown));
  }
  if (hasPrevious) {
    console.MoveCursor(kPreviousColumn, state.BottomLinkRow);
    AddLink(state, kPreviousText, LinkKind::PreviousScreen, state.History.Top());
    // "Previous" stands left of "Next" on the screen, so it comes first in the table.
    const int last = links.count;
    if (last >= 2 && links[last - 1].kind == LinkKind::NextScreen) {
      std::swap(links[last - 1], links[last]);
    }
  }
  if (hasHome) {
    const int column =
        kHomeLinkEnd - static_cast<int>(CellCount(state.documentEncoding,
                                                  ShownPageName(state, state.HomePageName)));
    console.MoveCursor(column, state.BottomLinkRow);
    AddLink(state, state.HomePageName.View(), LinkKind::Page);
  }
}

void AddLink(ViewerState& state, std::string_view text, LinkKind kind, std::int32_t targetOffset) {
  screen::TextConsole& console = state.console;
  LinkTable& links = state.Links;
  const PageName shown(text);
  if (links.count < kMaxLinks) {
    ++links.count;
    LinkRecord& record = links[links.count];
    record.text = shown;
    record.column = static_cast<std::uint8_t>(console.CursorColumn());
    record.row = static_cast<std::uint8_t>(console.CursorRow());
    record.kind = kind;
    record.targetOffset = targetOffset;
    record.overdrawn = false;
    record.drawnAt = ++links.draws;
    record.cells =
        static_cast<std::uint8_t>(CellsOfLink(console, state.documentEncoding, record).count);
  }
  console.CurrentAttribute = state.Colours.link;
  WriteDocumentText(console, state.documentEncoding, ShownPageName(state, shown));
}

ScreenCell LinkCharacterCell(const screen::TextConsole& console, const LinkRecord& link,
                             std::size_t i) {
  const int width = console.WindowRight() - console.WindowLeft() + 1;
  const int cell = link.column - 1 + static_cast<int>(i);
  return ScreenCell{console.WindowLeft() + cell % width,
                    console.WindowTop() + link.row - 1 + cell / width};
}

bool LinkCovers(const screen::TextConsole& console, const LinkRecord& link, int column, int row) {
  for (std::size_t i = 0; i < link.cells; ++i) {
    const ScreenCell at = LinkCharacterCell(console, link, i);
    if (at.column == column && at.row == row) return true;
  }
  return false;
}

void DrawLink(ViewerState& state, int number, bool selected) {
  if (number < 1 || number > state.Links.count) return;
  screen::TextConsole& console = state.console;
  LinkRecord& record = state.Links[number];
  record.drawnAt = ++state.Links.draws;
  console.MoveCursor(record.column, record.row);
  console.CurrentAttribute = selected ? state.Colours.selected : state.Colours.link;
  WriteDocumentText(console, state.documentEncoding, ShownPageName(state, record.text));
}

}  // namespace tessary::viewer
