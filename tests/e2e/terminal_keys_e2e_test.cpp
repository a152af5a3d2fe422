// The viewer binary in terminals of 24 and 43 rows, and the keys every terminal
// program answers: q, Ctrl-L, Ctrl-Z, the mouse wheel.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

const std::string kBlock = "█";
const std::string kMakerTitle = " Tessary V1.4 Free hypertext for the terminal ";
const std::string kKeys =
    "<ENTER> choose page <PgUp><PgDn>↑↓→← choose link <F1> Help <F10> DOS <ESC> quit";

std::string Blocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kBlock;
  return text;
}

// A document "long" whose home page has `lines` numbered lines.
void WriteLong(const TempDirectory& directory, int lines) {
  std::string bytes = "@Home\r\n";
  for (int n = 1; n <= lines; ++n) bytes += "line " + std::to_string(n) + "\r\n";
  directory.Write("long.tsy", bytes + "\x1a");
}

// One row of a page screen as the terminal shows it: its text and the attribute of
// each of its 80 cells.
struct ScreenRow {
  std::string text;  // without trailing blanks
  std::vector<std::uint8_t> attributes;
};

ScreenRow Inside(const std::string& text, std::uint8_t textAttribute = kNormal) {
  ScreenRow row{kBlock + " " + text + std::string(77 - text.size(), ' ') + kBlock,
                std::vector<std::uint8_t>(80, kNormal)};
  row.attributes.front() = row.attributes.back() = kFrame;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') row.attributes[2 + i] = textAttribute;
  }
  return row;
}

// The page screen of "long" on `rows` rows: the heading "Home", the lines first to
// last, and on the window's last row the one generated link, highlighted.
std::vector<ScreenRow> PageScreen(int rows, int first, int last, int linkColumn,
                                  const std::string& link) {
  std::vector<ScreenRow> screen;
  ScreenRow title{Blocks(36) + " long " + Blocks(38), std::vector<std::uint8_t>(80, kFrame)};
  for (int column = 37; column <= 42; ++column) title.attributes[column - 1] = kSelected;
  screen.push_back(title);
  screen.push_back(Inside(""));
  screen.push_back(Inside("Home", kHeading));
  for (int n = first; n <= last; ++n) screen.push_back(Inside("line " + std::to_string(n)));
  while (static_cast<int>(screen.size()) < rows - 4) screen.push_back(Inside(""));
  ScreenRow links = Inside(std::string(static_cast<std::size_t>(linkColumn - 3), ' ') + link);
  for (std::size_t i = 0; i < link.size(); ++i) links.attributes[linkColumn - 1 + i] = kSelected;
  screen.push_back(links);
  screen.push_back(Inside(""));
  ScreenRow bottom{Blocks(15) + kMakerTitle + Blocks(19), std::vector<std::uint8_t>(80, kFrame)};
  for (int column = 16; column <= 61; ++column) bottom.attributes[column - 1] = kSelected;
  screen.push_back(bottom);
  ScreenRow keys{kKeys, std::vector<std::uint8_t>(80, kKeySummary)};
  keys.attributes.back() = 0x37;  // the blank that cleared the screen
  screen.push_back(keys);
  return screen;
}

// Where the mouse pointer stands, in screen cells: it shows as a full block in the
// border colour. The driver parks it on the top-left cell at the start.
struct Pointer {
  int column = 1;
  int row = 1;
};

// The terminal shows the screen from terminal row `top` (1-based), every cell: the
// glyph, and its colours (a blank by its background only, which is all it shows).
testing::AssertionResult ShowsScreen(const PtyTerminal& terminal,
                                     const std::vector<ScreenRow>& screen, int top = 1,
                                     Pointer pointer = {}) {
  for (std::size_t r = 0; r < screen.size(); ++r) {
    const int row = top + static_cast<int>(r);
    std::vector<std::string> glyphs = Glyphs(screen[r].text);
    glyphs.resize(80, " ");
    std::vector<std::uint8_t> attributes = screen[r].attributes;
    if (pointer.row == static_cast<int>(r) + 1) {
      glyphs[pointer.column - 1] = kBlock;
      attributes[pointer.column - 1] = kPointer;
    }
    for (int column = 1; column <= 80; ++column) {
      const std::string& glyph = glyphs[column - 1];
      const ScreenCell cell = terminal.Cell(column, row);
      const Colours expected = ColoursOf(attributes[column - 1]);
      const Colours shown{cell.foreground, cell.background};
      if (cell.text != glyph || shown.background != expected.background ||
          (glyph != " " && shown.foreground != expected.foreground)) {
        return testing::AssertionFailure()
               << "cell " << column << "," << row << " holds \"" << cell.text << "\" in "
               << shown.foreground << "/" << shown.background << ", not \"" << glyph << "\" in "
               << expected.foreground << "/" << expected.background << "\n"
               << terminal.ScreenText();
      }
    }
  }
  return testing::AssertionSuccess();
}

