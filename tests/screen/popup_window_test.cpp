#include "screen/popup_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "screen/display_adapter.h"

namespace tessary::screen {
namespace {

using platform::Cell;
using platform::EmulatedMachine;
using platform::EmulatedSetup;
using platform::ProgramExit;

// Every cell different from its neighbours in character and attribute, so a row put
// back one cell off or with bytes swapped shows.
Cell PatternCell(int column, int row) {
  return Cell{static_cast<std::uint8_t>('!' + (column * 3 + row) % 90),
              static_cast<std::uint8_t>((column * 7 + row * 13 + 1) & 0xFF)};
}

void FillWithPattern(EmulatedMachine& machine) {
  platform::VideoState& video = machine.Video();
  for (int row = 0; row < video.Rows(); ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      video.WriteCell(column, row, PatternCell(column, row));
    }
  }
}

// 1-based, inclusive.
struct Rectangle {
  int x1, y1, x2, y2;
  bool Contains(int column, int row) const {
    return column >= x1 && column <= x2 && row >= y1 && row <= y2;
  }
  bool OnEdge(int column, int row) const {
    return Contains(column, row) && (column == x1 || column == x2 || row == y1 || row == y2);
  }
};

// Cells outside the rectangle still hold the pattern, reported once per row.
void ExpectPatternOutside(const EmulatedMachine& machine, Rectangle r, int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      if (r.Contains(column, row)) continue;
      ASSERT_EQ(machine.CellAt(column, row), PatternCell(column - 1, row - 1))
          << "cell " << column << "," << row;
    }
  }
}

void ExpectWholePattern(const EmulatedMachine& machine, int rows) {
  ExpectPatternOutside(machine, Rectangle{0, 0, -1, -1}, rows);
}

TEST(ScreenOffsetTest, AddressesTheCellInVideoMemory) {
  EmulatedSetup setup;
  setup.startupFont8x8 = true;  // 50 rows: the last cell lies near the top of 16 bits
  EmulatedMachine machine(setup);
  FillWithPattern(machine);
  const std::array<std::array<int, 2>, 5> cells = {{{0, 0}, {79, 0}, {0, 1}, {37, 24}, {79, 49}}};
  for (const auto& [column, row] : cells) {
    std::array<std::uint8_t, 2> bytes{};
    machine.Video().ReadBytes(platform::kColourSegment, ScreenOffset(column, row), bytes);
    EXPECT_EQ((Cell{bytes[0], bytes[1]}), PatternCell(column, row)) << column << "," << row;
  }
  EXPECT_EQ(ScreenOffset(79, 49), 7998);
}

class PopupWindowTest : public ::testing::Test {
 protected:
  EmulatedMachine machine;
  TextConsole console{machine};
  void SetUp() override { FillWithPattern(machine); }
};

// The picker's window: columns 18 to 62, rows 6 to 18, single line, green on blue.
TEST_F(PopupWindowTest, ShowSavesClearsAndFramesAndHidePutsEveryCellBack) {
  PopupWindow window(console);
  window.Init(18, 6, 62, 18, 1, 1, 2, true);
  EXPECT_EQ(window.x1, 17);
  EXPECT_EQ(window.y1, 5);
  EXPECT_EQ(window.x2, 61);
  EXPECT_EQ(window.y2, 17);
  EXPECT_EQ(window.savedCells.size(), 45u * 13u * 2u);

  window.Show();
  const Rectangle r{18, 6, 62, 18};
  ExpectPatternOutside(machine, r, 25);
  EXPECT_EQ(machine.RowBytes(6, 18, 45), "\xDA" + std::string(43, '\xC4') + "\xBF");
  EXPECT_EQ(machine.RowBytes(12, 18, 45), "\xB3" + std::string(43, ' ') + "\xB3");
  EXPECT_EQ(machine.RowBytes(18, 18, 45), "\xC0" + std::string(43, '\xC4') + "\xD9");
  for (int row = r.y1; row <= r.y2; ++row) {
    for (int column = r.x1; column <= r.x2; ++column) {
      EXPECT_EQ(machine.CellAt(column, row).attribute, r.OnEdge(column, row) ? 0x12 : 0x10)
          << column << "," << row;
    }
  }

  // The caller's output inside the window goes away with it.
  console.MoveCursor(20, 8);
  console.CurrentAttribute = 0x70;
  console.WriteText("GUIDE.TSY");
  window.Hide();
  ExpectWholePattern(machine, 25);

  window.Done();
  EXPECT_TRUE(window.savedCells.empty());
  window.Hide();  // nothing left to put back
  ExpectWholePattern(machine, 25);
}

// Windows on the screen's last row and on its first and last columns, on 25 and 50
// rows. (A frame corner on the screen's bottom-right cell would scroll the screen, as
// any write there does, so none of these ends on that cell.)
TEST(PopupWindowEdgesTest, HideRestoresWindowsTouchingTheScreenEdges) {
  for (const bool tall : {false, true}) {
    EmulatedSetup setup;
    setup.startupFont8x8 = tall;
    EmulatedMachine machine(setup);
    TextConsole console(machine);
    FillWithPattern(machine);
    const int rows = tall ? 50 : 25;
    SCOPED_TRACE(rows);

    PopupWindow bottom(console);
    bottom.Init(1, rows - 4, 79, rows, 6, 2, 14, true);
    bottom.Show();
    EXPECT_EQ(machine.RowBytes(rows, 1, 3), "\xC8\xCD\xCD");
    EXPECT_EQ(machine.CellAt(79, rows), (Cell{0xBC, 0x6E}));
    EXPECT_EQ(machine.CellAt(80, rows), PatternCell(79, rows - 1));
    bottom.Hide();
    ExpectWholePattern(machine, rows);

    PopupWindow right(console);
    right.Init(60, 1, 80, rows - 1, 2, 1, 15, true);
    right.Show();
    EXPECT_EQ(machine.CellAt(80, 1), (Cell{0xBF, 0x2F}));
    EXPECT_EQ(machine.CellAt(80, rows - 1), (Cell{0xD9, 0x2F}));
    right.Hide();
    ExpectWholePattern(machine, rows);
  }
}

