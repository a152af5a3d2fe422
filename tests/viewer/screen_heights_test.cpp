// The whole viewer on screens of 24 and 43 rows: every cell of the screens it
// shows, text and attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_rows.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/program_driver.h"
#include "viewer/viewer_state.h"
#include "viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;
using platform::EmulatedSetup;
using platform::ProgramExit;

const std::string kBlock = "\u2588";
const std::string kKeySummary =
    "<ENTER> choose page <PgUp><PgDn>\u2191\u2193\u2192\u2190 choose link <F1> Help <F10> DOS "
    "<ESC> quit ";

std::string Blocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kBlock;
  return text;
}

// A row inside the frame: the text from window column 1 (screen column 3).
std::string Inside(const std::string& text = {}) {
  return kBlock + " " + text + std::string(77 - text.size(), ' ') + kBlock;
}

std::string TitleRow(const std::string& name) {
  const int column = 39 - static_cast<int>(name.size() / 2);
  return Blocks(column - 1) + " " + name + " " +
         Blocks(80 - (column - 1) - static_cast<int>(name.size()) - 2);
}

std::string ProgramTitleRow() {
  const std::string title = " Tessary V1.4 " + std::string(kMakerNotice) + " ";
  return Blocks(15) + title + Blocks(80 - 15 - static_cast<int>(title.size()));
}

