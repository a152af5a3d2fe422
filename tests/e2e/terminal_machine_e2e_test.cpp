// The terminal machine in a real terminal: the probe program draws through the
// text console and shows each keystroke; the tests read the emulated screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "probe_e2e_support.h"

namespace tessary::e2e {
namespace {

// The probe in a terminal, as every case of this file starts it.
class TerminalMachineE2ETest : public ProbeFixture {};

// Cell and Text take the column first, then the row, both counted from 1, so Cell(80, 24) is the
// last column of the row above the bottom one.
TEST_F(TerminalMachineE2ETest, DrawsGlyphsAndColoursInTheAlternateScreen) {
  Start();
  EXPECT_TRUE(T().AlternateScreen());
  EXPECT_EQ(T().MouseMode(), 3) << "button and any-motion tracking";
  // The last setting of a private mode in the output is what holds now: h turns it on, l turns it
  // off.
  EXPECT_EQ(LastModeSetting(T().Output(), "?1006"), 'h') << "SGR mouse encoding";
  EXPECT_EQ(T().Row(2), "rows 25 mode 03 display 08 mouse yes");
  EXPECT_EQ(T().Text(1, 4, 7), "╔═╗☺←¢■");
  // In the PC's character set ☺ is code 01h and ← is 1Bh, which a terminal would take as a control
  // and as the start of an escape sequence. They have to be sent as Unicode characters.
  EXPECT_EQ(T().Output().find('\x01'), std::string::npos) << "a raw control byte was sent";

  // Yellow (PC 14) on blue (PC 1): the 256-colour entries nearest the VGA's, 227
  // (#FFFF5F) and 19 (#0000AF).
  const ScreenCell yellow = T().Cell(5, 3);
  EXPECT_EQ(yellow.text, "Y");
  // In the 6x6x6 colour cube an entry is 16 + 36r + 6g + b, with levels from 0 to 5: 16 + 180 + 30
  // + 1 = 227 for yellow, 16 + 3 = 19 for blue.
  EXPECT_EQ(yellow.foreground, 227);
  EXPECT_EQ(yellow.background, 19);
  const ScreenCell blinking = T().Cell(25, 3);
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.foreground, 231);
  // The cell blinks on plain black. Were the attribute's top bit taken for intensity, the
  // background would be a bright colour instead.
  EXPECT_EQ(blinking.background, 16);
  // Entry 248 is on the grey ramp: 8 + 10 * (248 - 232) = 168, or #A8A8A8, the nearest to the
  // VGA's #AAAAAA.
  EXPECT_EQ(T().Cell(40, 3).foreground, 248) << "grey is explicit, not the default colour";
  EXPECT_EQ(T().Cell(40, 3).background, 16);
  EXPECT_EQ(T().Cell(60, 3).foreground, 16);
  EXPECT_EQ(T().Cell(60, 3).background, 248);
  const ScreenCell corner = T().Cell(80, 24);
  EXPECT_EQ(corner.text, "Z");
  EXPECT_EQ(corner.foreground, 231);
  EXPECT_EQ(corner.background, 124) << "PC red is #AA0000, entry 124 (#AF0000)";

