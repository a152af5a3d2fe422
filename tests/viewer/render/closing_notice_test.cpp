/*
 * Runs the closing notice on an emulated machine and checks the key it consumes, where the cursor
 * ends and which bytes it leaves on the screen.
 */
#include "viewer/render/closing_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"

namespace tessary::viewer {
namespace {

TEST(ClosingNoticeTest, PrintsElevenLinesOfPlainTextAndWaitsForAKey) {
  platform::EmulatedMachine machine;
  screen::TextConsole console(machine);
  console.CurrentAttribute = 0x07;
  // Queued before the call, because the notice reads a key before it returns.
  machine.Type('x');
  ShowClosingNotice(console);
  EXPECT_TRUE(machine.Keyboard().Empty());  // the key was read
  EXPECT_EQ(console.CursorRow(), 12);       // eleven lines, each ended
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_NE(machine.RowBytes(2).find("Tessary V1.4"), std::string::npos) << machine.ScreenText();
  for (int row = 1; row <= 11; ++row) {
    for (unsigned char c : machine.RowBytes(row)) {
      // Printable ASCII only, 0x20 to 0x7E: a line-drawing byte such as 0xC4 would fail.
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "row " << row << machine.ScreenText();
    }
  }
}

}  // namespace
}  // namespace tessary::viewer
