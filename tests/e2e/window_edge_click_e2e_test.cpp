// The viewer binary in a real terminal: a click counts on every column of the text
// window, its first and last included, and on none of the frame beside it, although
// the pointer, kept to column 78, stands on the window's last column then.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

constexpr int kWindowRight = 78;
constexpr int kPointerRight = 78;  // the pointer's limit

// "Edge" ends in the window's last column but one on the first text row (its line
// of 77 characters, the last its ">", is all that a row keeps), and a click on the
// cell just after a link's last one counts as on the link; "Start" begins in the
// window's first column on the row below.
constexpr int kStartRow = kFirstTextRow + 1;
std::string EdgeLinks() {
  return Document({"@Home", std::string(71, '.') + "<Edge>", "<Start> of the row", "@Edge",
                   "at the edge", "@Start", "at the start"});
}

// A click on a cell: move, press and release in one write, taken in at once.
void ClickAt(PtyTerminal& terminal, int column, int row) {
  const std::string cell = std::to_string(column) + ";" + std::to_string(row);
  terminal.Type("\x1b[<35;" + cell + "M\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");
}

// One run: the clicks beside the window first, which leave the page as it is, then
// those on its first and last columns, each followed back home by Enter on the
// home link, the only link of the page reached.
TEST(WindowEdgeClickE2ETest, AClickCountsOnTheWindowsColumnsOnly) {
  TempDirectory directory;
  directory.Write("edge.tsy", EdgeLinks());
  ViewerRun viewer(directory, {"edge"});
  PtyTerminal& terminal = viewer.T();
  ASSERT_TRUE(viewer.PassIndexScreen() && viewer.WaitForHeading("Home")) << terminal.ScreenText();
  ASSERT_EQ(terminal.Text(kWindowRight - 4, kFirstTextRow, 5) + "|" +
                terminal.Text(kWindowLeft, kStartRow, 5),
            "Edge |Start")
      << terminal.ScreenText();

  const struct {
    const char* what;
    int column, row;
  } beside[] = {{"right frame", kWindowRight + 1, kFirstTextRow},
                {"screen's right edge", 80, kFirstTextRow},
                {"left frame", kWindowLeft - 1, kStartRow}};
  for (const auto& click : beside) {
    ClickAt(terminal, click.column, click.row);
    // The pointer shows where its limits keep it, on the window's last cell for the
    // right side, and the page stays: had the click been taken, the pointer would
    // be at the top left of the page followed.
    const int pointerColumn = std::min(click.column, kPointerRight);
    ASSERT_TRUE(terminal.WaitUntil([&] {
      return ShowsAt(terminal, pointerColumn, click.row, "\u2588", kPointer);
    })) << click.what
        << "\n"
        << terminal.ScreenText();
    EXPECT_TRUE(ShowsHeading(terminal, "Home")) << click.what << "\n" << terminal.ScreenText();
  }

  const struct {
    int column, row;
    const char* heading;
  } on[] = {{kWindowLeft, kStartRow, "Start"}, {kWindowRight, kFirstTextRow, "Edge"}};
  for (const auto& click : on) {
    ClickAt(terminal, click.column, click.row);
    ASSERT_TRUE(viewer.WaitForHeading(click.heading)) << terminal.ScreenText();
    terminal.Type(keys::kEnter);
    ASSERT_TRUE(viewer.WaitForHeading("Home")) << terminal.ScreenText();
  }
  viewer.Quit();
}

}  // namespace
}  // namespace tessary::e2e
