#include "screen/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"

namespace tessary::screen {
namespace {

using platform::Cell;
using platform::EmulatedMachine;

// The keys as the keyboard delivers them.
enum class Key { Left, Right, Up, Down, Enter, Esc, F1, PgUp, PgDn, Tab, LetterA, LetterQ, ShiftQ };

void Press(EmulatedMachine& machine, Key key) {
  switch (key) {
    case Key::Left:
      return machine.PressExtended(0x4B);
    case Key::Right:
      return machine.PressExtended(0x4D);
    case Key::Up:
      return machine.PressExtended(0x48);
    case Key::Down:
      return machine.PressExtended(0x50);
    case Key::Enter:
      return machine.Type(0x0D, 0x1C);
    case Key::Esc:
      return machine.Type(0x1B, 0x01);
    case Key::F1:
      return machine.PressExtended(0x3B);
    case Key::PgUp:
      return machine.PressExtended(0x49);
    case Key::PgDn:
      return machine.PressExtended(0x51);
    case Key::Tab:
      return machine.Type(0x09, 0x0F);
    case Key::LetterA:
      return machine.Type('a', 0x1E);
    case Key::LetterQ:
      return machine.Type('q', 0x10);
    case Key::ShiftQ:
      return machine.Type('Q', 0x10);
  }
}

// The screen as the user saw it while the picker waited for a key.
struct Snapshot {
  std::vector<Cell> cells;  // row after row, 80 to a row
  int cursorColumn = 0;
  int cursorRow = 0;
  Cell At(int column, int row) const { return cells[(row - 1) * 80 + (column - 1)]; }
  std::string Text(int column, int row, int count) const {
    std::string text;
    for (int c = column; c < column + count; ++c) text += static_cast<char>(At(c, row).character);
    return text;
  }
};

// One emulated PC with files in its directory and a picker to run on it.
struct PickerRun {
  EmulatedMachine machine;
  TextConsole console{machine};
  std::vector<Snapshot> snapshots;  // one per wait for a key

  PickerRun() {
    machine.OnWait([this](EmulatedMachine& m) {
      Snapshot s;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) s.cells.push_back(m.CellAt(column, row));
      }
      s.cursorColumn = console.CursorColumn();
      s.cursorRow = console.CursorRow();
      snapshots.push_back(std::move(s));
    });
  }

  void Files(std::initializer_list<std::string> names) {
    for (const std::string& name : names) machine.WriteFile(name, "@Home\r\n");
  }
  // Files N01.TSY, N02.TSY, ...: entry i is named N<i>.TSY.
  void NumberedFiles(int count) {
    for (int i = 1; i <= count; ++i) machine.WriteFile(Numbered(i), "x");
  }
  static std::string Numbered(int i) {
    return "N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".TSY";
  }

  std::string Pick(std::initializer_list<Key> keys, std::string_view pattern = "*.tsy") {
    for (Key key : keys) Press(machine, key);
    std::string name = "unchanged";
    PickFile(console, pattern, name);
    return name;
  }

  // The screen just before the last key was delivered.
  const Snapshot& LastSeen() const { return snapshots.back(); }
};

// Where entry i stands, written out.
struct GridCell {
  int entry, column, row;
};

const Cell kBlank{' ', 0x10};

// The window of rows 6 to 18, columns 18 to 62: a green single-line frame on blue,
// a blue interior; the names, the first highlighted, and the cursor after it.
TEST(FilePicker, WindowCellsAndAttributes) {
  PickerRun run;
  run.Files({"ALPHA.TSY", "BETA.TSY", "GAMMA.TSY"});
  EXPECT_EQ(run.Pick({Key::Esc}), "");
  const Snapshot& s = run.snapshots.front();

  const std::string horizontal(43, '\xC4');
  const std::string names = " ALPHA.TSY     BETA.TSY      GAMMA.TSY     ";
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(::testing::Message() << "row " << row);
    std::string expected(80, ' ');
    if (row == 6) expected.replace(17, 45, "\xDA" + horizontal + "\xBF");
    if (row == 18) expected.replace(17, 45, "\xC0" + horizontal + "\xD9");
    if (row > 6 && row < 18) {
      expected.replace(17, 45, "\xB3" + (row == 8 ? names : std::string(43, ' ')) + "\xB3");
    }
    EXPECT_EQ(s.Text(1, row, 80), expected);
    for (int column = 1; column <= 80; ++column) {
      const bool inside = column >= 18 && column <= 62 && row >= 6 && row <= 18;
      const bool frame = inside && (row == 6 || row == 18 || column == 18 || column == 62);
      // The first name is highlighted over its own characters only.
      const bool highlighted = row == 8 && column >= 20 && column < 29;
      const bool plainName =
          row == 8 && ((column >= 34 && column < 42) || (column >= 48 && column < 57));
      const int attribute = !inside ? 0x07 : highlighted ? 0x70 : frame || plainName ? 0x12 : 0x10;
      EXPECT_EQ(s.At(column, row).attribute, attribute) << "column " << column;
    }
  }
  EXPECT_EQ(s.cursorColumn, 29);
  EXPECT_EQ(s.cursorRow, 8);
}