  // The cursor stands after the last text written, "keys 0" on row 12.
  EXPECT_TRUE(T().CursorVisible());
  EXPECT_EQ(T().CursorRow(), 12);
  // The six characters of "keys 0" fill columns 1 to 6, which leaves the cursor in column 7.
  EXPECT_EQ(T().CursorColumn(), 7);
  Key("h");
  EXPECT_FALSE(T().CursorVisible());
}

// Cells with extra characters reach the terminal as those characters, a wide one
// over two cells; the controls among them arrive as U+FFFD, never raw.
TEST_F(TerminalMachineE2ETest, ExtraCharactersReachTheTerminalAsThemselves) {
  Start();
  Key("u");
  // These nine characters take one column each, so the first wide one begins in column 10.
  EXPECT_EQ(T().Text(1, 17, 9), "Z\u00FCrich \u0150 ") << T().ScreenText();
  EXPECT_EQ(T().Cell(10, 17).text, "\u6F22");
  EXPECT_EQ(T().Cell(11, 17).text, "") << "the right half of a wide character";
  // The width counts columns, not characters: two wide characters (10 to 13), a bar (14), the wide
  // emoji (15 and 16) and a bar (17) make eight columns but five characters.
  EXPECT_EQ(T().Text(10, 17, 8), "\u6F22\u5B57|\U0001F600|");
  // The escape is shown as the visible symbol U+241B, which leaves the "[31m" after it as plain
  // text in columns 23 to 26.
  EXPECT_EQ(T().Text(18, 17, 10), "\u00E9 \uFFFD\uFFFD\u241B[31mx");
  EXPECT_EQ(T().Cell(15, 17).foreground, 227) << "in the cells' colours, yellow";
  EXPECT_EQ(T().Cell(15, 17).background, 19) << "on blue";
  const std::string& output = T().Output();
  // C2 9B is the UTF-8 form of U+009B, a single character that can open a control sequence just as
  // ESC [ does.
  EXPECT_EQ(output.find("\xC2\x9B"), std::string::npos) << "a C1 control was sent";
  EXPECT_EQ(output.find("\xE2\x80\xAE"), std::string::npos) << "a bidirectional override was sent";
  EXPECT_EQ(output.find("\x1b[31m"), std::string::npos) << "the document's escape was sent";
  Quit();
  // The search covers the whole screen because the row of the printed text is not fixed. The empty
  // right half of a wide character adds nothing to the string.
  EXPECT_NE(T().ScreenText().find("Z\u00FCrich \u0150 \u6F22"), std::string::npos)
      << "the screen printed at exit keeps them: " << T().ScreenText();
}

TEST_F(TerminalMachineE2ETest, KeysArriveAsBiosKeystrokes) {
  Start();
  struct KeyCase {
    const char* bytes;
    const char* shown;
  };
  // The probe shows the character code, then the scan code. Keys without a character have 00 first
  // (Up is 00 48), and é, which has no key of its own, has its PC code 82h with scan code 00.
  // Several sequences stand for one key: ESC [ A and ESC O A are both Up, ESC O P and ESC [ [ A
  // both F1. ESC before a letter is Alt, so ESC x gives 00 2D.
  const KeyCase cases[] = {
      {"\x1b[A", "key 00 48"},  {"\x1bOA", "key 00 48"},   {"\x1bOP", "key 00 3B"},
      {"\x1b[[A", "key 00 3B"}, {"\x1b[21~", "key 00 44"}, {"\x1b[6~", "key 00 51"},
      {"\r", "key 0D 1C"},      {"\xc3\xa9", "key 82 00"}, {"\x1bx", "key 00 2D"},
      {"\x7f", "key 08 0E"},    {"\x1b", "key 1B 01"},     {"\x1b[1;5D", "key 00 73"},
  };
  for (const KeyCase& c : cases) {
    Key(c.bytes);
    EXPECT_EQ(T().Text(1, 10, 9), c.shown) << "for the bytes of " << c.shown;
  }
  // F11 exists only for the enhanced keyboard functions: the probe never sees it.
  T().Type("\x1b[23~");
  // F11 is sent with Type, outside the count in keys_, because no keystroke is expected from it.
  // Had it got through, the total checked below would be one too high.
  Key("z");
  EXPECT_EQ(T().Text(1, 10, 9), "key 7A 2C");
  EXPECT_TRUE(T().Contains("keys " + std::to_string(keys_)));
}

// An escape byte is both the Esc key and the start of longer sequences, and what follows it
// decides. Esc has to be on the screen before the bracket is typed, or the two bytes could be read
// as the start of one sequence.
TEST_F(TerminalMachineE2ETest, EscFollowedLaterByAKeyIsTwoKeys) {
  Start();
  Key("\x1b");
  EXPECT_EQ(T().Text(1, 10, 9), "key 1B 01");
  Key("[");
  EXPECT_EQ(T().Text(1, 10, 9), "key 5B 1A");
}

TEST_F(TerminalMachineE2ETest, ExitRestoresTheTerminalAndLeavesTheScreenReadable) {
  Start();
  T().Type("q");
  const std::optional<ExitStatus> status = T().WaitExit();
  // An empty status means that no exit was seen. The assertion ends the test there, before the
  // status is dereferenced.
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(status->signal, 0);
  ExpectRestored(T());
  ExpectScreenPrinted(T());
  EXPECT_EQ(T().Row(8), "");
}

TEST_F(TerminalMachineE2ETest, ExitCodeIsPassedOn) {
  Start();
  T().Type("x");
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  ExpectRestored(T());
}

TEST_F(TerminalMachineE2ETest, AnExitAroundTheMachineStillRestoresTheTerminal) {
  Start();
  T().Type("d");
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status);
  // The code differs from the 0 of "q" and the 3 of "x", so this way out cannot be mistaken for
  // one of those.
  EXPECT_EQ(status->code, 5);
  ExpectRestored(T());
}

