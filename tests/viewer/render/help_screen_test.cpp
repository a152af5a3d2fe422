#include "viewer/render/help_screen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "screen/keyboard_reader.h"
#include "viewer/help_rows.h"
#include "viewer/render/page_render.h"

namespace tessary::viewer {
namespace {

using platform::Cell;
using platform::EmulatedMachine;
using platform::ProgramExit;

// What the window held while the help screen waited.
struct Seen {
  std::vector<std::string> rows;        // window text, trailing blanks dropped
  std::vector<std::string> paint;       // per cell: n normal, l link, s selected, ? other
  std::vector<Cell> outside;            // every cell around the window
  int cursorColumn = 0, cursorRow = 0;  // window-relative
};

// A viewer state on the emulated machine as the selection loop has it: the text
// window of columns 3 to 78 and rows 3 to ScreenRows - 3, a document loaded and a
// screen of its home page drawn.
class HelpScreen {
 public:
  explicit HelpScreen(int rows = 25, bool mouseDriver = true)
      : rows_(rows), machine(Setup(rows, mouseDriver)) {
    state.ScreenRows = static_cast<std::uint8_t>(rows);
    state.BottomLinkRow = static_cast<std::uint8_t>(rows - 5);
    // Something other than blanks around the window, to show that it stays.
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < 80; ++column)
        machine.Video().WriteCell(column, row, {0xDB, 0x33});
    }
    state.console.SetWindow(3, 3, 78, rows - 3);
    state.console.CurrentAttribute = state.Colours.normal;
    state.mouse.MouseStart(1, 1, 78, static_cast<std::uint16_t>(rows - 3), 0, 0, 0x03DB);
    machine.OnWait([this](EmulatedMachine&) { seen.push_back(Look()); });

    std::string text = "@Home\r\n";
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + " <Other>\r\n";
    text += "@Other\r\nthe other page\r\n\x1A";
    machine.WriteFile("doc.tsy", text);
    if (!state.DocumentFile.Open(state.machine, machine.PathOf("doc.tsy"), 1)) {
      ADD_FAILURE() << "document not loaded";
    }
    state.HomePageName = PageName(std::string_view("Home"));
    state.CurrentPageName = PageName(std::string_view("Home"));
    page.name = PageName(std::string_view("Home"));
    page.lineCount = 40;
    page.textOffset = 7;  // just after "@Home" and its line end
  }

  // What the help screen answered: the viewer is to end at once.
  bool quit = false;

  // Shows the help screen; false when it was still waiting as the input ran out.
  bool Help() {
    try {
      quit = ShowHelp(state, page);
      return true;
    } catch (const ProgramExit& exit) {
      EXPECT_TRUE(exit.inputExhausted);
      return false;
    }
  }

  // The next key the selection loop would read, or -1 when none comes.
  int NextKey() {
    try {
      return static_cast<std::uint8_t>(screen::ReadKeyCode(machine));
    } catch (const ProgramExit&) {
      return -1;
    }
  }

  std::vector<Cell> WindowCells() const {
    std::vector<Cell> cells;
    for (int row = 3; row <= rows_ - 3; ++row) {
      for (int column = 3; column <= 78; ++column) cells.push_back(machine.CellAt(column, row));
    }
    return cells;
  }

  Seen Look() const {
    Seen s;
    for (int row = 3; row <= rows_ - 3; ++row) {
      std::string text = machine.RowBytes(row, 3, 76);
      text.erase(text.find_last_not_of(' ') + 1);
      s.rows.push_back(text);
      std::string letters;
      for (int column = 3; column <= 78; ++column) {
        const std::uint8_t a = machine.CellAt(column, row).attribute;
        letters += a == state.Colours.normal     ? 'n'
                   : a == state.Colours.link     ? 'l'
                   : a == state.Colours.selected ? 's'
                                                 : '?';
      }
      s.paint.push_back(letters);
    }
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool inWindow = row >= 3 && row <= rows_ - 3 && column >= 3 && column <= 78;
        if (!inWindow) s.outside.push_back(machine.CellAt(column, row));
      }
    }
    s.cursorColumn = state.console.CursorColumn();
    s.cursorRow = state.console.CursorRow();
    return s;
  }

  int rows_;
  EmulatedMachine machine;
  ViewerState state{machine};
  document::PageRecord page;
  std::vector<Seen> seen;  // one per wait for input

 private:
  static platform::EmulatedSetup Setup(int rows, bool mouseDriver) {
    platform::EmulatedSetup setup;
    setup.mouseDriver = mouseDriver;
    setup.startupFont8x8 = rows > 25;
    return setup;
  }
};