bool WaitForScreen(PtyTerminal& terminal, const std::vector<ScreenRow>& screen, int top = 1,
                   Pointer pointer = {}) {
  return terminal.WaitUntil(
      [&] { return static_cast<bool>(ShowsScreen(terminal, screen, top, pointer)); });
}

// Esc, then the closing notice, whose second row stands on terminal row `noticeRow`,
// and a key: the end, the terminal restored.
void QuitWithNoticeOn(PtyTerminal& terminal, int noticeRow) {
  terminal.Type(keys::kEsc);
  ASSERT_TRUE(terminal.WaitForText("Press any key to leave")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Row(noticeRow), "Thank you for reading with Tessary V1.4.")
      << terminal.ScreenText();
  terminal.Type("x");
  const std::optional<ExitStatus> status = terminal.WaitExit();
  ASSERT_TRUE(status) << terminal.ScreenText();
  EXPECT_EQ(status->code, 0);
  ExpectRestored(terminal);
}

PtyOptions Rows(int rows) {
  PtyOptions options;
  options.rows = rows;
  return options;
}

// The SGR report of a wheel step at a terminal cell.
std::string Wheel(bool down, int column, int row) {
  return "\x1b[<" + std::to_string(down ? 65 : 64) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + "M";
}

// --- Terminal sizes ---

TEST(TerminalKeysSizesE2ETest, A24RowTerminalShowsTheViewerOnItsRows) {
  TempDirectory directory;
  WriteLong(directory, 30);
  ViewerRun run(directory, {"long"}, Rows(24));
  ASSERT_TRUE(run.PassIndexScreen());
  // The text window is rows 3 to 21: 17 lines, "Next" on row 21, the keys on row 24.
  const std::vector<ScreenRow> first = PageScreen(24, 1, 17, 37, "Next");
  ASSERT_TRUE(WaitForScreen(run.T(), first)) << ShowsScreen(run.T(), first).message();
  run.T().Type(keys::kEnter);
  const std::vector<ScreenRow> second = PageScreen(24, 18, 30, 12, "Previous");
  ASSERT_TRUE(WaitForScreen(run.T(), second)) << ShowsScreen(run.T(), second).message();
  run.Quit();
}

TEST(TerminalKeysSizesE2ETest, A43RowTerminalShows43RowsWithTheSwitchAnd25Without) {
  TempDirectory directory;
  WriteLong(directory, 50);
  {
    ViewerRun run(directory, {"long/43"}, Rows(43));
    ASSERT_TRUE(run.PassIndexScreen());
    const std::vector<ScreenRow> first = PageScreen(43, 1, 36, 37, "Next");
    ASSERT_TRUE(WaitForScreen(run.T(), first)) << ShowsScreen(run.T(), first).message();
    run.T().Type(keys::kEnter);
    const std::vector<ScreenRow> second = PageScreen(43, 37, 50, 12, "Previous");
    ASSERT_TRUE(WaitForScreen(run.T(), second)) << ShowsScreen(run.T(), second).message();
    // The 25 rows of the start-up mode are back for the notice, centred again.
    QuitWithNoticeOn(run.T(), 11);
  }
  {
    // The same terminal without the switch: 25 rows, centred from row 10.
    ViewerRun run(directory, {"long"}, Rows(43));
    const std::vector<ScreenRow> first = PageScreen(25, 1, 18, 37, "Next");
    ASSERT_TRUE(WaitForScreen(run.T(), first, 10)) << ShowsScreen(run.T(), first, 10).message();
    QuitWithNoticeOn(run.T(), 11);
  }
}

