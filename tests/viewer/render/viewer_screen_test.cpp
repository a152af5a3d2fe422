#include "viewer/render/viewer_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "screen/display_adapter.h"

namespace tessary::viewer {
namespace {

using platform::Cell;
using platform::EmulatedMachine;
using platform::EmulatedSetup;

const std::string kKeySummary =
    "<ENTER> choose page <PgUp><PgDn>\x18\x19\x1A\x1B choose link <F1> Help <F10> DOS <ESC> quit";

// The screen as the layout describes it, built area by area: the frame, the titles
// in its edges, the key summary on the last row and the page area. callerAttribute
// is CurrentAttribute before drawing: the whole screen is first blanked in it with
// the border colour as background, and the last row's last cell keeps that blank.
std::vector<std::vector<Cell>> ExpectedScreen(int rows, const std::string& name,
                                              const ColourScheme& colours,
                                              std::uint8_t callerAttribute) {
  const auto borderBackground = static_cast<std::uint8_t>((colours.border & 7) << 4);
  std::vector<std::vector<Cell>> screen(
      rows, std::vector<Cell>(80, Cell{' ', static_cast<std::uint8_t>((callerAttribute & 0x8F) |
                                                                      borderBackground)}));
  auto at = [&](int column, int row) -> Cell& { return screen[row - 1][column - 1]; };
  for (int column = 1; column <= 79; ++column) {
    at(column, rows) = Cell{static_cast<std::uint8_t>(kKeySummary[column - 1]),
                            static_cast<std::uint8_t>(borderBackground | 0x0F)};
  }
  for (int row = 1; row <= rows - 1; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool frame = row == 1 || row == rows - 1 || column == 1 || column == 80;
      at(column, row) = frame ? Cell{0xDB, 0x0F} : Cell{' ', colours.normal};
    }
  }
  const std::string title = " " + name + " ";
  const int titleColumn = 39 - static_cast<int>(name.size() / 2);
  for (std::size_t i = 0; i < title.size(); ++i) {
    at(titleColumn + static_cast<int>(i), 1) =
        Cell{static_cast<std::uint8_t>(title[i]), colours.selected};
  }
  const std::string program = " Tessary V1.4 " + std::string(kMakerNotice) + " ";
  for (std::size_t i = 0; i < program.size(); ++i) {
    at(16 + static_cast<int>(i), rows - 1) =
        Cell{static_cast<std::uint8_t>(program[i]), colours.selected};
  }
  return screen;
}

void ExpectScreen(const EmulatedMachine& machine, const std::vector<std::vector<Cell>>& expected) {
  for (int row = 1; row <= static_cast<int>(expected.size()); ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(machine.CellAt(column, row), expected[row - 1][column - 1])
          << "cell " << column << "," << row << "\n"
          << machine.ScreenText();
    }
  }
}

struct LayoutCase {
  bool tall;  // started with the 8x8 font: 50 rows on the VGA, 43 on an EGA
  int rows;
  std::string name;
  ColourScheme colours;
};

