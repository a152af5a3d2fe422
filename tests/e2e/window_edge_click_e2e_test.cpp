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

// "Edge" ends in the window's last column on the first text row; "Start" begins
// in its first column two rows below (the full row wraps, then the line ends).
constexpr int kStartRow = kFirstTextRow + 2;
std::string EdgeLinks() {
  return Document({"@Home", std::string(72, '.') + "<Edge>", "<Start> of the row", "@Edge",
                   "at the edge", "@Start", "at the start"});
}

struct EdgeClickCase {
  const char* name;
  int column, row;                     // the screen cell clicked, 1-based
  std::optional<const char*> follows;  // the page the click leads to; none: it stays
};

class WindowEdgeClickE2ETest : public testing::TestWithParam<EdgeClickCase> {};

TEST_P(WindowEdgeClickE2ETest, AClickCountsOnTheWindowsColumnsOnly) {
  const EdgeClickCase c = GetParam();
  TempDirectory directory;
  directory.Write("edge.tsy", EdgeLinks());
  ViewerRun run(directory, {"edge"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));
  PtyTerminal& terminal = run.T();
  ASSERT_EQ(terminal.Text(kWindowRight - 3, kFirstTextRow, 4), "Edge") << terminal.ScreenText();
  ASSERT_EQ(terminal.Text(kWindowLeft, kStartRow, 5), "Start") << terminal.ScreenText();

  // Move, press and release in one write, taken in at once.
  const std::string cell = std::to_string(c.column) + ";" + std::to_string(c.row);
  terminal.Type("\x1b[<35;" + cell + "M\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");
  if (c.follows) {
    ASSERT_TRUE(run.WaitForHeading(*c.follows)) << terminal.ScreenText();
  } else {
    // The pointer shows where its limits keep it, on the link's last cell, and the
    // page stays: had the click been taken, the pointer would be at the top left.
    const int pointerColumn = std::min(c.column, kPointerRight);
    ASSERT_TRUE(terminal.WaitUntil([&] {
      return ShowsAt(terminal, pointerColumn, c.row, "█", kPointer);
    })) << terminal.ScreenText();
    EXPECT_TRUE(ShowsHeading(terminal, "Home")) << terminal.ScreenText();
  }
  run.Quit();
}

INSTANTIATE_TEST_SUITE_P(
    Cells, WindowEdgeClickE2ETest,
    testing::Values(EdgeClickCase{"LastWindowColumn", kWindowRight, kFirstTextRow, "Edge"},
                    EdgeClickCase{"RightFrame", kWindowRight + 1, kFirstTextRow, std::nullopt},
                    EdgeClickCase{"RightEdgeOfTheScreen", 80, kFirstTextRow, std::nullopt},
                    EdgeClickCase{"FirstWindowColumn", kWindowLeft, kStartRow, "Start"},
                    EdgeClickCase{"LeftFrame", kWindowLeft - 1, kStartRow, std::nullopt}),
    [](const testing::TestParamInfo<EdgeClickCase>& c) { return c.param.name; });

}  // namespace
}  // namespace tessary::e2e