TEST(TerminalKeysSizesE2ETest, BelowTwentyFourRowsTheNoticeNamesTheSizeNeeded) {
  TempDirectory directory;
  WriteLong(directory, 3);
  ViewerRun run(directory, {"long"}, Rows(23));
  ASSERT_TRUE(run.T().WaitForText("Tessary needs a terminal of 80x24")) << run.T().ScreenText();
  run.T().Resize(80, 24);
  ASSERT_TRUE(run.PassIndexScreen());
  const std::vector<ScreenRow> page = PageScreen(24, 1, 3, 37, "");
  ASSERT_TRUE(run.T().WaitUntil([&] { return run.T().Row(24) == kKeys; })) << run.T().ScreenText();
  EXPECT_EQ(run.T().Row(3), page[2].text);
  run.Quit();
}

// A resize between 25 and 24 rows switches the layout as a start at the new size
// would, keeping the page and the first line of the screen shown; Previous then
// leads back screen by screen as the new layout reads the page.
TEST(TerminalKeysSizesE2ETest, AResizeTo24RowsAndBackKeepsTheScreenInTheNewLayout) {
  TempDirectory directory;
  WriteLong(directory, 40);
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.T().WaitForText("line 18")) << run.T().ScreenText();
  run.T().Type(keys::kEnter);  // Next: lines 19 to 36
  ASSERT_TRUE(run.T().WaitUntil([&] { return run.T().Row(4) == Inside("line 19").text; }))
      << run.T().ScreenText();

  run.T().Resize(80, 24);
  const auto shows = [&](int rows, int first) {
    const int last = std::min(40, first + (rows == 24 ? 17 : 18) - 1);
    return run.T().Row(rows) == kKeys &&
           run.T().Row(4) == Inside("line " + std::to_string(first)).text &&
           run.T().Row(4 + last - first) == Inside("line " + std::to_string(last)).text &&
           run.T().Row(rows - 1).find(kMakerTitle) != std::string::npos;
  };
  ASSERT_TRUE(run.T().WaitUntil([&] { return shows(24, 19); })) << run.T().ScreenText();
  EXPECT_FALSE(run.T().Contains("Tessary needs"));
  EXPECT_EQ(run.T().Row(21).find("line"), std::string::npos) << run.T().ScreenText();
  // Previous (highlighted first) leads to the 24-row screen that holds line 18.
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.T().WaitUntil([&] { return shows(24, 18); })) << run.T().ScreenText();

  run.T().Resize(80, 25);
  ASSERT_TRUE(run.T().WaitUntil([&] { return shows(25, 18); })) << run.T().ScreenText();
  run.T().Type(keys::kEnter);  // Previous: the page's first screen
  ASSERT_TRUE(run.T().WaitUntil([&] { return shows(25, 1); })) << run.T().ScreenText();
  run.Quit();
}

// --- Keys ---

// q and Q end at once, without the closing notice, and what was typed after them in
// the same burst stays in the terminal for the program that reads it next: here a
// shell's read after the viewer.
TEST(TerminalKeysE2ETest, QAndShiftQLeaveAtOnceAndTheKeysTypedAfterReachTheNextProgram) {
  for (const char* key : {"q", "Q"}) {
    SCOPED_TRACE(key);
    TempDirectory directory;
    WriteLong(directory, 3);
    PtyOptions options;
    options.directory = directory.Path();
    ViewerRun run({"/bin/sh", "-c",
                   "\"$0\" long; echo \"viewer ended: $?\"; IFS= read -r line; "
                   "echo \"next read: [$line]\"",
                   TESSARY_BINARY},
                  options);
    ASSERT_TRUE(run.PassIndexScreen());
    ASSERT_TRUE(run.T().WaitForText("line 3")) << run.T().ScreenText();
    run.T().Type(std::string(key) + "echo hello");
    ASSERT_TRUE(run.T().WaitForText("viewer ended: 0")) << run.T().ScreenText();
    EXPECT_FALSE(run.T().Contains("Tessary")) << "no closing notice\n" << run.T().ScreenText();
    ExpectRestored(run.T());
    run.T().Type("\r");
    ASSERT_TRUE(run.T().WaitForText("next read: [")) << run.T().ScreenText();
    EXPECT_TRUE(run.T().Contains("next read: [echo hello]")) << run.T().ScreenText();
    const std::optional<ExitStatus> status = run.T().WaitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
  }
}

