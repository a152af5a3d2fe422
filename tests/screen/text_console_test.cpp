/*
 * Drives a text console on an emulated machine and checks what lands in the machine's cells, in
 * the cursor and in the key queue. Console positions count from 1 inside the current window, while
 * the machine's cells are addressed by screen position, so expected values differ by the window's
 * origin. Window, cursor and attribute persist between calls, which is why tests set them before
 * they write or clear. The end of the program arrives as a thrown ProgramExit, so a test can check
 * its exit code and still look at the screen afterwards.
 */
#include "screen/text_console.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/emulated/emulated_machine.h"

namespace tessary::screen {
namespace {

using platform::EmulatedMachine;
using platform::EmulatedSetup;
using platform::ProgramExit;

class TextConsoleTest : public ::testing::Test {
 protected:
  // Must stay declared before the console: members are initialised in declaration order, and the
  // console is constructed from the machine.
  EmulatedMachine machine;
  TextConsole console{machine};
};

TEST_F(TextConsoleTest, StartsOnTheWholeScreenWithTheAttributeUnderTheCursor) {
  // The fixture's console has already started on a default machine, so a different startup
  // attribute needs a second machine.
  EmulatedSetup setup;
  setup.startupAttribute = 0x9E;  // blink bit set: cleared for the console
  EmulatedMachine other(setup);
  TextConsole fresh(other);
  EXPECT_EQ(fresh.CurrentAttribute, 0x1E);
  EXPECT_EQ(fresh.WindowLeft(), 1);
  EXPECT_EQ(fresh.WindowRight(), 80);
  EXPECT_EQ(fresh.WindowBottom(), 25);
  EXPECT_EQ(fresh.StartupMode(), 0x0003);
}

TEST_F(TextConsoleTest, WritesRelativeToTheWindowAndWrapsAtItsRightEdge) {
  console.SetWindow(3, 3, 8, 5);
  console.CurrentAttribute = 0x1B;
  // The window is six columns wide, so eight characters split into six and two. The cursor ends at
  // window column 3, row 2, which is screen column 5, row 4.
  console.WriteText("abcdefgh");
  EXPECT_EQ(machine.RowBytes(3, 3, 6), "abcdef");
  EXPECT_EQ(machine.RowBytes(4, 3, 2), "gh");
  EXPECT_EQ(machine.CellAt(3, 3).attribute, 0x1B);
  EXPECT_EQ(console.CursorColumn(), 3);
  EXPECT_EQ(console.CursorRow(), 2);
  // Nothing outside the window was touched.
  EXPECT_EQ(machine.CellAt(2, 3).character, ' ');
  EXPECT_EQ(machine.CellAt(9, 3).character, ' ');
}

TEST_F(TextConsoleTest, WritingTheBottomRightCellScrollsTheWindow) {
  console.SetWindow(1, 1, 4, 2);
  console.CurrentAttribute = 0x17;
  // Four characters fill the first row and wrap the cursor to the second, so the last letter of
  // the next write hits the bottom-right cell.
  console.WriteText("top.");
  console.WriteText("last");
  // The whole window moved up one row; the new row is blank in the attribute.
  EXPECT_EQ(machine.RowBytes(1, 1, 4), "last");
  EXPECT_EQ(machine.RowBytes(2, 1, 4), "    ");
  EXPECT_EQ(machine.CellAt(1, 2).attribute, 0x17);
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(TextConsoleTest, ControlBytesActAndOtherBytesShowAsGlyphs) {
  // Backspace moves without erasing: c replaces b, then X replaces a after the carriage return,
  // leaving Xc. The line feed goes down in column 2, and 07h rings without taking a cell.
  console.WriteText("ab\bc\rX\n\x07");
  EXPECT_EQ(machine.RowBytes(1, 1, 3), "Xc ");
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(machine.Bells(), 1);
  // The explicit length keeps the zero byte, which would otherwise end the string after one
  // character.
  console.WriteText(std::string_view("\x1b\x00\x1a", 3));
  // A bare line feed keeps the column.
  EXPECT_EQ(machine.RowBytes(2, 2, 3), std::string("\x1b\x00\x1a", 3));
  // Backspace stops at the window's left edge.
  console.MoveCursor(1, 3);
  console.WriteText("\b\bz");
  EXPECT_EQ(machine.CellAt(1, 3).character, 'z');
}

TEST_F(TextConsoleTest, LineFeedOnTheLastRowScrolls) {
  console.SetWindow(1, 1, 80, 2);
  console.WriteText("one");
  console.WriteLine();
  console.WriteText("two");
  console.WriteLine();
  EXPECT_EQ(machine.RowBytes(1, 1, 3), "two");
  EXPECT_EQ(machine.RowBytes(2, 1, 3), "   ");
}

TEST_F(TextConsoleTest, WritesNumbersInDecimal) {
  console.WriteText(1304L);
  console.WriteText(-7L);
  EXPECT_EQ(machine.RowBytes(1, 1, 6), "1304-7");
}

TEST_F(TextConsoleTest, IgnoresWindowsAndCursorCellsOffTheScreen) {
  console.SetWindow(3, 3, 78, 22);
  // In turn: left column 0, right column 81, row 26 on a 25-row screen, left beyond right, and top
  // below bottom.
  const struct {
    int x1, y1, x2, y2;
  } bad[] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 5, 80, 4}};
  for (const auto& w : bad) {
    console.SetWindow(w.x1, w.y1, w.x2, w.y2);
    EXPECT_EQ(console.WindowLeft(), 3);
    EXPECT_EQ(console.WindowBottom(), 22);
  }
  // The window is 76 columns by 20 rows, so this move is valid and its position must survive the
  // three refused ones.
  console.MoveCursor(5, 6);
  console.MoveCursor(77, 1);  // one column past the window
  console.MoveCursor(1, 21);  // one row past it
  console.MoveCursor(0, 1);
  EXPECT_EQ(console.CursorColumn(), 5);
  EXPECT_EQ(console.CursorRow(), 6);
}

TEST_F(TextConsoleTest, ClearWindowFillsOnlyTheWindowAndHomesTheCursor) {
  console.WriteText(std::string(80 * 3, '#'));
  console.SetWindow(2, 2, 5, 3);
  console.CurrentAttribute = 0x4F;
  // Moves off the home position so that the cursor's return to 1,1 can be seen.
  console.MoveCursor(3, 2);
  console.ClearWindow();
  EXPECT_EQ(machine.RowBytes(2, 1, 6), "#    #");
  EXPECT_EQ(machine.CellAt(2, 2).attribute, 0x4F);
  EXPECT_EQ(machine.CellAt(1, 2).attribute, 0x07);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
}

TEST_F(TextConsoleTest, ForegroundAndBackgroundKeepTheOtherBits) {
  console.CurrentAttribute = 0xF3;
  // F3h keeps its background bits 70h and takes 0Eh as foreground; the blink bit 80h is dropped,
  // giving 7Eh.
  console.SetForeground(0x1E);  // only the low four bits count
  EXPECT_EQ(console.CurrentAttribute, 0x7E);
  console.CurrentAttribute = 0x9E;
  // 0Ch AND 7 is 4, so 9Eh keeps 8Eh and gains 40h, giving CEh.
  console.SetBackground(0x0C);  // colour AND 7; the blink bit stays
  EXPECT_EQ(console.CurrentAttribute, 0xCE);
}

TEST(TextConsoleModeTest, SetTextModeClearsAndResetsWindowAndAttribute) {
  EmulatedMachine machine;
  TextConsole console(machine);
  console.SetWindow(3, 3, 10, 10);
  console.CurrentAttribute = 0x1B;
  console.WriteText("x");
  // The 100h added to mode 3 selects 50 rows; plain mode 3 below goes back to 25.
  console.SetTextMode(0x103);
  EXPECT_EQ(console.ScreenRows(), 50);
  EXPECT_EQ(console.WindowBottom(), 50);
  EXPECT_EQ(console.WindowLeft(), 1);
  EXPECT_EQ(console.CurrentAttribute, 0x07);
  EXPECT_EQ(machine.CellAt(3, 3).character, ' ');
  console.SetTextMode(3);
  EXPECT_EQ(console.ScreenRows(), 25);
}

TEST(TextConsoleModeTest, StartupModeRecordsTallScreensAndNonTextModesBecomeMode3) {
  EmulatedSetup tall;
  tall.startupFont8x8 = true;
  EmulatedMachine tallMachine(tall);
  EXPECT_EQ(TextConsole(tallMachine).StartupMode(), 0x0103);

  EmulatedSetup graphics;
  graphics.startupMode = 0x13;
  EmulatedMachine graphicsMachine(graphics);
  EXPECT_EQ(TextConsole(graphicsMachine).StartupMode(), 0x0003);

  EmulatedSetup mono;
  mono.startupMode = 7;
  mono.startupFont8x8 = true;
  EmulatedMachine monoMachine(mono);
  TextConsole monoConsole(monoMachine);
  EXPECT_EQ(monoConsole.StartupMode(), 0x0107);
  EXPECT_EQ(monoConsole.VideoSegment(), 0xB000);
  EXPECT_EQ(TextConsole(graphicsMachine).VideoSegment(), 0xB800);
}

TEST_F(TextConsoleTest, KeyWaitingConsumesNothing) {
  machine.TypeText("a");
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(machine.Keyboard().Take().character, 'a');
  // After a key was taken the next test looks once more without waiting; then,
  // with nothing left to deliver, the run ends instead of waiting for ever.
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_THROW(console.KeyWaiting(), ProgramExit);
}

TEST_F(TextConsoleTest, KeyWaitingAnswersFalseAfterAMouseEventAndDoesNotSpin) {
  // Events are delivered in queue order, one per wait, so the motion uses up the first wait and
  // the key needs a second.
  machine.MoveMouse(5, 5);
  machine.TypeText("k");
  EXPECT_FALSE(console.KeyWaiting());  // the wait delivered the motion only
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(machine.Waits(), 2);
}

// Runs the action and returns the exit code it ended with. An end caused by used-up input fails
// the test, so it cannot pass for a real exit; an action that simply returns fails too and yields
// -1.
int ExitCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    EXPECT_FALSE(exit.inputExhausted);
    return exit.code;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

TEST_F(TextConsoleTest, AfterCtrlBreakTheNextWritePrintsCaretCAndEnds) {
  console.MoveCursor(1, 3);
  // The break goes straight into the keyboard, so the write itself must notice it, with no wait in
  // between.
  machine.Keyboard().PushBreak();
  EXPECT_EQ(ExitCodeOf([&] { console.WriteText("lost"); }), kBreakExitCode);
  EXPECT_EQ(machine.RowBytes(3, 1, 4), "^C  ");
}

TEST_F(TextConsoleTest, CtrlBreakWhileWaitingForAKeyEndsTheProgram) {
  // Here the break is queued as input and only arrives through the wait inside KeyWaiting.
  machine.PressBreak();
  EXPECT_EQ(ExitCodeOf([&] { console.KeyWaiting(); }), kBreakExitCode);
  EXPECT_EQ(machine.RowBytes(1, 1, 2), "^C");
}

}  // namespace
}  // namespace tessary::screen
