// The viewer binary in a real terminal: a click outside the text window (on the
// frame, the rows below the window, the key summary, the margin round a centred
// screen) acts on nothing, although the pointer, kept to its limits, lands on the
// row of the generated links.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// A home page of 30 lines: its first screen shows lines 1 to 18 and "Next" at
// columns 37 to 40 of the bottom link row.
std::string LongHomePage() {
  std::string text = Document({"@Home"}, EndMark::Absent);
  for (int line = 1; line <= 30; ++line) text += "Line " + std::to_string(line) + "\r\n";
  return text + Document({"@Other", "x"}, EndMark::Absent);
}

constexpr int kNextColumn = 37;

struct OutsideClickCase {
  const char* name;
  int terminalColumns;
  int terminalRows;
  int column, row;  // the screen cell clicked, 1-based; beyond the screen in the margin
  bool follows;     // the click is on "Next"
};

void PrintTo(const OutsideClickCase& c, std::ostream* out) {
  *out << c.name;
}

class ViewerClickOutsideE2ETest : public testing::TestWithParam<OutsideClickCase> {};

TEST_P(ViewerClickOutsideE2ETest, AClickOutsideTheTextWindowFollowsNothing) {
  const OutsideClickCase c = GetParam();
  TempDirectory directory;
  directory.Write("long.tsy", LongHomePage());
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));
  PtyTerminal& terminal = run.T();
  int left = 0, top = 0;  // where the screen starts in the terminal, less one
  if (c.terminalColumns != 80 || c.terminalRows != 25) {
    terminal.Resize(c.terminalColumns, c.terminalRows);
    left = (c.terminalColumns - 80) / 2;
    top = (c.terminalRows - 25) / 2;
    ASSERT_TRUE(terminal.WaitUntil([&] {
      return terminal.Text(left + kWindowLeft, top + kHeadingRow, 4) == "Home";
    })) << terminal.ScreenText();
  }
  // Move, press and release in one write, taken in at once.
  const std::string cell = std::to_string(left + c.column) + ";" + std::to_string(top + c.row);
  terminal.Type("\x1b[<35;" + cell + "M\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");

  if (c.follows) {
    ASSERT_TRUE(terminal.WaitUntil([&] {
      return terminal.Text(left + kWindowLeft, top + kFirstTextRow, 7) == "Line 19";
    })) << terminal.ScreenText();
  } else {
    // The pointer shows where its limits keep it, on "Next", and the screen stays:
    // had the click been taken, the pointer would be back at the top left.
    const int pointerRow = std::min(c.row, kBottomLinkRow);
    ASSERT_TRUE(terminal.WaitUntil([&] {
      return ShowsAt(terminal, left + c.column, top + pointerRow, "█", kPointer);
    })) << terminal.ScreenText();
    EXPECT_EQ(terminal.Text(left + kWindowLeft, top + kFirstTextRow, 7), "Line 1 ")
        << terminal.ScreenText();
  }
  if (left != 0 || top != 0) {
    terminal.Resize(80, 25);
    ASSERT_TRUE(terminal.WaitUntil([&] { return ShowsHeading(terminal, "Home"); }))
        << terminal.ScreenText();
  }
  run.Quit();
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ViewerClickOutsideE2ETest,
    testing::Values(OutsideClickCase{"OnNext", 80, 25, kNextColumn + 1, kBottomLinkRow, true},
                    OutsideClickCase{"KeySummaryRow", 80, 25, kNextColumn + 1, 25, false},
                    OutsideClickCase{"BottomFrame", 80, 25, kNextColumn + 1, 24, false},
                    OutsideClickCase{"RowBelowTheWindow", 80, 25, kNextColumn + 1, 23, false},
                    OutsideClickCase{"OnNextCentred", 100, 31, kNextColumn, kBottomLinkRow, true},
                    OutsideClickCase{"MarginBelowTheCentredScreen", 100, 31, kNextColumn, 27,
                                     false}),
    [](const testing::TestParamInfo<OutsideClickCase>& c) { return c.param.name; });

TEST(ViewerClickOutsideE2ETest, AClickOnTheFrameDoesNotEndTheHelpScreen) {
  TempDirectory directory;
  directory.Write("long.tsy", LongHomePage());
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));
  PtyTerminal& terminal = run.T();
  terminal.Type(keys::kF1);
  ASSERT_TRUE(terminal.WaitForText("Press any key or click the mouse")) << terminal.ScreenText();
  // The top edge of the frame, then its left edge.
  terminal.Type("\x1b[<35;40;1M\x1b[<0;40;1M\x1b[<0;40;1m");
  ASSERT_TRUE(terminal.WaitUntil([&] { return ShowsAt(terminal, 40, 1, "█", kPointer); }))
      << terminal.ScreenText();
  terminal.Type("\x1b[<35;1;12M\x1b[<0;1;12M\x1b[<0;1;12m");
  ASSERT_TRUE(terminal.WaitUntil([&] {
    return ShowsAt(terminal, 1, 12, "█", kPointer) && !ShowsAt(terminal, 40, 1, "█", kPointer);
  })) << terminal.ScreenText();
  EXPECT_TRUE(terminal.Contains("Press any key or click the mouse")) << terminal.ScreenText();

  // A click inside the window does end it.
  terminal.Type("\x1b[<35;40;12M\x1b[<0;40;12M\x1b[<0;40;12m");
  ASSERT_TRUE(run.WaitForHeading("Home"));
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