TEST_F(TerminalMachineE2ETest, RunTimeErrorEndsWithItsNumber) {
  Start();
  T().Type("r");
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status);
  // The error's number serves twice, as the exit code and in the message left on the screen.
  EXPECT_EQ(status->code, 101);
  EXPECT_TRUE(T().Contains("Runtime error 101 at 0002:0010.")) << T().ScreenText();
  ExpectRestored(T());
}

TEST_F(TerminalMachineE2ETest, CtrlCIsCtrlBreak) {
  Start();
  T().Type("\x03");
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status);
  // 130 is 128 + 2, the number of SIGINT. The process still exits by itself, as the zero signal
  // below shows.
  EXPECT_EQ(status->code, 130);
  EXPECT_EQ(status->signal, 0);
  EXPECT_TRUE(T().Contains("^C")) << T().ScreenText();
  ExpectRestored(T());
}

class TerminalMachineTerminationE2ETest : public ProbeFixture,
                                          public testing::WithParamInterface<int> {};

// These signals are requests to end, so the process finishes with an ordinary exit: SIGTERM (15)
// gives code 143 and a signal of 0. A crash, tested further down, has to end by the signal itself.
TEST_P(TerminalMachineTerminationE2ETest, RestoresPrintsTheScreenAndExitsWith128PlusTheSignal) {
  Start();
  T().Signal(GetParam());
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 128 + GetParam());
  EXPECT_EQ(status->signal, 0);
  ExpectRestored(T());
  ExpectScreenPrinted(T());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalMachineTerminationE2ETest,
                         testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const testing::TestParamInfo<int>& signal) {
                           // The abbreviation lacks the "SIG" ("TERM", "HUP"), and it is plain
                           // letters, as a test name requires. The function returns null for a
                           // number it does not know, so the values above must be signals with a
                           // name.
                           return std::string(sigabbrev_np(signal.param));
                         });

TEST_F(TerminalMachineE2ETest, CrashRestoresTheTerminalAndDiesOfTheSignal) {
  struct CrashCase {
    const char* key;  // null: the signal comes from outside
    int signal;
  };
  for (const CrashCase c :
       {CrashCase{"c", SIGSEGV}, CrashCase{"a", SIGABRT}, CrashCase{nullptr, SIGBUS},
        CrashCase{nullptr, SIGFPE}, CrashCase{nullptr, SIGILL}}) {
    SCOPED_TRACE(sigabbrev_np(c.signal));
    // A new probe begins at "keys 0" in every pass, and the fixture's own count has to begin there
    // with it.
    keys_ = 0;
    Start();
    // With a key, the probe brings the signal on itself; without one, the signal is sent to a
    // process that is running normally. Both ways have to restore the terminal.
    if (c.key != nullptr) {
      T().Type(c.key);
    } else {
      T().Signal(c.signal);
    }
    const std::optional<ExitStatus> status = T().WaitExit();
    ASSERT_TRUE(status);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's handler, chained behind ours, reports the crash and exits.
    EXPECT_TRUE(status->signal == c.signal || status->code != 0);
#else
    // Dying of the signal, rather than exiting with a code, lets the parent process see that it
    // was a crash.
    EXPECT_EQ(status->signal, c.signal);
#endif
    ExpectRestored(T());
  }
}