// A screen of `rows` rows, written out row by row: the title, the window rows
// (the heading first), the page area below the window, the program title and the
// key summary.
std::string Screen(const std::string& name, const std::vector<std::string>& window, int rows) {
  std::vector<std::string> lines = {TitleRow(name), Inside()};
  for (const std::string& row : window) lines.push_back(Inside(row));
  EXPECT_EQ(static_cast<int>(lines.size()), rows - 3) << "the window ends on row " << rows - 3;
  lines.push_back(Inside());
  lines.push_back(ProgramTitleRow());
  lines.push_back(kKeySummary);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The document "long": a home page of `lines` numbered lines.
std::string LongDocument(int lines) {
  std::string bytes = "@Home\r\n";
  for (int n = 1; n <= lines; ++n) bytes += "line " + std::to_string(n) + "\r\n";
  return bytes + "\x1a";
}

// Window rows: the heading, then lines first..last, blank rows up to the link row,
// which is the window's last.
std::vector<std::string> Window(int windowRows, int first, int last, const std::string& linkRow) {
  std::vector<std::string> window = {"Home"};
  for (int n = first; n <= last; ++n) window.push_back("line " + std::to_string(n));
  while (static_cast<int>(window.size()) < windowRows - 1) window.push_back("");
  window.push_back(linkRow);
  return window;
}

// The screens the user saw: one whenever the screen had changed at a wait.
struct ViewerRun {
  explicit ViewerRun(const EmulatedSetup& setup) : machine(setup) {
    machine.OnWait([this](EmulatedMachine& m) {
      const std::string text = m.ScreenText();
      if (screens.empty() || screens.back() != text) {
        screens.push_back(text);
        attributes.push_back(Attributes(m));
      }
    });
  }

  static std::vector<std::vector<platform::Cell>> Attributes(EmulatedMachine& m) {
    std::vector<std::vector<platform::Cell>> rows;
    for (int row = 1; row <= m.Video().Rows(); ++row) {
      std::vector<platform::Cell> cells;
      for (int column = 1; column <= 80; ++column) cells.push_back(m.CellAt(column, row));
      rows.push_back(cells);
    }
    return rows;
  }

  ProgramExit Run(const std::string& tail) { return testing::RunViewerToExit(machine, tail); }

  EmulatedMachine machine;
  std::vector<std::string> screens;
  std::vector<std::vector<std::vector<platform::Cell>>> attributes;
};

// Every cell in the colour expected; a blank, which shows only its background,
// by its background.
void ExpectColours(const std::vector<std::vector<platform::Cell>>& cells,
                   const std::vector<std::vector<std::uint8_t>>& expected) {
  ASSERT_EQ(cells.size(), expected.size());
  for (std::size_t row = 0; row < cells.size(); ++row) {
    for (std::size_t column = 0; column < 80; ++column) {
      const platform::Cell cell = cells[row][column];
      const std::uint8_t mask = cell.character == ' ' ? 0xF0 : 0xFF;
      ASSERT_EQ(cell.attribute & mask, expected[row][column] & mask)
          << "cell " << column + 1 << "," << row + 1;
    }
  }
}

// The colours of a page screen of `rows` rows whose generated link stands at
// `linkColumn` (screen column) with `linkLength` characters, highlighted.
std::vector<std::vector<std::uint8_t>> PageColours(int rows, int linkColumn, int linkLength) {
  std::vector<std::vector<std::uint8_t>> colours;
  for (int row = 1; row <= rows; ++row) {
    std::vector<std::uint8_t> line(80, 0x1B);
    if (row == rows) {
      line.assign(80, 0x3F);  // bright white on cyan
      line[79] = 0x37;        // the blank that cleared the screen
    } else if (row == 1 || row == rows - 1) {
      line.assign(80, 0x0F);
    } else {
      line[0] = line[79] = 0x0F;
    }
    colours.push_back(line);
  }
  for (int column = 37; column <= 42; ++column) colours[0][column - 1] = 0x6E;  // " long "
  for (int column = 16; column <= 61; ++column) colours[rows - 2][column - 1] = 0x6E;
  for (int column = 3; column <= 6; ++column) colours[2][column - 1] = 0x1F;  // the heading
  for (int i = 0; i < linkLength; ++i) colours[rows - 4][linkColumn - 1 + i] = 0x6E;
  return colours;
}

// A 24-row display: the text window takes rows 3 to 21, 17 lines of text below
// the heading, the generated links on row 21 and the key summary on row 24.
TEST(ScreenHeights, A24RowDisplayShowsTheViewerOnItsRows) {
  EmulatedSetup setup;
  setup.bios.textModeRows = 24;
  ViewerRun run(setup);
  run.machine.WriteFile("long.tsy", LongDocument(30));
  run.machine.Type(' ');            // the key after the index is built
  run.machine.PressExtended(0x51);  // PgDn: the last link, "Next"
  run.machine.Type('\r', 0x1C);
  run.machine.Type(0x1B, 0x01);  // Esc: the closing notice follows
  const ProgramExit exit = run.Run("long");
  EXPECT_TRUE(exit.inputExhausted) << "waits on the closing notice";
  ASSERT_GE(run.screens.size(), 4u);

  const std::string first = Screen("long", Window(19, 1, 17, std::string(34, ' ') + "Next"), 24);
  const std::string second =
      Screen("long", Window(19, 18, 30, std::string(9, ' ') + "Previous"), 24);
  const auto at = [&](const std::string& screen) {
    for (std::size_t n = 0; n < run.screens.size(); ++n) {
      if (run.screens[n] == screen) return static_cast<int>(n);
    }
    return -1;
  };
  const int firstAt = at(first);
  const int secondAt = at(second);
  ASSERT_GE(firstAt, 0) << "first screen not seen; the screens were:\n" << run.screens[2];
  ASSERT_GT(secondAt, firstAt) << run.screens.back();
  ExpectColours(run.attributes[firstAt], PageColours(24, 37, 4));
  ExpectColours(run.attributes[secondAt], PageColours(24, 12, 8));
  // q left it: the notice on a screen of 24 rows still.
  EXPECT_EQ(run.machine.Video().Rows(), 24);
  EXPECT_NE(run.machine.RowText(2).find("Tessary"), std::string::npos) << run.machine.ScreenText();
}

// An EGA of 43 rows with /43: 36 lines of text, the links on row 40, and the 25
// rows of its start-up mode back at the end.
TEST(ScreenHeights, An43RowEgaShowsTheViewerOnItsRowsWithTheSwitch) {
  EmulatedSetup setup;
  setup.bios.activeDisplay = 0x04;  // EGA, colour display
  setup.bios.rowsWith8x8Font = 43;
  ViewerRun run(setup);
  run.machine.WriteFile("long.tsy", LongDocument(50));
  run.machine.Type(' ');
  run.machine.Type('\r', 0x1C);  // "Next", the only link
  run.machine.Type(0x1B, 0x01);  // Esc: the closing notice follows
  const ProgramExit exit = run.Run("long/43");
  EXPECT_TRUE(exit.inputExhausted);

  const std::string first = Screen("long", Window(38, 1, 36, std::string(34, ' ') + "Next"), 43);
  const std::string second =
      Screen("long", Window(38, 37, 50, std::string(9, ' ') + "Previous"), 43);
  std::vector<std::string> pages;
  std::vector<std::vector<std::vector<platform::Cell>>> colours;
  for (std::size_t n = 0; n < run.screens.size(); ++n) {
    if (run.screens[n] == first || run.screens[n] == second) {
      pages.push_back(run.screens[n]);
      colours.push_back(run.attributes[n]);
    }
  }
  ASSERT_EQ(pages, (std::vector<std::string>{first, second}))
      << (run.screens.size() > 2 ? run.screens[2] : std::string());
  ExpectColours(colours[0], PageColours(43, 37, 4));
  ExpectColours(colours[1], PageColours(43, 12, 8));
  EXPECT_EQ(run.machine.Video().Rows(), 25);
}

// The help text has 20 rows and a 24-row screen's window 19: the blank row above
// the title scrolls away, and the prompt stands on the window's last row.
TEST(ScreenHeights, TheHelpScreenFitsA24RowWindow) {
  EmulatedSetup setup;
  setup.bios.textModeRows = 24;
  ViewerRun run(setup);
  run.machine.WriteFile("long.tsy", LongDocument(3));
  run.machine.Type(' ');
  run.machine.PressExtended(0x3B);  // F1
  run.machine.Type('x');
  run.Run("long");
  std::string help;
  for (const std::string& screen : run.screens) {
    if (screen.find("Press any key or click") != std::string::npos) help = screen;
  }
  ASSERT_FALSE(help.empty());
  // The window starts a row higher: its first row, blank at 25 rows, is gone.
  const std::vector<std::string> window(kHelpRows.begin() + 1, kHelpRows.end());

  EXPECT_EQ(help, Screen("long", window, 24));
}

}  // namespace
}  // namespace tessary::viewer
