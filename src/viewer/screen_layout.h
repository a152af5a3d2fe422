#pragma once

#include <cstddef>

namespace tessary::viewer {

// Where the viewer screen's parts stand for a screen of `screenRows` rows. Every
// place that depends on the height takes it from here, so a new height is one
// change. Rows and columns are 1-based; the text window's rows count from its top.
struct ScreenLayout {
  int screenRows = 25;
  // The key summary, on the screen's last row.
  int keyRow = 25;
  // The frame's bottom edge, with the program title.
  int frameBottomRow = 24;
  // The page area inside the frame, cleared in the normal colour.
  int pageAreaBottom = 23;
  // The text window, in screen cells.
  int windowLeft = 3;
  int windowTop = 3;
  int windowRight = 78;
  int windowBottom = 22;
  // Columns a page line may fill below the first line of a screen.
  std::size_t windowWidth = 76;
  // The window row of the generated links, its last: no page text shares it.
  int bottomLinkRow = 20;
  // Page lines on one screen: the window less the heading and the link row.
  int linesPerScreen = 18;
};

constexpr ScreenLayout LayoutForRows(int screenRows) {
  ScreenLayout layout;
  layout.screenRows = screenRows;
  layout.keyRow = screenRows;
  layout.frameBottomRow = screenRows - 1;
  layout.pageAreaBottom = screenRows - 2;
  layout.windowBottom = screenRows - 3;
  const int windowRows = layout.windowBottom - layout.windowTop + 1;
  layout.bottomLinkRow = windowRows;
  layout.linesPerScreen = windowRows - 2;
  return layout;
}

}  // namespace tessary::viewer