TEST_F(TerminalMachineE2ETest, ResizeCentresTheScreenAndATooSmallTerminalShowsANotice) {
  Start();
  // Half of the spare room goes to the left and top: (100 - 80) / 2 = 10 columns and (31 - 25) / 2
  // = 3 rows. Text from column 20, row 7 therefore moves to column 30, row 10, and the top left
  // corner to column 11, row 4.
  T().Resize(100, 31);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Text(30, 10, 26) == "Unable to open missing.tsy"; }))
      << T().ScreenText();
  EXPECT_EQ(T().Text(11, 4, 11), "Probe ready");
  EXPECT_EQ(T().Cell(5, 2).background, 16) << "the border around the screen is black";

  T().Resize(70, 20);
  ASSERT_TRUE(T().WaitForText("Tessary needs a terminal of 80x25")) << T().ScreenText();
  // The notice is centred as well: its 33 characters leave (70 - 33) / 2 = 18 columns before it,
  // rounded down, and row 11 is 20 / 2 + 1.
  EXPECT_EQ(T().Row(11), std::string(18, ' ') + "Tessary needs a terminal of 80x25");

  T().Resize(80, 25);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Text(20, 7, 26) == "Unable to open missing.tsy"; }))
      << T().ScreenText();
  EXPECT_FALSE(T().Contains("Tessary needs"));
  Quit();
}

TEST_F(TerminalMachineE2ETest, MouseReportsMoveThePointerAndCountPresses) {
  Start();
  // Positions are reported in pixels of 8x8 cells counted from 0: column 10 gives (10 - 1) * 8 =
  // 72 and row 5 gives (5 - 1) * 8 = 32.
  T().MouseClick(0, 10, 5);
  ASSERT_TRUE(T().WaitForText("mouse 72 32 buttons 0 presses 1 0 0")) << T().ScreenText();
  // The terminal numbers the buttons left 0, middle 1, right 2, while the mouse driver's mask has
  // left 1, right 2, middle 4. Terminal button 2 thus shows as mask 2 and in the second count. The
  // left count is back at 0, since the counts cover the presses since the previous report.
  T().MousePress(2, 3, 4);
  ASSERT_TRUE(T().WaitForText("mouse 16 24 buttons 2 presses 0 1 0")) << T().ScreenText();
  T().MouseRelease(2, 3, 4);
  T().MousePress(1, 1, 1);
  ASSERT_TRUE(T().WaitForText("mouse 0 0 buttons 4 presses 0 0 1")) << T().ScreenText();
  T().MouseRelease(1, 1, 1);
  T().MouseMove(80, 25);
  ASSERT_TRUE(T().WaitForText("mouse 632 192 buttons 0")) << T().ScreenText();

  // In a larger terminal, cells count from the centred screen's corner.
  T().Resize(100, 31);
  // The screen's corner is at column 11, row 4, so this is its second column and second row: (12 -
  // 10 - 1) * 8 = 8 and (5 - 3 - 1) * 8 = 8.
  T().MouseMove(12, 5);
  ASSERT_TRUE(T().WaitForText("mouse 8 8 buttons 0")) << T().ScreenText();
}

TEST_F(TerminalMachineE2ETest, SoftwarePointerIsDrawnOverTheCellUnderIt) {
  Start();
  Key("p");
  T().MouseMove(5, 6);
  // A mouse movement adds nothing to the count of keys, so the drawn pointer itself is what the
  // test waits for.
  ASSERT_TRUE(T().WaitUntil([&] { return T().Cell(5, 6).text == "█"; })) << T().ScreenText();
  EXPECT_EQ(T().Cell(5, 6).foreground, 231);
  EXPECT_EQ(T().Cell(5, 6).background, 124);
  T().MouseMove(6, 6);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Cell(6, 6).text == "█"; })) << T().ScreenText();
  // The cell that the pointer left has to get back its own character and colours, here a blank on
  // black.
  EXPECT_EQ(T().Cell(5, 6).text, " ");
  EXPECT_EQ(T().Cell(5, 6).background, 16);
}