// The paging keys as the terminal sends them: Space and f the next screen, b the
// one before, End the last and Home the first (in both of xterm's forms).
TEST(TerminalKeysE2ETest, SpaceFBHomeAndEndPageALongPage) {
  TempDirectory directory;
  WriteLong(directory, 50);
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  const struct {
    const char* key;
    int firstLine;
  } steps[] = {{" ", 19},      {"b", 1},      {"f", 19}, {"\x1bOF", 37}, {"\x1bOH", 1},
               {"\x1b[F", 37}, {"\x1b[H", 1}, {" ", 19}, {" ", 37},      {" ", 37}};
  ASSERT_TRUE(run.T().WaitForText("line 18")) << run.T().ScreenText();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    run.T().Type(step.key);
    const std::string first = "line " + std::to_string(step.firstLine);
    ASSERT_TRUE(run.T().WaitUntil([&] {
      return run.T().Text(3, kFirstTextRow, 8) == first + std::string(8 - first.size(), ' ');
    })) << run.T().ScreenText();
  }
  EXPECT_TRUE(run.T().WaitQuiet(100));
  EXPECT_EQ(run.T().Text(3, kFirstTextRow, 7), "line 37");
  run.Quit();
}

TEST(TerminalKeysE2ETest, CtrlLDrawsTheScreenAgainOverWhateverElseWroteToTheTerminal) {
  TempDirectory directory;
  WriteLong(directory, 30);
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  const std::vector<ScreenRow> page = PageScreen(25, 1, 18, 37, "Next");
  ASSERT_TRUE(WaitForScreen(run.T(), page)) << ShowsScreen(run.T(), page).message();
  const Snapshot before = TakeSnapshot(run.T());

  // A message from elsewhere, behind the viewer's back: it stays until asked.
  run.T().WriteFromOutside("\x1b[5;10H\x1b[1;31mBroadcast message from root\x1b[0m\r\n\x1b[2K");
  run.T().Type(keys::kDown);  // a key that changes nothing on a screen of one link
  ASSERT_TRUE(run.T().WaitQuiet(100));
  ASSERT_TRUE(run.T().Contains("Broadcast message")) << "the stray text was drawn over";

  run.T().Type("\x0c");
  ASSERT_TRUE(run.T().WaitUntil([&] { return !run.T().Contains("Broadcast"); }))
      << run.T().ScreenText();
  EXPECT_TRUE(SameScreen(before, TakeSnapshot(run.T())));
  EXPECT_TRUE(ShowsScreen(run.T(), page));
  // Nothing else changed: Ctrl-L is no key of the viewer's.
  run.T().Type(keys::kEnter);
  const std::vector<ScreenRow> second = PageScreen(25, 19, 30, 12, "Previous");
  ASSERT_TRUE(WaitForScreen(run.T(), second)) << ShowsScreen(run.T(), second).message();
  run.Quit();
}

TEST(TerminalKeysE2ETest, CtrlZStopsWithTheTerminalRestoredAndFgDrawsTheScreenAgain) {
  TempDirectory directory;
  WriteLong(directory, 30);
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  const std::vector<ScreenRow> page = PageScreen(25, 1, 18, 37, "Next");
  ASSERT_TRUE(WaitForScreen(run.T(), page)) << ShowsScreen(run.T(), page).message();
  const Snapshot before = TakeSnapshot(run.T());
  const termios raw = run.T().Modes();

  run.T().Type("\x1a");
  ASSERT_TRUE(run.T().WaitStopped()) << "not stopped\n" << run.T().ScreenText();
  // Stopped, the terminal is the shell's again: normal screen, cursor, no mouse
  // reporting, the modes from before the start.
  ExpectRestored(run.T());
  EXPECT_FALSE(run.T().Contains("line 1"));
  // The shell writes its prompt meanwhile.
  run.T().WriteFromOutside("\r\n[1]+  Stopped                 tessary long\r\n$ fg\r\n");

  run.T().Signal(SIGCONT);
  ASSERT_TRUE(run.T().WaitUntil([&] {
    return run.T().AlternateScreen() && !run.T().Contains("$ fg");
  })) << run.T().ScreenText();
  ASSERT_TRUE(WaitForScreen(run.T(), page)) << ShowsScreen(run.T(), page).message();
  EXPECT_TRUE(SameScreen(before, TakeSnapshot(run.T())));
  EXPECT_EQ(run.T().MouseMode(), 3) << "mouse reporting is on again";
  EXPECT_TRUE(PtyTerminal::SameModes(run.T().Modes(), raw)) << "the raw modes are back";
  EXPECT_FALSE(run.T().CursorVisible());
  // And it goes on where it was.
  run.T().Type(keys::kEnter);
  const std::vector<ScreenRow> second = PageScreen(25, 19, 30, 12, "Previous");
  ASSERT_TRUE(WaitForScreen(run.T(), second)) << ShowsScreen(run.T(), second).message();
  QuitWithNoticeOn(run.T(), 2);
  // The notice is printed on the normal screen below what the shell wrote there.
  const std::string normal = run.T().ScreenText();
  EXPECT_LT(normal.find("$ fg"), normal.find("Thank you for reading")) << normal;
}

