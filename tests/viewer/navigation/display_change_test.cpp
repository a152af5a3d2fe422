/*
 * Checks how the viewer rebuilds its screen once the video machine reports another display. The
 * tests load numbered lines into a `PageScreen`, replace the machine's video answers and call
 * `FollowDisplayChange` on the viewer state, then compare the row count, the key row, the mouse
 * range and the screen history. `ScreenStartsBefore` is also checked on its own, from `ScreenRows`
 * and two text offsets. The answers must be replaced before the call, because the expected height
 * depends on them.
 */
#include "viewer/navigation/display_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/page_screen_fixture.h"
#include "viewer/render/screen_layout.h"

namespace tessary::viewer {
namespace {

using testing::PageScreen;

// The screen starts of a history, bottom first.
std::vector<std::int32_t> Starts(const ScreenHistory& history) {
  return history.offsets;
}

// A page "Home" of 40 numbered lines; `LineStart(n)` is where line n begins.
class FortyLines : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> lines = testing::NumberedLines(40);
    lines.insert(lines.begin(), "@Home");
    screen.Load(lines);
    screen.Show();
    pageStart = screen.state.CurrentPage.textOffset;
  }
  // The page's first screen begins where its record says.
  std::int32_t LineStart(int n) const {
    return n == 1 ? pageStart : screen.OffsetAfter("line " + std::to_string(n - 1) + "\r\n");
  }
  PageScreen screen;
  std::int32_t pageStart = 0;
};

TEST_F(FortyLines, EarlierScreensAreCountedInTheLayoutOfTheScreenRows) {
  struct Case {
    int rows;
    int shownLine;
    std::vector<int> startLines;
  };
  const Case cases[] = {
      {25, 1, {}},
      {25, 19, {1}},
      {25, 37, {1, 19}},
      {24, 18, {1}},
      {24, 35, {1, 18}},
      // A screen that began earlier and reaches past the one shown is the last.
      {24, 19, {1, 18}},
      {24, 2, {1}},
      {50, 19, {1}},
  };
  for (const Case& c : cases) {
    screen.state.ScreenRows = static_cast<std::uint8_t>(c.rows);
    std::vector<std::int32_t> expected;
    for (const int line : c.startLines) expected.push_back(LineStart(line));
    EXPECT_EQ(Starts(ScreenStartsBefore(screen.state, LineStart(1), LineStart(c.shownLine))),
              expected)
        << c.rows << " rows, line " << c.shownLine;
  }
}

TEST_F(FortyLines, ADisplayOf24RowsTakesItsLayoutTheMouseAndTheHistory) {
  screen.Follow({screen::keys::Enter});  // Next: line 19 first
  ASSERT_EQ(screen.state.CurrentPage.textOffset, LineStart(19));
  platform::VideoBiosAnswers answers = screen.machine.Video().Answers();
  answers.textModeRows = 24;
  screen.machine.Video().ReplaceAnswers(answers);

  FollowDisplayChange(screen.state, screen.state.CurrentPage, 3);
  EXPECT_EQ(screen.state.ScreenRows, 24);
  EXPECT_EQ(screen.state.BottomLinkRow, LayoutForRows(24).bottomLinkRow);
  EXPECT_EQ(screen.machine.Video().Rows(), 24);
  EXPECT_EQ(screen.machine.RowText(24).substr(0, 20), "<ENTER> choose page ");
  EXPECT_EQ(screen.state.CurrentPage.textOffset, LineStart(19));
  EXPECT_EQ(Starts(screen.state.History), (std::vector<std::int32_t>{LineStart(1), LineStart(18)}));
  // The pointer stays within the new text window (rows 1 to 21, 8 units a row).
  screen.machine.Mouse().MoveTo(0, 1000);
  // Row numbers start at 1 and mouse units at 0, so the last window row gives (21 - 1) * 8 = 160,
  // where a move to 1000 is held.
  EXPECT_EQ(screen.machine.Mouse().Y(), (LayoutForRows(24).windowBottom - 1) * 8);
}

// The height a start on each display chooses.
struct DisplayCase {
  const char* name;
  std::uint8_t activeDisplay;
  int rowsWith8x8Font;
  int textModeRows;
  std::uint16_t startupMode;
  bool tallRequested;  // the command line's 43 switch
  int expectedRows;
};

class DisplayChoice : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayChoice, IsTheOneAStartThereMakes) {
  const DisplayCase& c = GetParam();
  PageScreen screen;
  // Sixty lines overflow even the 43 text lines of a 50-row screen.
  std::vector<std::string> lines = testing::NumberedLines(60);
  lines.insert(lines.begin(), "@Home");
  screen.Load(lines);
  screen.Show();
  screen.state.tallScreenRequested = c.tallRequested;
  platform::VideoBiosAnswers answers = screen.machine.Video().Answers();
  answers.activeDisplay = c.activeDisplay;
  answers.rowsWith8x8Font = c.rowsWith8x8Font;
  answers.textModeRows = c.textModeRows;
  screen.machine.Video().ReplaceAnswers(answers);
  FollowDisplayChange(screen.state, screen.state.CurrentPage, c.startupMode);
  EXPECT_EQ(screen.state.ScreenRows, c.expectedRows);
  EXPECT_EQ(screen.machine.Video().Rows(), c.expectedRows);
  EXPECT_EQ(screen.machine.RowText(c.expectedRows).substr(0, 7), "<ENTER>");
}

// Neighbouring cases differ in few fields: the 43 switch turns 25 rows into `rowsWith8x8Font`, 43
// or 50, and start mode 0x103 gives 50 without the switch.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayChoice,
    ::testing::Values(DisplayCase{"Vga25", 0x08, 50, 25, 0x003, false, 25},
                      DisplayCase{"Vga24", 0x08, 50, 24, 0x003, false, 24},
                      DisplayCase{"VgaStartedWith50", 0x08, 50, 25, 0x103, false, 50},
                      DisplayCase{"Ega43Rows", 0x04, 43, 25, 0x003, false, 25},
                      DisplayCase{"Ega43RowsAsked", 0x04, 43, 25, 0x003, true, 43},
                      DisplayCase{"VgaAsked", 0x08, 50, 25, 0x003, true, 50}),
    [](const ::testing::TestParamInfo<DisplayCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace tessary::viewer