TEST_F(TerminalMachineE2ETest, ChildGetsANormalTerminalAndTheScreenComesBack) {
  // The child splits the list from stty into lines and looks for one that is exactly "icanon", so
  // "-icanon", the raw state, does not match. The half second of sleep keeps the child in place
  // while the terminal's modes are examined.
  Start({}, {"/bin/sh", "-c",
             "if stty -a | tr ' ;' '\\n\\n' | grep -qx icanon; then printf child-cooked; else "
             "printf child-raw; fi; sleep 0.5; exit 7"});
  T().Type("e");
  // Waiting for the common start of both answers lets a raw terminal fail at the next check, with
  // the answer on the screen, instead of running into the time limit.
  ASSERT_TRUE(T().WaitForText("child-")) << T().ScreenText();
  EXPECT_TRUE(T().Contains("child-cooked"));
  EXPECT_FALSE(T().AlternateScreen());
  EXPECT_EQ(T().MouseMode(), 0);
  EXPECT_TRUE(PtyTerminal::SameModes(T().Modes(), T().InitialModes()));

  ASSERT_TRUE(T().WaitForText("child exit 7")) << T().ScreenText();
  EXPECT_TRUE(T().AlternateScreen());
  EXPECT_EQ(T().MouseMode(), 3);
  EXPECT_EQ(T().Row(1), "Probe ready") << "everything is drawn again";
  EXPECT_EQ(T().Text(5, 3, 6), "Yellow");
}

TEST_F(TerminalMachineE2ETest, CtrlCTypedToAChildEndsTheChildOnly) {
  Start({}, {"/bin/sleep", "5"});
  T().Type("e");
  // Once the child has the terminal in its normal modes, Ctrl-C is a signal.
  ASSERT_TRUE(T().WaitUntil([&] {
    return !T().AlternateScreen() && PtyTerminal::SameModes(T().Modes(), T().InitialModes());
  })) << T().ScreenText();
  T().Type("\x03");
  ASSERT_TRUE(T().WaitForText("child exit 130")) << T().ScreenText();
  EXPECT_TRUE(T().Running());
  Quit();
}

TEST_F(TerminalMachineE2ETest, AProgramThatCannotStartGivesMinusOne) {
  Start({}, {"/nonexistent/program"});
  T().Type("e");
  // -1 lies outside the 0 to 255 of real exit codes, so a failed start cannot be confused with a
  // program that ran.
  ASSERT_TRUE(T().WaitForText("child exit -1")) << T().ScreenText();
  EXPECT_TRUE(T().AlternateScreen());
}

TEST_F(TerminalMachineE2ETest, StopFromOutsideRestoresAndContinueRedraws) {
  Start();
  // SIGTSTP, unlike SIGSTOP, can be caught, which gives the program time to put the terminal in
  // order before it stops.
  T().Signal(SIGTSTP);
  ASSERT_TRUE(T().WaitStopped());
  EXPECT_FALSE(T().AlternateScreen());
  EXPECT_TRUE(PtyTerminal::SameModes(T().Modes(), T().InitialModes()));
  T().Signal(SIGCONT);
  ASSERT_TRUE(T().WaitUntil([&] { return T().AlternateScreen() && T().Contains("Probe ready"); }))
      << T().ScreenText();
  EXPECT_EQ(T().Text(5, 3, 6), "Yellow");
  Quit();
}

TEST_F(TerminalMachineE2ETest, BellRingsTheTerminalBell) {
  Start();
  Key("b");
  EXPECT_EQ(T().Bells(), 1);
}

TEST_F(TerminalMachineE2ETest, ChangingOneLineSendsLittleAndTheScreenDiffersOnlyThere) {
  Start();
  // The output only grows, so differences in its size give the bytes sent for each key.
  const std::size_t before = T().Output().size();
  Key("z");
  const std::size_t oneKey = T().Output().size() - before;
  EXPECT_LT(oneKey, 200u) << "a key that changes two short texts redrew more";
  Key("n");
  // An 80x25 screen has 2000 cells, so this key's output comes to more than one byte for every
  // cell.
  EXPECT_GT(T().Output().size() - before - oneKey, 2000u);
  // Row drops trailing blanks, so a length of 80 shows that the last row is filled up to the
  // bottom right corner.
  EXPECT_EQ(T().Row(25).size(), 80u);
}

TEST_F(TerminalMachineE2ETest, TallTerminalStartsWithFiftyRows) {
  PtyOptions options;
  options.rows = 60;
  Start(options);
  // The 50-row screen in 60 rows leaves (60 - 50) / 2 = 5 rows above it, which puts its first row
  // at 6.
  EXPECT_EQ(T().Row(6), "Probe ready") << T().ScreenText();
  EXPECT_EQ(T().Row(7), "rows 50 mode 03 display 08 mouse yes");
}