TEST(DrawViewerScreenTest, PaintsTheWholeScreenAndLeavesTheTextWindowActive) {
  const LayoutCase cases[] = {
      {false, 25, "TESSHELP", ColourScheme{0x1B, 0x6E, 0x1E, 0x03}},
      {false, 25, "GUIDE", ColourScheme{0x1F, 0x4E, 0x1A, 0x01}},
      {false, 25, "", ColourScheme{0x1B, 0x6E, 0x1E, 0x03}},
      {true, 50, "MANUAL", ColourScheme{0x07, 0x70, 0x0F, 0x07}},
      {true, 43, "MANUAL", ColourScheme{0x1B, 0x6E, 0x1E, 0x03}},  // an EGA
      {false, 24, "GUIDE", ColourScheme{0x1B, 0x6E, 0x1E, 0x03}},  // a 24-row display
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, name \"" << c.name << "\"");
    EmulatedSetup setup;
    setup.startupFont8x8 = c.tall;
    if (c.rows == 43) setup.bios.rowsWith8x8Font = 43;
    if (c.rows == 24) setup.bios.textModeRows = 24;
    EmulatedMachine machine(setup);
    ViewerState state(machine);
    state.ScreenRows = static_cast<std::uint8_t>(c.rows);
    state.AdapterCode = screen::VGAColour;
    state.Colours = c.colours;
    state.DocumentName.Assign(c.name);

    DrawViewerScreen(state);
    ExpectScreen(machine, ExpectedScreen(c.rows, c.name, c.colours, 0x07));
    EXPECT_EQ(state.console.WindowLeft(), 3);
    EXPECT_EQ(state.console.WindowTop(), 3);
    EXPECT_EQ(state.console.WindowRight(), 78);
    EXPECT_EQ(state.console.WindowBottom(), c.rows - 3);
    EXPECT_EQ(state.console.CurrentAttribute, c.colours.normal);
    EXPECT_FALSE(machine.Video().ReadCursorShape().Visible());
  }
}

TEST(DrawViewerScreenTest, AnEightCharacterNameTakesColumns35To44) {
  EmulatedMachine machine;
  ViewerState state(machine);
  state.DocumentName.Assign("TESSHELP");
  DrawViewerScreen(state);
  EXPECT_EQ(machine.RowBytes(1, 34, 12), "\xDB TESSHELP \xDB");
  EXPECT_EQ(machine.RowAttributes(1, 35, 10), std::vector<std::uint8_t>(10, 0x6E));
}