// q and Q give up as Esc does, after a move too, and put the screen back.
TEST(FilePicker, QAndShiftQLeaveAsEscDoes) {
  for (const Key leave : {Key::Esc, Key::LetterQ, Key::ShiftQ}) {
    SCOPED_TRACE(static_cast<int>(leave));
    PickerRun run;
    run.Files({"ALPHA.TSY", "BETA.TSY"});
    run.console.WriteText("under the window");
    EXPECT_EQ(run.Pick({Key::Right, leave}), "");
    EXPECT_EQ(run.machine.PendingEvents(), 0u);
    EXPECT_EQ(run.machine.RowBytes(1, 1, 16), "under the window");
    EXPECT_EQ(run.machine.RowBytes(6, 1, 80), std::string(80, ' '));
  }
}

TEST(FilePicker, EntriesStandThreeToARowFourteenColumnsApart) {
  PickerRun run;
  run.NumberedFiles(30);
  run.Pick({Key::Esc});
  const Snapshot& s = run.snapshots.front();
  const GridCell cases[] = {{1, 20, 8}, {2, 34, 8},   {3, 48, 8},   {4, 20, 9},
                            {5, 34, 9}, {17, 34, 13}, {28, 20, 17}, {30, 48, 17}};
  for (const GridCell& c : cases) {
    EXPECT_EQ(s.Text(c.column, c.row, 7), PickerRun::Numbered(c.entry)) << "entry " << c.entry;
    EXPECT_EQ(s.At(c.column, c.row).attribute, c.entry == 1 ? 0x70 : 0x12);
    EXPECT_EQ(s.At(c.column - 1, c.row), kBlank) << "entry " << c.entry;
    EXPECT_EQ(s.At(c.column + 7, c.row), kBlank) << "entry " << c.entry;
  }
}

struct MoveCase {
  const char* what;
  int files;
  std::vector<Key> keys;  // Enter follows
  int chosen;
};

// The keys move the highlight; Enter takes the highlighted name. On screen just one
// entry is highlighted, the one Enter takes, and the cursor stands after it.
TEST(FilePicker, ArrowKeysMoveTheHighlightWithinTheList) {
  using enum Key;
  const MoveCase cases[] = {
      {"one file: no arrow moves", 1, {Left, Right, Up, Down}, 1},
      {"from 3 of 5, Down finds no entry 6", 5, {Right, Right, Down}, 3},
      {"from 2 of 5, Down goes to 5", 5, {Right, Down}, 5},
      {"Up from 1", 9, {Up}, 1},
      {"Up from 2", 9, {Right, Up}, 2},
      {"Up from 3", 9, {Right, Right, Up}, 3},
      {"Up from 8 goes to 5", 9, {Down, Down, Right, Up}, 5},
      {"Left from the first column goes to the row above", 6, {Down, Left}, 3},
      {"Right from the third column goes to the row below", 6, {Right, Right, Right}, 4},
      {"Right stops at the last entry", 5, {Right, Right, Right, Right, Right, Right}, 5},
      {"Left stops at the first entry", 5, {Right, Left, Left}, 1},
      {"Down twice", 8, {Down, Down}, 7},
      {"Down stops where the column ends", 8, {Right, Down, Down, Down}, 8},
      {"other keys do nothing", 6, {F1, PgUp, PgDn, Tab, LetterA}, 1},
      {"other keys between moves", 6, {Right, F1, PgUp, Down, LetterA}, 5},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    PickerRun run;
    run.NumberedFiles(c.files);
    for (Key key : c.keys) Press(run.machine, key);
    EXPECT_EQ(run.Pick({Enter}), PickerRun::Numbered(c.chosen));

    const Snapshot& s = run.LastSeen();
    const int column = 20 + 14 * ((c.chosen - 1) % 3), row = 8 + (c.chosen - 1) / 3;
    int highlightedCells = 0;
    for (int r = 8; r <= 17; ++r) {
      for (int col = 19; col <= 61; ++col) {
        if (s.At(col, r).attribute == 0x70) ++highlightedCells;
      }
    }
    EXPECT_EQ(highlightedCells, 7);
    EXPECT_EQ(s.At(column, row).attribute, 0x70);
    EXPECT_EQ(s.At(column + 6, row).attribute, 0x70);
    EXPECT_EQ(s.cursorColumn, column + 7);
    EXPECT_EQ(s.cursorRow, row);
  }
}

