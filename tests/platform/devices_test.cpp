#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "text/utf8_text.h"

namespace tessary::platform {
namespace {

TEST(Cp437Test, EveryByteHasAPrintableGlyphAndTheTableRoundTrips) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << byte;
    if (byte != 0 && byte != 0x20) {
      EXPECT_EQ(Cp437FromUnicode(glyph), byte) << "byte " << byte;
    }
  }
  // What the code page lacks, between its glyphs and beyond them.
  for (const char32_t missing : {U'\0', U'\x7F', U'\u00C0', U'\u0410', U'\u2595', U'\u4E00'}) {
    EXPECT_EQ(Cp437FromUnicode(missing), std::nullopt) << static_cast<std::uint32_t>(missing);
  }
  // The frame characters the screens use.
  EXPECT_EQ(Cp437Glyph(0xDB), U'\u2588');
  EXPECT_EQ(Cp437Glyph(0xDA), U'\u250C');
  EXPECT_EQ(Cp437Glyph(0xBC), U'\u255D');
  EXPECT_EQ(Cp437Glyph(0x1A), U'\u2192');
  std::string utf8;
  text::AppendUtf8(utf8, Cp437Glyph(0x82));
  EXPECT_EQ(utf8, "\xC3\xA9");  // é
}

TEST(CellTextTest, ACellShowsItsCharacterAndTheRightHalfOfAWideOneNothing) {
  const Cell wide{'?', 0x07, U'\u4E00'};
  const Cell right{' ', 0x07, kWideContinuation};
  const Cell plain{0x82, 0x07, kNoExtraCharacter};
  EXPECT_EQ(CellText(plain, nullptr), U'\u00E9');
  EXPECT_EQ(CellText(wide, nullptr), U'\u4E00');
  EXPECT_EQ(CellText(right, &wide), U'\0');
  // Its wide character written over, or at the row's start: the byte's glyph.
  EXPECT_EQ(CellText(right, &plain), U' ');
  EXPECT_EQ(CellText(right, nullptr), U' ');
}

TEST(VideoStateTest, ByteAccessSeesOnlyTheActiveSegmentAndPage) {
  VideoState video(VideoBiosAnswers{}, 3, false);
  const std::uint8_t cell[] = {'A', 0x1E};
  video.WriteBytes(kColourSegment, 160 * 2 + 4, cell);
  EXPECT_EQ(video.ReadCell(2, 2), (Cell{'A', 0x1E}));
  video.WriteBytes(kMonochromeSegment, 0, cell);  // no memory there in a colour mode
  EXPECT_EQ(video.ReadCell(0, 0), (Cell{' ', 0x07}));
  std::uint8_t out[4] = {1, 1, 1, 1};
  video.ReadBytes(kColourSegment, 80 * 25 * 2 - 2, out);  // the last cell, then past the page
  EXPECT_EQ(out[0], ' ');
  EXPECT_EQ(out[2], 0);
}

TEST(VideoStateTest, ModeSwitchClearsShowsTheCursorAndSetsRowsAndSegment) {
  VideoBiosAnswers ega;
  ega.rowsWith8x8Font = 43;
  VideoState video(ega, 3, false);
  video.WriteCell(0, 0, Cell{'x', 0x1F});
  video.SetCursorShape(CursorShape{0x26, 7});
  video.SetMode(0x03, true);
  EXPECT_EQ(video.Rows(), 43);
  EXPECT_TRUE(video.ReadCursorShape().Visible());
  EXPECT_EQ(video.ReadCell(0, 0), (Cell{' ', 0x07}));
  video.SetMode(7, false);
  EXPECT_EQ(video.Rows(), 25);
  EXPECT_EQ(video.Segment(), kMonochromeSegment);
  video.SetMode(0x13, false);  // not a text mode
  EXPECT_EQ(video.Mode(), 3);
  VideoBiosAnswers noFont;
  noFont.font8x8Available = false;
  VideoState small(noFont, 3, false);
  small.SetMode(3, true);
  EXPECT_EQ(small.Rows(), 25);
  // A display of 24 rows: its text modes have 24, the 8x8 font still its own.
  VideoBiosAnswers shortDisplay;
  shortDisplay.textModeRows = 24;
  shortDisplay.rowsWith8x8Font = 43;
  VideoState shorter(shortDisplay, 3, false);
  EXPECT_EQ(shorter.Rows(), 24);
  shorter.WriteCell(0, 24, Cell{'x', 0x1F});  // no 25th row
  EXPECT_EQ(shorter.ReadCell(0, 24), (Cell{' ', 0x07}));
  shorter.SetMode(3, true);
  EXPECT_EQ(shorter.Rows(), 43);
  shorter.SetMode(7, false);
  EXPECT_EQ(shorter.Rows(), 24);
}