// The BIOS answers follow the terminal's rows: 24 rows of text modes in a 24-row
// terminal, an EGA (display 04h) whose 8x8 font gives 43 rows from 43 to 49 rows.
TEST_F(TerminalMachineE2ETest, TheTerminalsRowsGiveTheModesRowsAndTheAdapter) {
  // The row of the report is half the spare rows, rounded down, plus 2: for 42 rows (42 - 25) / 2
  // = 8 gives 10, and for 49 rows 12 gives 14. The cases stand on both sides of each change, at 24
  // and 25, 42 and 43, 49 and 50.
  const struct {
    int terminalRows;
    int reportRow;  // the probe's second row, on a screen centred in the terminal
    const char* report;
  } cases[] = {
      {24, 2, "rows 24 mode 03 display 08 mouse yes"},
      {25, 2, "rows 25 mode 03 display 08 mouse yes"},
      {42, 10, "rows 25 mode 03 display 08 mouse yes"},
      {43, 11, "rows 25 mode 03 display 04 mouse yes"},
      {49, 14, "rows 25 mode 03 display 04 mouse yes"},
      {50, 2, "rows 50 mode 03 display 08 mouse yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminalRows);
    PtyOptions options;
    options.rows = c.terminalRows;
    Start(options);
    EXPECT_EQ(T().Row(c.reportRow), c.report) << T().ScreenText();
    Quit();
  }
}

TEST_F(TerminalMachineE2ETest, NoColourGivesAMonochromeDisplay) {
  PtyOptions options;
  options.environment = {{"NO_COLOR", "1"}};
  Start(options);
  EXPECT_EQ(T().Row(2), "rows 25 mode 07 display 07 mouse yes");
  // -1 is the terminal's default colour. Without colours, the attribute has to be carried by bold,
  // reverse and blink.
  EXPECT_EQ(T().Cell(5, 3).foreground, -1);
  EXPECT_EQ(T().Cell(5, 3).background, -1);
  EXPECT_TRUE(T().Cell(5, 3).bold) << "1Eh is intense on a monochrome display";
  EXPECT_TRUE(T().Cell(60, 3).reverse) << "70h is reverse";
  EXPECT_TRUE(T().Cell(25, 3).blink);
}

TEST_F(TerminalMachineE2ETest, EightColourTerminalShowsBrightColoursWithoutBold) {
  PtyOptions options;
  options.term = "xterm";
  options.environment = {{"VTE_VERSION", std::nullopt}};
  Start(options);
  // Yellow on blue, as links are drawn: xterm's yellow on black, readable as it is.
  const ScreenCell yellow = T().Cell(5, 3);
  // PC colours have blue as bit 0 and red as bit 2, the terminal's the other way round. Yellow, 14
  // without its intensity bit, is 6 (red and green), which becomes 3.
  EXPECT_EQ(yellow.foreground, 3);
  EXPECT_FALSE(yellow.bold);
  EXPECT_EQ(yellow.background, 0);
}

TEST_F(TerminalMachineE2ETest, TerminalWithoutMouseReportingHasNoDriver) {
  PtyOptions options;
  options.term = "ansi";
  Start(options);
  EXPECT_EQ(T().Row(2), "rows 25 mode 03 display 08 mouse no");
  // No mouse mode may be switched on in a terminal whose type does not offer it.
  EXPECT_EQ(T().MouseMode(), 0);
}

TEST(TerminalMachineTerminalTypeE2ETest, RefusesATerminalThatCannotPlaceTheCursor) {
  PtyOptions options;
  options.term = "dumb";
  // The terminal is made directly, without the fixture, because the program ends before there is a
  // probe screen.
  PtyTerminal terminal(ProbeCommand(), options);
  const std::optional<ExitStatus> status = terminal.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(terminal.Contains("tessary: the terminal type \"dumb\" cannot place the cursor"))
      << terminal.ScreenText();
  EXPECT_TRUE(PtyTerminal::SameModes(terminal.Modes(), terminal.InitialModes()));
}

TEST(TerminalMachineDetachedE2ETest, RefusesToRunWithoutATerminal) {
  const DetachedRun run = RunDetached({kProbe});
  EXPECT_EQ(run.status.code, 1);
  EXPECT_NE(run.error.find("must be a terminal"), std::string::npos) << run.error;
  // The refusal goes to the error stream alone; not even an escape sequence may end up in
  // redirected output.
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace tessary::e2e