// One row of the paint: normal throughout but for the pieces in other colours.
std::string Paint(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string letters(76, 'n');
  for (const auto& [column, piece] : pieces) letters.replace(column - 1, piece.size(), piece);
  return letters;
}

struct ColourCase {
  const char* what;
  int rows;
  ColourScheme colours;
};

TEST(HelpScreen, ShowsTheHelpTextInTheWindowInTheSchemesColours) {
  const ColourCase cases[] = {
      {"25 rows, colour", 25, {0x1B, 0x6E, 0x1E, 0x03}},
      {"25 rows, monochrome", 25, {0x07, 0x70, 0x0F, 0x07}},
      {"50 rows", 50, {0x1B, 0x6E, 0x1E, 0x03}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.what);
    HelpScreen help(c.rows);
    help.state.Colours = c.colours;
    const Seen before = help.Look();
    help.machine.Type('x');
    ASSERT_TRUE(help.Help());
    const Seen& s = help.seen.front();

    std::vector<std::string> rows = kHelpRows;
    rows.resize(static_cast<std::size_t>(c.rows - 5));  // rows below 20 stay blank
    EXPECT_EQ(s.rows, rows);

    std::vector<std::string> paint(rows.size(), std::string(76, 'n'));
    paint[1] = Paint({{10, std::string(13, 'l')}, {40, std::string(kMakerNotice.size(), 'l')}});
    paint[3] = Paint({{66, "llllll"}});
    paint[4] = Paint({{59, "sssss"}});
    EXPECT_EQ(s.paint, paint);

    // The prompt has no line end: the cursor stands just after its trailing blank.
    EXPECT_EQ(s.cursorColumn, 53);
    EXPECT_EQ(s.cursorRow, 20);
    // The frame and everything else around the window stay.
    EXPECT_EQ(s.outside, before.outside);
  }
}

TEST(HelpScreen, AnyKeyOnlyResumesAndIsUsedUp) {
  for (const std::uint8_t key :
       std::initializer_list<std::uint8_t>{0x1B, 0x00, 'x', 0x0D}) {  // Esc, F1, a letter, Enter
    SCOPED_TRACE(static_cast<int>(key));
    HelpScreen help;
    if (key == 0) {
      help.machine.PressExtended(0x3B);
    } else {
      help.machine.Type(key);
    }
    ASSERT_TRUE(help.Help());
    EXPECT_EQ(help.seen.front().rows, kHelpRows);
    EXPECT_TRUE(help.machine.Keyboard().Empty());
    EXPECT_EQ(help.NextKey(), -1);
    // The page is back.
    EXPECT_EQ(help.machine.RowBytes(4, 3, 6), "line 1");
    EXPECT_FALSE(help.quit);
  }
}

TEST(HelpScreen, QuitKeysEndTheViewerWithoutDrawingThePageAgain) {
  for (const std::uint8_t key : {std::uint8_t{'q'}, std::uint8_t{'Q'}}) {
    SCOPED_TRACE(static_cast<char>(key));
    HelpScreen help;
    help.machine.Type(key);
    ASSERT_TRUE(help.Help());
    EXPECT_TRUE(help.quit);
    EXPECT_TRUE(help.machine.Keyboard().Empty());
    // The help text stays: nothing is drawn on the way out.
    EXPECT_EQ(help.Look().rows, kHelpRows);
  }
}