// Stopped (Ctrl-Z, or a SIGTSTP from outside), the viewer has given the terminal
// back and the shell has taken it. Told to end then (a shell's kill sends SIGCONT
// after the signal to a stopped job), perhaps after a `bg` that continued it in the
// background first, the viewer ends with that signal's code and writes nothing
// more to the terminal, which keeps the modes from before the start.
struct EndedInTheBackground {
  const char* name;
  bool typedStop;  // Ctrl-Z, else SIGTSTP from outside
  bool bgFirst;    // continued in the background before the signal
  int signal;
};

// A long page's viewer past its index screen, under a stand-in shell that takes the
// terminal back whenever the viewer stops, as an interactive shell does.
ViewerRun LongPageUnderJobControl(const TempDirectory& directory) {
  WriteLong(directory, 30);
  PtyOptions options;
  options.shellTakesTerminalOnStop = true;
  ViewerRun run(directory, {"long"}, options);
  EXPECT_TRUE(run.PassIndexScreen());
  return run;
}

class TerminalKeysStoppedViewerE2ETest : public testing::TestWithParam<EndedInTheBackground> {};

TEST_P(TerminalKeysStoppedViewerE2ETest, EndsWhenToldAndContinued) {
  const EndedInTheBackground& c = GetParam();
  TempDirectory directory;
  ViewerRun run = LongPageUnderJobControl(directory);
  ASSERT_TRUE(run.T().WaitForText("line 18")) << run.T().ScreenText();

  if (c.typedStop) {
    run.T().Type("\x1a");
  } else {
    run.T().Signal(SIGTSTP);
  }
  ASSERT_TRUE(run.T().WaitStopped()) << run.T().ScreenText();
  ASSERT_TRUE(run.T().WaitForeground(false));
  ExpectRestored(run.T());
  const std::size_t written = run.T().Output().size();

  if (c.bgFirst) {
    run.T().Signal(SIGCONT);
    run.T().Drain(100);
    // Without the terminal it stops again before touching it.
    EXPECT_TRUE(run.T().WaitStopped()) << "state " << run.T().ProgramState();
    EXPECT_EQ(run.T().Output().size(), written) << "drawn from the background";
  }
  run.T().Signal(c.signal);
  run.T().Signal(SIGCONT);
  const std::optional<ExitStatus> status = run.T().WaitExit();
  ASSERT_TRUE(status) << "still there, state " << run.T().ProgramState();
  EXPECT_EQ(status->code, 128 + c.signal);
  EXPECT_EQ(run.T().Output().substr(written), "") << "written from the background";
  ExpectRestored(run.T());
}

INSTANTIATE_TEST_SUITE_P(
    TerminalKeysE2ETest, TerminalKeysStoppedViewerE2ETest,
    testing::Values(EndedInTheBackground{"CtrlZThenTerm", true, false, SIGTERM},
                    EndedInTheBackground{"CtrlZThenHangUp", true, false, SIGHUP},
                    EndedInTheBackground{"CtrlZThenInterrupt", true, false, SIGINT},
                    EndedInTheBackground{"StopSignalThenTerm", false, false, SIGTERM},
                    EndedInTheBackground{"CtrlZBgThenTerm", true, true, SIGTERM},
                    EndedInTheBackground{"StopSignalBgThenHangUp", false, true, SIGHUP}),
    [](const auto& param) { return std::string(param.param.name); });