// In monochrome mode 7 video memory lies at B000h: the save-under must use that segment.
TEST(PopupWindowEdgesTest, SavesAndRestoresInTheMonochromeSegment) {
  EmulatedSetup setup;
  setup.startupMode = 7;
  setup.bios.activeDisplay = 0x01;
  EmulatedMachine machine(setup);
  TextConsole console(machine);
  FillWithPattern(machine);
  PopupWindow window(console);
  window.Init(10, 3, 30, 9, 0, 1, 7, true);
  window.Show();
  EXPECT_EQ(machine.CellAt(15, 5), (Cell{' ', 0x00}));
  window.Hide();
  ExpectWholePattern(machine, 25);
}

TEST(PopupWindowEdgesTest, TakesTheAdapterAndCopiesOnACgaToo) {
  EmulatedSetup setup;
  setup.bios.activeDisplay = 0x02;
  EmulatedMachine machine(setup);
  TextConsole console(machine);
  FillWithPattern(machine);
  PopupWindow window(console);
  window.Init(5, 5, 20, 10, 3, 1, 15, true);
  EXPECT_EQ(window.adapter, CGA);
  window.Show();
  EXPECT_EQ(machine.CellAt(5, 5), (Cell{0xDA, 0x3F}));
  window.Hide();
  ExpectWholePattern(machine, 25);
}

struct ColourCase {
  std::uint8_t backgroundGiven;
  FrameStyle frameStyle;
  std::uint8_t frameColour;
  std::uint8_t background;  // as stored
  std::uint8_t interior;    // attribute of the cleared cells
  int frameAttribute;       // -1: no frame drawn
};

TEST_F(PopupWindowTest, ClearsInTheBackgroundAndFramesInTheSumOfTheColours) {
  const ColourCase cases[] = {
      {1, 1, 2, 1, 0x10, 0x12},
      {1, 3, 0x1E, 1, 0x10, 0x2E},     // the colour carries into the background: 1Eh + 10h
      {1, 4, 0xF2, 1, 0x10, 0x02},     // and past bit 7: F2h + 10h wraps to 02h
      {0x0C, 2, 0x0F, 4, 0x40, 0x4F},  // only the low three bits of the background count
      {0xFF, 1, 0x00, 7, 0x70, 0x70},
      {2, 0, 0x0F, 2, 0x20, -1},  // style 0: cleared, no frame
      {2, 5, 0x0F, 2, 0x20, -1},  // the solid style is not drawn by a window either
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "background " << int{c.backgroundGiven} << " style "
                                    << int{c.frameStyle} << " colour " << int{c.frameColour});
    FillWithPattern(machine);
    PopupWindow window(console);
    window.Init(30, 10, 40, 14, c.backgroundGiven, c.frameStyle, c.frameColour, false);
    EXPECT_EQ(window.background, c.background);
    window.Show();
    const Rectangle r{30, 10, 40, 14};
    ExpectPatternOutside(machine, r, 25);
    for (int row = r.y1; row <= r.y2; ++row) {
      for (int column = r.x1; column <= r.x2; ++column) {
        const Cell cell = machine.CellAt(column, row);
        if (r.OnEdge(column, row) && c.frameAttribute >= 0) {
          EXPECT_NE(cell.character, ' ') << column << "," << row;
          EXPECT_EQ(cell.attribute, c.frameAttribute) << column << "," << row;
        } else {
          EXPECT_EQ(cell, (Cell{' ', c.interior})) << column << "," << row;
        }
      }
    }
  }
}

TEST_F(PopupWindowTest, WithoutSavingHideLeavesTheScreenAsItIs) {
  PopupWindow window(console);
  window.Init(2, 2, 12, 6, 1, 1, 2, false);
  EXPECT_TRUE(window.savedCells.empty());
  window.Show();
  console.MoveCursor(4, 4);
  console.WriteText("left");
  const std::string rowBefore = machine.RowBytes(4);
  const std::vector<std::uint8_t> attributesBefore = machine.RowAttributes(4);
  window.Hide();
  window.Done();
  EXPECT_EQ(machine.RowBytes(4), rowBefore);
  EXPECT_EQ(machine.RowAttributes(4), attributesBefore);
  EXPECT_EQ(machine.RowBytes(2, 2, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
}

// 45 x 13 cells need 1170 bytes.
TEST(PopupWindowMemoryTest, ABufferTheHeapCannotGiveEndsWithRunTimeError203) {
  EmulatedMachine machine;
  TextConsole console(machine);
  machine.SetLargestFreeBlock(1169);
  PopupWindow unsaved(console);
  unsaved.Init(18, 6, 62, 18, 1, 1, 2, false);  // needs no buffer: carries on

  PopupWindow window(console);
  try {
    window.Init(18, 6, 62, 18, 1, 1, 2, true);
    FAIL() << "Init carried on without its save buffer";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 203);
    EXPECT_FALSE(exit.inputExhausted);
  }
  EXPECT_NE(machine.ScreenText().find("Runtime error 203 at "), std::string::npos)
      << machine.ScreenText();

  machine.SetLargestFreeBlock(1170);
  PopupWindow fits(console);
  fits.Init(18, 6, 62, 18, 1, 1, 2, true);
  EXPECT_EQ(fits.savedCells.size(), 1170u);
}

}  // namespace
}  // namespace tessary::screen