TEST(HelpScreen, OfTwoKeysTypedTogetherTheSecondIsLeft) {
  HelpScreen help;
  help.machine.Keyboard().Push({'a', 0x1E, false});
  help.machine.Keyboard().Push({'b', 0x30, false});
  ASSERT_TRUE(help.Help());
  EXPECT_EQ(help.NextKey(), 'b');
  EXPECT_EQ(help.NextKey(), -1);
}

using platform::ScriptedEvent;
using platform::ScriptedMouseButton;

struct WaitCase {
  const char* what;
  bool driver;
  std::vector<ScriptedEvent> events;  // the key 'z' follows
  bool zLeft;                         // the wait ended before 'z'
  int rightPresses;                   // counted for the selection loop afterwards
};

TEST(HelpScreen, ALeftOrMiddleClickResumesARightClickDoesNot) {
  const ScriptedEvent leftDown = ScriptedMouseButton{0, true},
                      leftUp = ScriptedMouseButton{0, false};
  const ScriptedEvent rightDown = ScriptedMouseButton{1, true},
                      rightUp = ScriptedMouseButton{1, false};
  const ScriptedEvent middleDown = ScriptedMouseButton{2, true},
                      middleUp = ScriptedMouseButton{2, false};
  const WaitCase cases[] = {
      {"left click", true, {leftDown, leftUp}, true, 0},
      {"middle click", true, {middleDown, middleUp}, true, 0},
      {"a key right after the press is not swallowed", true, {leftDown}, true, 0},
      {"right click", true, {rightDown, rightUp}, false, 1},
      {"right click, then left", true, {rightDown, rightUp, leftDown, leftUp}, true, 1},
      {"no driver", false, {leftDown, leftUp, middleDown, middleUp, rightDown, rightUp}, false, 0},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    HelpScreen help(25, c.driver);
    for (const ScriptedEvent& event : c.events) help.machine.Queue(event);
    help.machine.Type('z');
    ASSERT_TRUE(help.Help());
    // Until the wait ended the help screen stood.
    for (const Seen& s : help.seen) EXPECT_EQ(s.rows, kHelpRows);
    EXPECT_EQ(help.machine.RowBytes(4, 3, 6), "line 1");
    // A click that resumed is used up: the selection loop does not see it too.
    EXPECT_EQ(help.state.mouse.MousePresses(0), 0);
    EXPECT_EQ(help.state.mouse.MousePresses(2), 0);
    EXPECT_EQ(help.state.mouse.MousePresses(1), c.rightPresses);
    EXPECT_EQ(help.NextKey(), c.zLeft ? 'z' : -1);
  }
}

TEST(HelpScreen, WithoutAKeyOrClickItKeepsWaiting) {
  HelpScreen help;
  help.machine.Click(1, 10, 10);
  help.machine.MoveMouse(20, 12);
  EXPECT_FALSE(help.Help());
  EXPECT_EQ(help.Look().rows, kHelpRows);
}

// After the help screen the same screen of the page comes back, not its first one.
TEST(HelpScreen, ThePageComesBackAtTheScreenShownBefore) {
  HelpScreen help;
  help.page.textOffset = static_cast<std::int32_t>(std::string_view("@Home\r\n").size());
  for (int i = 1; i <= 18; ++i) {
    help.page.textOffset +=
        static_cast<std::int32_t>(("line " + std::to_string(i) + " <Other>\r\n").size());
  }
  help.page.lineCount = 22;
  ShowPage(help.state, help.page);
  ASSERT_EQ(help.machine.RowBytes(4, 3, 7), "line 19");
  const std::vector<Cell> before = help.WindowCells();
  const std::int16_t links = help.state.Links.count;

  help.machine.Type(' ');
  ASSERT_TRUE(help.Help());
  EXPECT_EQ(help.seen.front().rows, kHelpRows);
  EXPECT_EQ(help.WindowCells(), before);
  EXPECT_EQ(help.state.Links.count, links);
}

}  // namespace
}  // namespace tessary::viewer