TEST(FilePicker, HiddenFilesAndLinksAreListedDirectoriesAreNot) {
  PickerRun run;
  run.Files({"doc.TSY", ".hidden.tsy", "notes.txt"});
  std::filesystem::create_directory(run.machine.PathOf("chapters.tsy"));
  std::filesystem::create_symlink("doc.TSY", run.machine.PathOf("link.tsy"));
  std::filesystem::create_directory_symlink("chapters.tsy", run.machine.PathOf("dirlink.tsy"));
  EXPECT_EQ(run.Pick({Key::Right, Key::Right, Key::Enter}), "link.tsy");
  const Snapshot& s = run.snapshots.front();
  EXPECT_EQ(s.Text(20, 8, 42), ".hidden.tsy   doc.TSY       link.tsy      ");
  EXPECT_EQ(s.Text(20, 9, 12), std::string(12, ' '));
}

// Names stand in alphabetical order whatever their letter case; names that differ
// only in case follow byte order, capitals first.
TEST(FilePicker, NamesAreInAlphabeticalOrderIgnoringCase) {
  PickerRun run;
  run.Files({"beta.tsy", "Zed.tsy", "alpha.TSY", "BETA.tsy", "gamma.tsy", "Alpha.tsy", "_x.tsy"});
  EXPECT_EQ(run.Pick({Key::Down, Key::Enter}), "BETA.tsy");
  const Snapshot& s = run.snapshots.front();
  EXPECT_EQ(s.Text(20, 8, 42), "_x.tsy        Alpha.tsy     alpha.TSY     ");
  EXPECT_EQ(s.Text(20, 9, 42), "BETA.tsy      beta.tsy      gamma.tsy     ");
  EXPECT_EQ(s.Text(20, 10, 42), "Zed.tsy" + std::string(35, ' '));
}

struct ShownCase {
  const char* name;
  std::string shown;
};

// A name is shown in at most 12 cells, each one glyph; the name returned is whole.
TEST(FilePicker, NamesAreShownInTwelveCellsAndReturnedWhole) {
  const ShownCase table[] = {
      {"abcdefgh.tsy", "abcdefgh.tsy"},
      {"abcdefghi.tsy", "abcdefghi.t~"},
      {"a-very-long-document-name.tsy", "a-very-long~"},
      {"caf\xC3\xA9.tsy", "caf\x82.tsy"},    // é is 82h in code page 437
      {"\xCE\xA3igma.tsy", "\xE4igma.tsy"},  // Σ is E4h
      {"line\nfeed.tsy", "line?feed.t~"},
      {"bell\a.tsy", "bell?.tsy"},
      {"\xFF\xFEraw.tsy", "??raw.tsy"},
      {"kanji\xE6\xBC\xA2.tsy", "kanji?.tsy"},
  };
  for (const ShownCase& c : table) {
    SCOPED_TRACE(c.name);
    PickerRun run;
    run.Files({c.name});
    EXPECT_EQ(run.Pick({Key::Enter}), c.name);
    const Snapshot& s = run.snapshots.front();
    const std::string& shown = c.shown;
    EXPECT_EQ(s.Text(20, 8, static_cast<int>(shown.size()) + 1), shown + " ");
    for (int column = 20; column < 20 + static_cast<int>(shown.size()); ++column) {
      EXPECT_EQ(s.At(column, 8).attribute, 0x70) << "column " << column;
    }
    EXPECT_EQ(s.At(20 + static_cast<int>(shown.size()), 8), kBlank);
    // No control byte moved the cursor: the rows below stay blank.
    EXPECT_EQ(s.Text(19, 9, 43), std::string(43, ' '));
    EXPECT_EQ(s.cursorColumn, 20 + static_cast<int>(shown.size()));
    EXPECT_EQ(s.cursorRow, 8);
  }
}

