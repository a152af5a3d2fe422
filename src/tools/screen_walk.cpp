/*
 * Pages through one page of a document by its Next links and records each screen on the way.
 * WalkScreens measures and draws the screen at the page record's text offset, copies its links
 * and, if asked, its cells, then follows Next so that the next turn starts further on. It changes
 * the state it is given: heading, history, links and drawn screen are not restored.
 */
#include "tools/screen_walk.h"

#include "viewer/navigation/link_selection.h"
#include "viewer/render/page_render.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"

namespace tessary::tools {

namespace {

// Every "Next" leads past at least one line, so a walk ends at the page's end; the
// limit only bounds a walk that a fault would keep going.
constexpr int kMostScreens = 1 << 22;

// Reads what is on the screen now, so it has to run after ShowPage and before the next link is
// followed.
std::vector<std::vector<platform::Cell>> WindowCells(viewer::ViewerState& state) {
  const screen::TextConsole& console = state.console;
  const platform::VideoState& video = state.machine.Video();
  std::vector<std::vector<platform::Cell>> rows;
  for (int row = 1; row <= state.BottomLinkRow; ++row) {
    std::vector<platform::Cell> cells;
    for (int column = console.WindowLeft(); column <= console.WindowRight(); ++column) {
      // Window coordinates and rows count from 1, ReadCell's from 0: with the window's top at 3,
      // row 1 is read from screen row 3 + 1 - 2 = 2.
      cells.push_back(video.ReadCell(column - 1, console.WindowTop() + row - 2));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace

// Links are numbered from 1, which leaves 0 free to mean none.
int NextLinkNumber(const viewer::LinkTable& links) {
  for (int n = 1; n <= links.count; ++n) {
    if (links[n].kind == viewer::LinkKind::NextScreen) return n;
  }
  return 0;
}

std::vector<ScreenCapture> WalkScreens(viewer::ViewerState& state, document::PageRecord page,
                                       PageName heading, ScreenCells cells) {
  state.CurrentPageName = heading;
  state.History.Clear();
  std::vector<ScreenCapture> screens;
  while (static_cast<int>(screens.size()) < kMostScreens) {
    ScreenCapture screen;
    screen.startOffset = page.textOffset;
    // Measured before FollowLink below, while the offset is still this screen's.
    const viewer::ScreenExtent extent =
        viewer::MeasureScreen(state.DocumentFile, viewer::LayoutForRows(state.ScreenRows),
                              page.textOffset, state.documentEncoding);
    screen.bytesShown = extent.bytesShown;
    screen.linesShown = extent.linesShown;
    viewer::ShowPage(state, page);
    if (cells == ScreenCells::Kept) screen.rows = WindowCells(state);
    screen.links = state.Links;
    screens.push_back(std::move(screen));

    const int next = NextLinkNumber(state.Links);
    if (next == 0) break;
    viewer::LinkSelection loop{page};
    loop.selection = static_cast<std::int16_t>(next);
    viewer::FollowLink(state, loop);
  }
  return screens;
}

}  // namespace tessary::tools