// Continued in the background it stops again; brought back to the foreground
// (`fg`), it draws its screen again and goes on.
TEST(TerminalKeysE2ETest, AViewerContinuedInTheBackgroundGoesOnOnceBroughtBack) {
  TempDirectory directory;
  ViewerRun run = LongPageUnderJobControl(directory);
  const std::vector<ScreenRow> page = PageScreen(25, 1, 18, 37, "Next");
  ASSERT_TRUE(WaitForScreen(run.T(), page)) << ShowsScreen(run.T(), page).message();
  const Snapshot before = TakeSnapshot(run.T());

  run.T().Type("\x1a");
  ASSERT_TRUE(run.T().WaitStopped());
  ASSERT_TRUE(run.T().WaitForeground(false));
  const std::size_t written = run.T().Output().size();
  run.T().Signal(SIGCONT);
  run.T().Drain(100);
  ASSERT_TRUE(run.T().WaitStopped()) << "state " << run.T().ProgramState();
  EXPECT_EQ(run.T().Output().size(), written) << "drawn from the background";
  EXPECT_FALSE(run.T().AlternateScreen());

  run.T().GiveTerminalBack();
  ASSERT_TRUE(run.T().WaitForeground(true));
  run.T().Signal(SIGCONT);
  ASSERT_TRUE(WaitForScreen(run.T(), page)) << ShowsScreen(run.T(), page).message();
  EXPECT_TRUE(SameScreen(before, TakeSnapshot(run.T())));
  EXPECT_EQ(run.T().MouseMode(), 3) << "mouse reporting is on again";
  run.T().Type(keys::kEnter);
  const std::vector<ScreenRow> second = PageScreen(25, 19, 30, 12, "Previous");
  ASSERT_TRUE(WaitForScreen(run.T(), second)) << ShowsScreen(run.T(), second).message();
  QuitWithNoticeOn(run.T(), 2);
}

// A viewer started where job control is off (SIGTSTP ignored, as a shell without
// it leaves it) could not be continued: Ctrl-Z does nothing there.
TEST(TerminalKeysE2ETest, CtrlZDoesNothingWithoutJobControl) {
  TempDirectory directory;
  WriteLong(directory, 3);
  PtyOptions options;
  options.ignoredSignals = {SIGTSTP};
  ViewerRun run(directory, {"long"}, options);
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.T().WaitForText("line 3")) << run.T().ScreenText();
  run.T().Type("\x1a");
  run.T().Drain(200);
  EXPECT_TRUE(run.T().Running());
  EXPECT_TRUE(run.T().AlternateScreen());
  EXPECT_TRUE(run.T().Contains("line 3"));
  run.Quit();
}

TEST(TerminalKeysE2ETest, TheWheelPagesALongPageAndDoesNothingElsewhere) {
  TempDirectory directory;
  WriteLong(directory, 30);
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  const std::vector<ScreenRow> first = PageScreen(25, 1, 18, 37, "Next");
  const std::vector<ScreenRow> second = PageScreen(25, 19, 30, 12, "Previous");
  ASSERT_TRUE(WaitForScreen(run.T(), first)) << ShowsScreen(run.T(), first).message();

  // Up on the first screen, which has no "Previous": nothing, but the pointer
  // follows the mouse.
  run.T().Type(Wheel(false, 40, 10));
  ASSERT_TRUE(WaitForScreen(run.T(), first, 1, {40, 10}))
      << ShowsScreen(run.T(), first, 1, {40, 10}).message();
  ASSERT_TRUE(run.T().WaitQuiet(100));
  EXPECT_TRUE(ShowsScreen(run.T(), first, 1, {40, 10}));

  // Down anywhere on the screen follows "Next", up then "Previous".
  run.T().Type(Wheel(true, 40, 10));
  ASSERT_TRUE(WaitForScreen(run.T(), second, 1, {40, 10}))
      << ShowsScreen(run.T(), second, 1, {40, 10}).message();
  run.T().Type(Wheel(true, 40, 10));  // the last screen has no "Next"
  ASSERT_TRUE(run.T().WaitQuiet(100));
  EXPECT_TRUE(ShowsScreen(run.T(), second, 1, {40, 10}));
  run.T().Type(Wheel(false, 70, 3));
  ASSERT_TRUE(WaitForScreen(run.T(), first, 1, {70, 3}))
      << ShowsScreen(run.T(), first, 1, {70, 3}).message();

  // On the help screen the wheel does nothing, then or after it.
  run.T().Type(keys::kF1);
  ASSERT_TRUE(run.T().WaitForText("Press any key or click")) << run.T().ScreenText();
  run.T().Type(Wheel(true, 70, 3));
  ASSERT_TRUE(run.T().WaitQuiet(100));
  EXPECT_TRUE(run.T().Contains("Press any key or click"));
  run.T().Type("x");
  ASSERT_TRUE(WaitForScreen(run.T(), first, 1, {70, 3}))
      << ShowsScreen(run.T(), first, 1, {70, 3}).message();
  ASSERT_TRUE(run.T().WaitQuiet(100));
  EXPECT_TRUE(ShowsScreen(run.T(), first, 1, {70, 3}));
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