// Nothing matches, in the directory or because the directory does not exist: the
// window says so, Enter and the arrows do nothing, Esc gives the empty name.
TEST(FilePicker, WithNoMatchTheWindowSaysSoAndOnlyEscLeaves) {
  for (std::string_view pattern : {"*.tsy", "missing/*.tsy"}) {
    SCOPED_TRACE(pattern);
    PickerRun run;
    run.Files({"readme.txt"});
    const std::string name =
        run.Pick({Key::Enter, Key::Down, Key::Right, Key::Enter, Key::Esc}, pattern);
    EXPECT_EQ(name, "");
    EXPECT_EQ(run.machine.PendingEvents(), 0u);

    ASSERT_EQ(run.snapshots.size(), 5u);
    const Snapshot& s = run.snapshots.front();
    const std::string message = "No matching files. Esc leaves.";
    EXPECT_EQ(s.Text(19, 8, 43), " " + message + std::string(42 - message.size(), ' '));
    for (int column = 19; column <= 61; ++column) {
      const bool text = column >= 20 && column < 20 + static_cast<int>(message.size());
      EXPECT_EQ(s.At(column, 8).attribute, text ? 0x12 : 0x10) << "column " << column;
    }
    // The keys before Esc changed nothing on screen.
    for (const Snapshot& later : run.snapshots) {
      EXPECT_EQ(later.cells, s.cells);
      EXPECT_EQ(later.cursorColumn, s.cursorColumn);
      EXPECT_EQ(later.cursorRow, s.cursorRow);
    }
  }
}

TEST(FilePicker, WithNoMatchEnterDoesNotEndThePicker) {
  PickerRun run;
  Press(run.machine, Key::Enter);
  std::string name = "kept";
  try {
    PickFile(run.console, "*.tsy", name);
    FAIL() << "the picker returned after Enter";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_TRUE(exit.inputExhausted);
  }
  EXPECT_EQ(name, "kept");
}

// The window's interior holds 30 names; with more, the first 30 by name are listed and
// the frame's bottom row and the row below the window stay as they were.
TEST(FilePicker, MoreThanThirtyFilesListTheFirstThirty) {
  PickerRun run;
  run.NumberedFiles(40);
  using enum Key;
  // Down from 28 would go to 31; Right from 30 would go to 31.
  EXPECT_EQ(run.Pick({Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Enter}),
            "N28.TSY");
  EXPECT_EQ(run.LastSeen().Text(20, 17, 7), "N28.TSY");
  EXPECT_EQ(run.LastSeen().At(20, 17).attribute, 0x70);

  PickerRun again;
  again.NumberedFiles(40);
  std::vector<Key> keys(35, Right);
  for (Key key : keys) Press(again.machine, key);
  EXPECT_EQ(again.Pick({Enter}), "N30.TSY");

  const Snapshot& s = run.snapshots.front();
  EXPECT_EQ(s.Text(48, 17, 7), "N30.TSY");
  EXPECT_EQ(s.Text(18, 18, 45), "\xC0" + std::string(43, '\xC4') + "\xD9");
  for (int column = 18; column <= 62; ++column) EXPECT_EQ(s.At(column, 18).attribute, 0x12);
  EXPECT_EQ(s.Text(1, 19, 80), std::string(80, ' '));
}

// Whatever the screen held under the window comes back cell for cell, the caller's
// attribute is put back and the cursor stays visible.
TEST(FilePicker, LeavingRestoresTheScreenTheAttributeAndTheCursor) {
  for (Key last : {Key::Enter, Key::Esc}) {
    PickerRun run;
    run.NumberedFiles(40);
    platform::VideoState& video = run.machine.Video();
    std::vector<Cell> before;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const Cell cell{static_cast<std::uint8_t>(column * 3 + row * 7 + 1),
                        static_cast<std::uint8_t>(column * 11 + row * 5 + 2)};
        video.WriteCell(column, row, cell);
        before.push_back(cell);
      }
    }
    const platform::CursorShape cursor = video.ReadCursorShape();
    run.console.CurrentAttribute = 0x4E;
    run.Pick({Key::Down, Key::Right, Key::Down, Key::Left, last});

    ASSERT_GE(run.snapshots.size(), 1u);
    EXPECT_NE(run.snapshots.front().At(18, 6), before[5 * 80 + 17]) << "the window was shown";
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(video.ReadCell(column, row), before[row * 80 + column])
            << "cell " << column + 1 << "," << row + 1;
      }
    }
    EXPECT_EQ(run.console.CurrentAttribute, 0x4E);
    EXPECT_EQ(video.ReadCursorShape(), cursor);
    EXPECT_TRUE(video.ReadCursorShape().Visible());
  }
}

}  // namespace
}  // namespace tessary::screen