// A file name in UTF-8 shows as its characters, centred by the cells they take;
// one in code page 437 as its bytes' glyphs.
TEST(DrawViewerScreenTest, ATitleIsCentredByTheCellsOfItsCharacters) {
  const struct {
    std::string name;
    int cells;
    std::string shown;
  } cases[] = {
      {"R\xC3\xA9sum\xC3\xA9", 6, "R\xC3\xA9sum\xC3\xA9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", 4, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"Caf\x82", 4, "Caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EmulatedMachine machine;
    ViewerState state(machine);
    state.DocumentName.Assign(c.name);
    DrawViewerScreen(state);
    // A blank on either side, the frame beyond them.
    const int blank = 39 - c.cells / 2;
    EXPECT_EQ(machine.RowText(1, blank - 1, c.cells + 4),
              "\xE2\x96\x88 " + c.shown + " \xE2\x96\x88")
        << machine.ScreenText();
  }
}

// The bytes the console acts on show in the title as their glyphs, one cell each, so
// the title stays whole on the top row and nothing below it changes; the other
// controls already show so.
TEST(DrawViewerScreenTest, ControlBytesInTheNameShowAsTheirGlyphsOnTheTopRow) {
  const struct {
    std::string name;
    std::string cells;  // the title's bytes as the top row holds them
  } cases[] = {
      {"doc\nname", "doc\nname"},
      {"doc\r\nname", "doc\r\nname"},
      {"back\b\bspace", "back\b\bspace"},
      {"bell\a", "bell\a"},
      {"\x01start", "\x01start"},
      // In a UTF-8 name too: "é" is code page 437's byte 82h.
      {"R\xC3\xA9\nsum\xC3\xA9", "R\x82\nsum\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EmulatedMachine machine;
    ViewerState state(machine);
    state.DocumentName.Assign(c.name);
    DrawViewerScreen(state);
    const auto cells = static_cast<int>(c.cells.size());
    const int blank = 39 - cells / 2;
    EXPECT_EQ(machine.RowBytes(1, blank - 1, cells + 4), "\xDB " + c.cells + " \xDB")
        << machine.ScreenText();
    EXPECT_EQ(machine.RowAttributes(1, blank, cells + 2),
              std::vector<std::uint8_t>(static_cast<std::size_t>(cells) + 2, 0x6E));
    EXPECT_EQ(machine.RowBytes(1, 1, blank - 1),
              std::string(static_cast<std::size_t>(blank) - 1, '\xDB'));
    EXPECT_EQ(machine.RowBytes(2), "\xDB" + std::string(78, ' ') + "\xDB");
    EXPECT_EQ(machine.RowAttributes(2, 2, 78), std::vector<std::uint8_t>(78, 0x1B));
  }
}

// The key summary stops one cell short, so the last cell is the blank that cleared
// the screen, in the border colour, and nothing scrolled.
TEST(DrawViewerScreenTest, TheKeySummaryLeavesTheLastCellBlank) {
  EmulatedMachine machine;
  ViewerState state(machine);
  state.Colours.border = 0x05;
  state.console.CurrentAttribute = 0x8C;  // whatever the caller left
  DrawViewerScreen(state);
  EXPECT_EQ(machine.RowBytes(25, 72, 9), "SC> quit ");
  const Cell last = machine.CellAt(80, 25);
  EXPECT_EQ(last.character, ' ');
  EXPECT_EQ(last.attribute & 0x70, 0x50);
  EXPECT_EQ(machine.RowBytes(1, 1, 2), "\xDB\xDB");
  EXPECT_EQ(machine.CellAt(79, 25).attribute, 0x5F);
}

// As after a program has run: the screen cleared in light grey and written over,
// the cursor shown again, then the viewer screen drawn once more.
TEST(DrawViewerScreenTest, DrawnAgainAfterAProgramTheScreenIsTheSame) {
  EmulatedSetup setup;
  setup.startupFont8x8 = true;
  EmulatedMachine machine(setup);
  ViewerState state(machine);
  state.ScreenRows = 50;
  state.DocumentName.Assign("GUIDE");
  state.console.CurrentAttribute = 0x07;
  DrawViewerScreen(state);
  std::vector<std::vector<Cell>> first(50, std::vector<Cell>(80));
  for (int row = 1; row <= 50; ++row) {
    for (int column = 1; column <= 80; ++column)
      first[row - 1][column - 1] = machine.CellAt(column, row);
  }

  screen::TextConsole& console = state.console;
  console.SetWindow(1, 1, 80, 25);
  console.CurrentAttribute = 0x07;
  console.ClearWindow();
  for (int i = 0; i < 30; ++i) console.WriteText("C:\\> dir\r\n");
  screen::RestoreCursor(machine);

  DrawViewerScreen(state);
  ExpectScreen(machine, first);
  EXPECT_FALSE(machine.Video().ReadCursorShape().Visible());
  EXPECT_EQ(console.WindowBottom(), 47);
}

TEST(DrawViewerScreenTest, SetsTheBorderColourOnlyOnACga) {
  for (std::uint8_t adapter = 0; adapter <= 8; ++adapter) {
    SCOPED_TRACE(int{adapter});
    EmulatedMachine machine;
    ViewerState state(machine);
    state.AdapterCode = adapter;
    state.Colours.border = 0x05;
    DrawViewerScreen(state);
    EXPECT_EQ(machine.Video().BorderColour(), adapter == screen::CGA ? 0x05 : 0x00);
  }
}

// A name too long for the top edge starts at its first column and is cut so that the
// title stays on the top row.
TEST(DrawViewerScreenTest, ANameLongerThanTheTopEdgeIsCutToIt) {
  EmulatedMachine machine;
  ViewerState state(machine);
  std::string name;
  for (int i = 0; i < 80; ++i) name += static_cast<char>('A' + i % 26);
  state.DocumentName.Assign(name);
  DrawViewerScreen(state);
  EXPECT_EQ(machine.RowBytes(1), " " + name.substr(0, 78) + " ");
  EXPECT_EQ(machine.RowBytes(2), "\xDB" + std::string(78, ' ') + "\xDB");
  EXPECT_EQ(machine.RowAttributes(2, 2, 78), std::vector<std::uint8_t>(78, 0x1B));
  EXPECT_EQ(machine.RowBytes(25, 1, 79), kKeySummary);
}

}  // namespace
}  // namespace tessary::viewer