TEST(KeyboardBufferTest, BreakLeavesAnEmptyEntryAndTheFlag) {
  KeyboardBuffer keyboard;
  EXPECT_TRUE(keyboard.Empty());
  keyboard.PushBreak();
  EXPECT_TRUE(keyboard.BreakPending());
  EXPECT_FALSE(keyboard.Empty());
  EXPECT_EQ(keyboard.Take(), (Keystroke{0, 0, false}));
}

TEST(MouseDriverTest, CountsPressesPerButtonUntilQueriedAndKeepsThePointerInItsLimits) {
  MouseDriver mouse(25);
  mouse.ButtonDown(0);
  mouse.ButtonUp(0);
  mouse.ButtonDown(0);
  mouse.ButtonDown(0);  // still down: not a new press
  mouse.ButtonDown(2);
  EXPECT_EQ(mouse.TakePresses(0), 2);
  EXPECT_EQ(mouse.TakePresses(0), 0);
  EXPECT_EQ(mouse.TakePresses(1), 0);
  EXPECT_EQ(mouse.TakePresses(2), 1);
  EXPECT_EQ(mouse.TakePresses(7), 0);
  std::uint16_t buttons = 0, x = 0, y = 0;
  mouse.ReadState(buttons, x, y);
  EXPECT_EQ(buttons, 0b101);
  mouse.SetHorizontalLimits(0, 616);
  mouse.SetVerticalLimits(0, 168);
  mouse.MoveTo(700, 300);
  EXPECT_EQ(mouse.X(), 616);
  EXPECT_EQ(mouse.Y(), 168);
  mouse.HidePointer();
  mouse.ShowPointer();
  EXPECT_FALSE(mouse.PointerVisible());  // the driver counts: one hide more than shows
  mouse.ShowPointer();
  EXPECT_TRUE(mouse.PointerVisible());
}

// The wheel's steps add up until a query takes them, and count only while the
// pointer shows.
TEST(MouseDriverTest, CountsWheelStepsWhileThePointerShowsUntilQueried) {
  MouseDriver mouse(25);
  mouse.WheelTurned(1);  // the pointer is hidden until it is first shown
  EXPECT_EQ(mouse.TakeWheel(), 0);
  mouse.ShowPointer();
  const std::uint64_t taken = mouse.PressesTaken();
  mouse.WheelTurned(1);
  mouse.WheelTurned(1);
  mouse.WheelTurned(-1);
  mouse.WheelTurned(1);
  EXPECT_EQ(mouse.TakeWheel(), 2);
  EXPECT_EQ(mouse.PressesTaken(), taken + 1) << "a query that finds movement counts as taken";
  EXPECT_EQ(mouse.TakeWheel(), 0);
  EXPECT_EQ(mouse.PressesTaken(), taken + 1);
  mouse.WheelTurned(-3);
  EXPECT_EQ(mouse.TakeWheel(), -3);
  mouse.HidePointer();
  mouse.WheelTurned(-1);
  mouse.ShowPointer();
  EXPECT_EQ(mouse.TakeWheel(), 0) << "a turn while the pointer was hidden is not kept";
  EXPECT_EQ(mouse.TakePresses(0), 0);
}

TEST(EmulatedMachineTest, DeliversOneScriptedEventPerWaitAndRecordsLaunches) {
  EmulatedSetup setup;
  setup.mouseDriver = true;
  EmulatedMachine machine(setup);
  machine.Click(0, 3, 4);
  machine.Type('a');
  machine.WaitForInput();
  EXPECT_EQ(machine.Mouse().X(), 16);
  EXPECT_EQ(machine.Mouse().Y(), 24);
  machine.WaitForInput();
  machine.WaitForInput();
  EXPECT_EQ(machine.Mouse().TakePresses(0), 1);
  machine.WaitForInput();  // a press was taken: look again before waiting
  EXPECT_EQ(machine.PendingEvents(), 1u);
  machine.WaitForInput();
  EXPECT_FALSE(machine.Keyboard().Empty());
  machine.WaitForInput();  // a key waits: returns without taking more
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_EQ(machine.Execute("/bin/prog", {"prog", "x y"}), 0);
  ASSERT_EQ(machine.Launches().size(), 1u);
  EXPECT_EQ(machine.Launches()[0].arguments[1], "x y");
  machine.SetEnvironment("ComSpec", "/bin/sh");
  EXPECT_EQ(machine.Environment("COMSPEC"), "/bin/sh");
  EXPECT_FALSE(machine.Environment("PATH").has_value());
}

}  // namespace
}  // namespace tessary::platform
