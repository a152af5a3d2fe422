#include "screen/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/emulated_machine.h"

namespace tessary::screen {
namespace {

using platform::Cell;
using platform::EmulatedMachine;

class DrawFrameTest : public ::testing::Test {
 protected:
  EmulatedMachine machine;
  TextConsole console{machine};

  std::string Row(int row, int column, int count) const {
    return machine.RowBytes(row, column, count);
  }
};

struct StyleCase {
  FrameStyle style;
  std::string look;  // horizontal, vertical, top-left, top-right, bottom-right, bottom-left
};

// A 4 x 3 frame at screen (10, 5) shows each of the six characters where it belongs.
TEST_F(DrawFrameTest, EachStyleDrawsItsCharactersInTheirPlaces) {
  const StyleCase cases[] = {
      {1, "\xC4\xB3\xDA\xBF\xD9\xC0"}, {2, "\xCD\xBA\xC9\xBB\xBC\xC8"},
      {3, "\xCD\xB3\xD5\xB8\xBE\xD4"}, {4, "\xC4\xBA\xD6\xB7\xBD\xD3"},
      {5, "\xDB\xDB\xDB\xDB\xDB\xDB"},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    DrawFrame(console, 10, 5, 13, 7, c.style, 0x1E);
    const std::string h(2, c.look[0]);
    EXPECT_EQ(Row(5, 10, 4), c.look.substr(2, 1) + h + c.look.substr(3, 1));
    EXPECT_EQ(Row(6, 10, 4), c.look.substr(1, 1) + "  " + c.look.substr(1, 1));
    EXPECT_EQ(Row(7, 10, 4), c.look.substr(5, 1) + h + c.look.substr(4, 1));
  }
}

TEST_F(DrawFrameTest, DrawsInTheAttributeAndPutsTheCurrentAttributeBack) {
  console.CurrentAttribute = 0x4A;
  DrawFrame(console, 2, 2, 6, 5, 1, 0x1E);
  EXPECT_EQ(console.CurrentAttribute, 0x4A);
  for (int row = 2; row <= 5; ++row) {
    for (int column = 2; column <= 6; ++column) {
      const bool edge = row == 2 || row == 5 || column == 2 || column == 6;
      const Cell cell = machine.CellAt(column, row);
      EXPECT_EQ(cell.attribute, edge ? 0x1E : 0x07) << column << "," << row;
      if (!edge) {
        EXPECT_EQ(cell.character, ' ') << column << "," << row;
      }
    }
  }
  // Nothing around the frame is touched.
  EXPECT_EQ(Row(1, 1, 8), std::string(8, ' '));
  EXPECT_EQ(machine.CellAt(7, 3), (Cell{' ', 0x07}));
  EXPECT_EQ(machine.CellAt(1, 3), (Cell{' ', 0x07}));
}

TEST_F(DrawFrameTest, PositionsAreRelativeToTheWindow) {
  console.SetWindow(21, 11, 60, 20);
  DrawFrame(console, 2, 3, 4, 5, 2, 0x0F);
  EXPECT_EQ(Row(13, 22, 3), "\xC9\xCD\xBB");
  EXPECT_EQ(Row(14, 22, 3), "\xBA \xBA");
  EXPECT_EQ(Row(15, 22, 3), "\xC8\xCD\xBC");
  // The cursor stands after the bottom-left corner, the last cell written.
  EXPECT_EQ(console.CursorColumn(), 3);
  EXPECT_EQ(console.CursorRow(), 5);
}

// Adjacent columns or rows leave no room for sides: only the corners are drawn there.
TEST_F(DrawFrameTest, AFrameTwoCellsWideOrHighHasOnlyCornersOnThoseEdges) {
  DrawFrame(console, 5, 2, 6, 5, 1, 0x07);
  EXPECT_EQ(Row(2, 4, 4), " \xDA\xBF ");
  EXPECT_EQ(Row(3, 4, 4), " \xB3\xB3 ");
  EXPECT_EQ(Row(4, 4, 4), " \xB3\xB3 ");
  EXPECT_EQ(Row(5, 4, 4), " \xC0\xD9 ");

  DrawFrame(console, 20, 10, 24, 11, 1, 0x07);
  EXPECT_EQ(Row(9, 20, 5), std::string(5, ' '));
  EXPECT_EQ(Row(10, 20, 5), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Row(11, 20, 5), "\xC0\xC4\xC4\xC4\xD9");
  EXPECT_EQ(Row(12, 20, 5), std::string(5, ' '));
}

// Where corners fall on the same cell, the one written later stays: top-right over
// top-left, bottom-left over bottom-right.
TEST_F(DrawFrameTest, CornersOnOneCellShowTheOneWrittenLast) {
  DrawFrame(console, 10, 3, 10, 6, 1, 0x07);
  EXPECT_EQ(machine.CellAt(10, 3).character, 0xBF);
  EXPECT_EQ(machine.CellAt(10, 4).character, 0xB3);
  EXPECT_EQ(machine.CellAt(10, 5).character, 0xB3);
  EXPECT_EQ(machine.CellAt(10, 6).character, 0xC0);

  DrawFrame(console, 20, 8, 23, 8, 1, 0x07);
  EXPECT_EQ(Row(8, 20, 4), "\xC0\xC4\xC4\xD9");
}

TEST_F(DrawFrameTest, AStyleOutsideTheTableDrawsNothing) {
  for (FrameStyle style : {FrameStyle{0}, FrameStyle{6}, FrameStyle{255}}) {
    DrawFrame(console, 1, 1, 10, 5, style, 0x1E);
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(Row(row, 1, 10), std::string(10, ' '));
    EXPECT_EQ(machine.CellAt(1, 1).attribute, 0x07);
  }
}

// The bottom-right corner on the window's bottom-right cell wraps the cursor and
// scrolls the window up one row, in the frame's attribute; the bottom-left corner
// then lands on the new, blank row and the top edge is gone.
TEST_F(DrawFrameTest, ACornerOnTheWindowsBottomRightCellScrollsTheWindow) {
  console.SetWindow(5, 5, 10, 8);
  DrawFrame(console, 1, 1, 6, 4, 1, 0x1E);
  EXPECT_EQ(Row(5, 5, 6), "\xB3    \xB3");
  EXPECT_EQ(Row(6, 5, 6), "\xB3    \xB3");
  EXPECT_EQ(Row(7, 5, 6), " \xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(Row(8, 5, 6), "\xC0     ");
  EXPECT_EQ(machine.CellAt(10, 8).attribute, 0x1E);  // the new row is blank in the frame's colour
  EXPECT_EQ(machine.CellAt(5, 7).attribute, 0x07);   // the old bottom-left cell, never written
  // Outside the window nothing moved.
  EXPECT_EQ(Row(4, 5, 6), std::string(6, ' '));
  EXPECT_EQ(Row(9, 5, 6), std::string(6, ' '));
}

}  // namespace
}  // namespace tessary::screen
