// Characters beyond code page 437 on the screen: the console writes them beside
// the cell's byte, wide ones over two cells; video memory's bytes stay what the byte
// services see; pop-ups put them back.
#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/emulated_machine.h"
#include "screen/popup_window.h"
#include "screen/text_console.h"

namespace tessary::screen {
namespace {

using platform::Cell;
using platform::EmulatedMachine;
using platform::kNoExtraCharacter;
using platform::kWideContinuation;

class CharacterCellsTest : public ::testing::Test {
 protected:
  void Write(std::u32string_view text) {
    for (const char32_t c : text) console.WriteCharacter(c);
  }
  EmulatedMachine machine;
  TextConsole console{machine};
};

struct WriteCase {
  const char* name;
  std::u32string_view written;
  std::string shown;  // row 1 from column 1, as UTF-8
  std::string bytes;  // the same cells' bytes
  int cursorColumn;   // after the write
};

class ConsoleCharacterTest : public CharacterCellsTest,
                             public testing::WithParamInterface<WriteCase> {};

TEST_P(ConsoleCharacterTest, WritesTheCellsAsShownAndTheBytes) {
  const WriteCase& c = GetParam();
  console.CurrentAttribute = 0x1E;
  Write(c.written);
  const int cells = static_cast<int>(c.bytes.size());
  EXPECT_EQ(machine.RowText(1, 1, cells), c.shown);
  EXPECT_EQ(machine.RowBytes(1, 1, cells), c.bytes);
  EXPECT_EQ(console.CursorColumn(), c.cursorColumn);
  EXPECT_EQ(console.CursorRow(), 1);
  for (int column = 1; column <= cells; ++column) {
    EXPECT_EQ(machine.CellAt(column, 1).attribute, 0x1E) << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleCharacterTest,
    testing::Values(
        // Code page 437 has é: its byte, and no extra character.
        WriteCase{"Cp437Characters", U"Caf\u00E9 \u2592", "Caf\u00E9 \u2592", "Caf\x82 \xB1", 7},
        WriteCase{"BeyondCp437", U"\u0150\u2713", "\u0150\u2713", "??", 3},
        WriteCase{"WideCjk", U"\u6F22\u5B57!", "\u6F22\u5B57!", "? ? !", 6},
        WriteCase{"Emoji", U"\U0001F600", "\U0001F600", "? ", 3},
        WriteCase{"MarkComposesWithItsBase", U"e\u0301a", "\u00E9a",
                  "\x82"
                  "a",
                  3},
        WriteCase{"MarkComposesBeyondCp437", U"o\u030B", "\u0151", "?", 2},
        WriteCase{"MarkWithoutACompositionIsDropped", U"q\u0301x", "qx", "qx", 3},
        WriteCase{"ControlsShowAsPictures", U"a\tb\n\r", "a\u2409b\u240A\u240D", "a?b??", 6},
        WriteCase{"C1AndBidiControlsShowAsReplacement", U"\u0085\u202Ex", "\uFFFD\uFFFDx", "??x",
                  4},
        // Glyphs of control bytes in code page 437 are written as those bytes,
        // never acted on.
        WriteCase{"Cp437GlyphsOfControlBytes", U"\u266A\u25D9", "\u266A\u25D9", "\x0D\x0A", 3}),
    [](const testing::TestParamInfo<WriteCase>& each) { return std::string(each.param.name); });

TEST_F(CharacterCellsTest, AWideCharacterIsALeadCellAndAContinuation) {
  Write(U"\u6F22");
  EXPECT_EQ(machine.CellAt(1, 1), (Cell{'?', 0x07, U'\u6F22'}));
  EXPECT_EQ(machine.CellAt(2, 1), (Cell{' ', 0x07, kWideContinuation}));
}

TEST_F(CharacterCellsTest, AWideCharacterThatDoesNotFitGoesToTheNextRow) {
  console.SetWindow(11, 3, 20, 6);
  console.MoveCursor(10, 1);
  machine.Video().WriteCell(19, 2, Cell{'x', 0x07, U'\u2713'});
  Write(U"\u6F22");
  EXPECT_EQ(machine.CellAt(20, 3), (Cell{' ', 0x07})) << "the last cell is blanked";
  EXPECT_EQ(machine.RowText(4, 11, 3), "\u6F22 ");
  EXPECT_EQ(console.CursorColumn(), 3);
  EXPECT_EQ(console.CursorRow(), 2);
}

TEST_F(CharacterCellsTest, ScrollingCarriesTheExtraCharacters) {
  console.SetWindow(1, 1, 80, 2);
  console.WriteLine();
  Write(U"\u0150\u6F22");
  console.WriteLine();  // on the window's last row: it scrolls
  EXPECT_EQ(machine.RowText(1, 1, 4), "\u0150\u6F22 ");
  EXPECT_EQ(machine.RowText(2, 1, 4), "    ");
  EXPECT_EQ(machine.CellAt(2, 2).extra, kNoExtraCharacter);
}

// A byte written over a cell, by the console or into video memory, shows as its
// glyph: the extra character goes. The attribute byte alone keeps it.
TEST_F(CharacterCellsTest, WritingTheByteClearsTheExtraCharacter) {
  Write(U"\u0150\u0150\u0150\u0150");
  console.MoveCursor(1, 1);
  console.WriteText("A");
  const std::uint8_t byte[] = {'B'};
  const std::uint8_t attribute[] = {0x4F};
  platform::VideoState& video = machine.Video();
  video.WriteBytes(console.VideoSegment(), ScreenOffset(1, 0), byte);
  video.WriteBytes(console.VideoSegment(), ScreenOffset(2, 0) + 1, attribute);
  video.BlankRectangle(3, 0, 3, 0, 0x07);
  EXPECT_EQ(machine.RowText(1, 1, 4), "AB\u0150 ");
  EXPECT_EQ(machine.CellAt(3, 1), (Cell{'?', 0x4F, U'\u0150'}));
}

TEST_F(CharacterCellsTest, AModeSwitchClearsTheExtraCharacters) {
  Write(U"\u0150\u6F22");
  console.SetTextMode(3);
  EXPECT_EQ(machine.RowText(1, 1, 3), "   ");
  EXPECT_EQ(machine.CellAt(2, 1).extra, kNoExtraCharacter);
}

// The picker's pop-up over a UTF-8 page: everything it covered comes back, extra
// characters and wide halves included, and nothing around it changes.
TEST_F(CharacterCellsTest, APopupOverExtraCharactersPutsThemBack) {
  const std::u32string row = U"Z\u00FCrich \u0150 \u6F22\u5B57 \U0001F600 \u2713 caf\u00E9 ";
  for (int line = 1; line <= 25; ++line) {
    console.MoveCursor(1, line);
    while (console.CursorColumn() < 70 && console.CursorRow() == line) Write(row);
  }
  std::vector<Cell> before;
  for (int line = 1; line <= 25; ++line) {
    for (int column = 1; column <= 80; ++column) before.push_back(machine.CellAt(column, line));
  }
  const std::string screenBefore = machine.ScreenText();

  console.SetWindow(1, 1, 80, 25);
  PopupWindow popup(console);
  popup.Init(18, 6, 62, 18, 1, 1, 2, true);
  popup.Show();
  EXPECT_EQ(machine.CellAt(20, 8).extra, kNoExtraCharacter) << "the pop-up's cells are plain";
  popup.Hide();
  popup.Done();

  std::size_t at = 0;
  for (int line = 1; line <= 25; ++line) {
    for (int column = 1; column <= 80; ++column, ++at) {
      ASSERT_EQ(machine.CellAt(column, line), before[at]) << "cell " << column << "," << line;
    }
  }
  EXPECT_EQ(machine.ScreenText(), screenBefore);
}

}  // namespace
}  // namespace tessary::screen
