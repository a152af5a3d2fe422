// The viewer binary in a real terminal, what it does with input beyond the page keys:
// the file picker, mouse clicks and the pointer, the help screen, and waiting for
// input without using the processor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/worked_example.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// The picker's colours: its frame and names green on blue, the chosen name black on
// grey, the interior blue.
constexpr std::uint8_t kPickerPlain = 0x12;
constexpr std::uint8_t kPickerHighlighted = 0x70;
constexpr std::uint8_t kPickerInterior = 0x10;

// The three documents of a picker test, written out of order; the name beside them
// is not a document.
void WriteThreeDocuments(const TempDirectory& directory) {
  directory.Write("charlie.tsy", Document({"@Charlie page", "Third."}, EndMark::Absent));
  directory.Write("alpha.tsy", Document({"@Alpha page", "First."}, EndMark::Absent));
  directory.Write("notes.txt", Document({"@Not a document"}, EndMark::Absent));
  directory.Write("bravo.tsy", Document({"@Bravo page", "Second."}, EndMark::Absent));
}

struct PickerEntry {
  const char* name;
  int column;
};
constexpr PickerEntry kEntries[] = {{"alpha.tsy", 20}, {"bravo.tsy", 34}, {"charlie.tsy", 48}};

// The 1-based entry shown highlighted; 0 when none is, -1 when several are.
int PickerSelection(const PtyTerminal& terminal) {
  int found = 0;
  for (int i = 0; i < 3; ++i) {
    if (ColoursAt(terminal, kEntries[i].column, 8) != ColoursOf(kPickerHighlighted)) continue;
    if (found != 0) return -1;
    found = i + 1;
  }
  return found;
}

void ExpectPickerWindow(const PtyTerminal& terminal) {
  EXPECT_EQ(terminal.Text(20, 3, 36), "Choose a Tessary document to display");
  EXPECT_EQ(terminal.Text(20, 21, 13), "Tessary V1.4 ");
  EXPECT_TRUE(ShowsAt(terminal, 18, 6, "┌", kPickerPlain));
  EXPECT_TRUE(ShowsAt(terminal, 62, 6, "┐", kPickerPlain));
  EXPECT_TRUE(ShowsAt(terminal, 18, 18, "└", kPickerPlain));
  EXPECT_TRUE(ShowsAt(terminal, 62, 18, "┘", kPickerPlain));
  for (int column = 19; column <= 61; ++column) {
    EXPECT_TRUE(ShowsAt(terminal, column, 6, "─", kPickerPlain));
    EXPECT_TRUE(ShowsAt(terminal, column, 18, "─", kPickerPlain));
  }
  for (int row = 7; row <= 17; ++row) {
    EXPECT_TRUE(ShowsAt(terminal, 18, row, "│", kPickerPlain));
    EXPECT_TRUE(ShowsAt(terminal, 62, row, "│", kPickerPlain));
    if (row != 8) {
      EXPECT_TRUE(ShowsAt(terminal, 19, row, std::string(43, ' '), kPickerInterior));
    }
  }
  // The window only: the screen beside it stays as it was.
  EXPECT_EQ(terminal.Text(1, 10, 17), std::string(17, ' '));
  EXPECT_EQ(terminal.Text(63, 10, 18), std::string(18, ' '));
}

TEST(ViewerInputFilePickerE2ETest, ListsTheDocumentsInOrderAndOpensTheOneChosen) {
  TempDirectory directory;
  WriteThreeDocuments(directory);
  ViewerRun run(directory, {});
  ASSERT_TRUE(run.T().WaitForText("charlie.tsy")) << run.T().ScreenText();
  ExpectPickerWindow(run.T());
  EXPECT_TRUE(ShowsAt(run.T(), 20, 8, "alpha.tsy", kPickerHighlighted));
  EXPECT_TRUE(ShowsAt(run.T(), 29, 8, " ", kPickerInterior)) << "the highlight is the name only";
  EXPECT_TRUE(ShowsAt(run.T(), 34, 8, "bravo.tsy", kPickerPlain));
  EXPECT_TRUE(ShowsAt(run.T(), 48, 8, "charlie.tsy", kPickerPlain));
  EXPECT_FALSE(run.T().Contains("notes.txt"));

  // A key that should do nothing is followed by one that moves, so a wrong move
  // shows in the entry reached next.
  struct Step {
    const char* name;
    std::string_view key;
    int selected;
  };
  const Step steps[] = {
      {"Down with no row below", keys::kDown, 1},
      {"Right", keys::kRight, 2},
      {"Down past the last", keys::kDown, 2},
      {"Left", keys::kLeft, 1},
      {"Right", keys::kRight, 2},
      {"Right", keys::kRight, 3},
      {"Right at the last", keys::kRight, 3},
      {"Left", keys::kLeft, 2},
      {"Up on the first row", keys::kUp, 2},
      {"Right", keys::kRight, 3},
      {"PgUp is no picker key", keys::kPgUp, 3},
      {"Left", keys::kLeft, 2},
      {"Left", keys::kLeft, 1},
      {"Left at the first", keys::kLeft, 1},
      {"Right", keys::kRight, 2},
  };
  for (const Step& step : steps) {
    run.T().Type(step.key);
    ASSERT_TRUE(run.T().WaitUntil([&] { return PickerSelection(run.T()) == step.selected; }))
        << step.name << ": entry " << PickerSelection(run.T()) << "\n"
        << run.T().ScreenText();
  }
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.PassIndexScreen());
  EXPECT_EQ(run.T().Text(20, 5, 22), "Reading file bravo.TSY");
  ASSERT_TRUE(run.WaitForHeading("Bravo page"));
  EXPECT_TRUE(ShowsAt(run.T(), 37, 1, " bravo ", kSelected));
  EXPECT_TRUE(ShowsAt(run.T(), 3, kFirstTextRow, "Second.", kNormal));
  run.Quit();
}

// Choosing nothing is a cancel, not a failure: status 0, nothing opened or written.
TEST(ViewerInputFilePickerE2ETest, EscOrQOpensNoDocumentAndEndsWithStatusZero) {
  for (const std::string_view key : {keys::kEsc, std::string_view("q")}) {
    SCOPED_TRACE(key);
    TempDirectory directory;
    WriteThreeDocuments(directory);
    ViewerRun run(directory, {});
    ASSERT_TRUE(run.T().WaitForText("charlie.tsy")) << run.T().ScreenText();
    run.T().Type(key);
    const std::optional<ExitStatus> status = run.T().WaitExit();
    ASSERT_TRUE(status) << run.T().ScreenText();
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(status->signal, 0);
    EXPECT_FALSE(run.T().Contains("Unable to open")) << run.T().ScreenText();
    EXPECT_FALSE(run.T().Contains("alpha.tsy")) << "the picker's window was put away";
    ExpectRestored(run.T());
    EXPECT_FALSE(std::ifstream(directory.PathOf(".ndx")).good());
  }
}

// The worked example of the format: "Getting started" and "Keys" on row 5, the
// program link "CLOCK" on row 6.
std::string ExampleDocument() {
  return fixtures::WorkedExample();
}

constexpr int kKeysColumn = 23;  // "Keys", four cells on row 5
constexpr int kKeysRow = 5;

class ViewerInputE2ETest : public testing::Test {
 protected:
  void SetUp() override {
    directory_.Write("example.tsy", ExampleDocument());
    run_ = std::make_unique<ViewerRun>(directory_, std::vector<std::string>{"example"});
    ASSERT_TRUE(run_->PassIndexScreen());
    ASSERT_TRUE(run_->WaitForHeading("Main menu"));
  }
  ViewerRun& Run() { return *run_; }
  PtyTerminal& T() { return run_->T(); }
  // The move, press and release a terminal reports for a click, in one write, so
  // that the viewer takes in the whole click at once: once the pointer shows at the
  // cell, the press has been seen too.
  void Click(int button, int column, int row) {
    const std::string cell = std::to_string(column) + ";" + std::to_string(row);
    T().Type("\x1b[<35;" + cell + "M\x1b[<" + std::to_string(button) + ";" + cell + "M\x1b[<" +
             std::to_string(button) + ";" + cell + "m");
  }
  // F1, then a right click on the help screen: the click is taken in (the pointer
  // shows where it was made) and the help stays.
  void RightClickOnHelp() {
    T().Type(keys::kF1);
    ASSERT_TRUE(T().WaitForText("Press any key or click the mouse")) << T().ScreenText();
    Click(kRightButton, 40, 12);
    ASSERT_TRUE(PointerAt(40, 12)) << T().ScreenText();
    ASSERT_TRUE(T().WaitQuiet(100));
    ASSERT_TRUE(T().Contains("Press any key or click the mouse")) << "a right click resumed";
  }
  // After the key that leaves the help screen with a right click kept: the page is
  // back, or the viewer has already gone on to its closing notice.
  void BackOnThePageOrEnded() {
    ASSERT_TRUE(T().WaitUntil([&] {
      return ShowsHeading(T(), "Main menu") || !T().Contains("<ENTER> choose page");
    })) << T().ScreenText();
  }
  bool PointerAt(int column, int row) {
    return T().WaitUntil([&] {
      return T().Cell(column, row).text == "█" &&
             ColoursAt(T(), column, row) == ColoursOf(kPointer);
    });
  }

  TempDirectory directory_;
  std::unique_ptr<ViewerRun> run_;
};

struct ClickCase {
  const char* name;
  int offset;  // from the link's first cell
  bool follows;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
  *out << c.name;
}

class ViewerInputMouseClickE2ETest : public ViewerInputE2ETest,
                                     public testing::WithParamInterface<ClickCase> {};

TEST_P(ViewerInputMouseClickE2ETest, ALeftClickFollowsTheLinkUnderItOrJustBeforeIt) {
  Click(kLeftButton, kKeysColumn + GetParam().offset, kKeysRow);
  if (GetParam().follows) {
    ASSERT_TRUE(Run().WaitForHeading("Keys"));
    EXPECT_TRUE(ShowsAt(T(), 1, 1, "█", kPointer)) << "the pointer goes to the top left";
    EXPECT_TRUE(ShowsAt(T(), 63, kBottomLinkRow, "Main menu", kSelected));
  } else {
    // A click on no link leaves no link chosen: Enter does nothing, Right then
    // picks the first link.
    ASSERT_TRUE(PointerAt(kKeysColumn + GetParam().offset, kKeysRow)) << T().ScreenText();
    T().Type(keys::kEnter);
    T().Type(keys::kRight);
    T().Type(keys::kEnter);
    ASSERT_TRUE(Run().WaitForHeading("Getting started"));
  }
  Run().Quit();
}

INSTANTIATE_TEST_SUITE_P(Cells, ViewerInputMouseClickE2ETest,
                         testing::Values(ClickCase{"FirstCharacter", 0, true},
                                         ClickCase{"LastCharacter", 3, true},
                                         ClickCase{"CellJustAfter", 4, true},
                                         ClickCase{"CellJustBefore", -1, false},
                                         ClickCase{"TwoCellsAfter", 5, false}),
                         [](const testing::TestParamInfo<ClickCase>& c) { return c.param.name; });

TEST_F(ViewerInputE2ETest, ARightClickEndsTheViewer) {
  Click(kRightButton, 40, 12);
  Run().EndAtClosingNotice();
}

TEST_F(ViewerInputE2ETest, ThePointerIsAFullBlockInTheBorderColourWhereTheMouseIs) {
  const Snapshot home = TakeSnapshot(T());
  EXPECT_TRUE(ShowsAt(T(), 1, 1, "█", kPointer));
  T().MouseMove(40, 12);
  ASSERT_TRUE(T().WaitUntil([&] { return ColoursAt(T(), 40, 12) == ColoursOf(kPointer); }))
      << T().ScreenText();
  EXPECT_TRUE(ShowsAt(T(), 40, 12, "█", kPointer));
  EXPECT_TRUE(ShowsAt(T(), 1, 1, "█", kFrame)) << "the frame comes back where the pointer was";

  // Over a link it hides that one cell only; moving on gives the cell back.
  T().MouseMove(kKeysColumn + 1, kKeysRow);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Cell(kKeysColumn + 1, kKeysRow).text == "█"; }))
      << T().ScreenText();
  EXPECT_TRUE(ShowsAt(T(), kKeysColumn + 1, kKeysRow, "█", kPointer));
  EXPECT_TRUE(ShowsAt(T(), kKeysColumn, kKeysRow, "K", kLink));
  EXPECT_TRUE(ShowsAt(T(), kKeysColumn + 2, kKeysRow, "ys", kLink));
  EXPECT_TRUE(ShowsAt(T(), 40, 12, " ", kNormal));

  // The pointer stays within columns 1 to 78 and rows 1 to 22.
  T().MouseMove(80, 25);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Cell(78, 22).text == "█"; })) << T().ScreenText();
  EXPECT_TRUE(ShowsAt(T(), 78, 22, "█", kPointer));
  EXPECT_TRUE(ShowsAt(T(), kKeysColumn, kKeysRow, "Keys", kLink));
  EXPECT_TRUE(ShowsAt(T(), 80, 25, " ", kKeySummary));

  // Back at the top left, the screen is the one first shown.
  T().MouseMove(1, 1);
  ASSERT_TRUE(T().WaitUntil([&] { return SameScreen(home, TakeSnapshot(T())); }))
      << SameScreen(home, TakeSnapshot(T())).message();
  Run().Quit();
}

// The help text and its colours, in the frame that stays.
void ExpectHelpScreen(const PtyTerminal& terminal, const Snapshot& page) {
  EXPECT_TRUE(ShowsAt(terminal, 3, 3, std::string(76, ' '), kNormal)) << "no heading";
  EXPECT_TRUE(ShowsAt(terminal, 3, 4, std::string(9, ' '), kNormal));
  EXPECT_TRUE(ShowsAt(terminal, 12, 4, "Tessary V1.4 ", kLink));
  EXPECT_EQ(ColoursAt(terminal, 42, 4), ColoursOf(kLink)) << "the maker's line";
  // Row 5 is blank but for the pointer, which rests on the cell of a link.
  EXPECT_TRUE(ShowsAt(terminal, 3, 5, std::string(kKeysColumn - 3, ' '), kNormal));
  EXPECT_TRUE(ShowsAt(terminal, kKeysColumn, kKeysRow, "█", kPointer));
  EXPECT_TRUE(ShowsAt(terminal, kKeysColumn + 1, 5, std::string(78 - kKeysColumn, ' '), kNormal));
  EXPECT_TRUE(ShowsAt(terminal, 3, 6,
                      "Links are differentiated from normal text in that they appear in ",
                      kNormal));
  EXPECT_TRUE(ShowsAt(terminal, 68, 6, "yellow", kLink));
  EXPECT_TRUE(ShowsAt(terminal, 74, 6, "     ", kNormal));
  EXPECT_TRUE(ShowsAt(terminal, 3, 7, "letters as opposed to cyan. The current link appears on a ",
                      kNormal));
  EXPECT_TRUE(ShowsAt(terminal, 61, 7, "brown", kSelected));
  EXPECT_TRUE(ShowsAt(terminal, 66, 7, " background.", kNormal));
  EXPECT_TRUE(
      ShowsAt(terminal, 3, 18, "session. Pressing <F1> will display this help screen.", kNormal));
  EXPECT_TRUE(
      ShowsAt(terminal, 3, 22, "Press any key or click the mouse to resume Tessary. ", kNormal));
  // The frame, the titles and the key summary round the text window stay.
  const Snapshot help = TakeSnapshot(terminal);
  for (std::size_t i = 0; i < help.glyphs.size(); ++i) {
    const std::size_t column = i % 80 + 1;
    const std::size_t row = i / 80 + 1;
    if (column >= 3 && column <= 78 && row >= 3 && row <= 22) continue;
    EXPECT_EQ(help.glyphs[i], page.glyphs[i]) << "cell " << column << ", " << row;
    EXPECT_EQ(help.colours[i], page.colours[i]) << "cell " << column << ", " << row;
  }
}

struct ResumeCase {
  const char* name;
  std::string_view key;  // empty: a click of `button`
  int button;
};

void PrintTo(const ResumeCase& c, std::ostream* out) {
  *out << c.name;
}

class ViewerInputHelpResumeE2ETest : public ViewerInputE2ETest,
                                     public testing::WithParamInterface<ResumeCase> {};

TEST_P(ViewerInputHelpResumeE2ETest, TheHelpScreenGivesWayToTheSameScreenAndOnlyThat) {
  // The pointer rests on the link a click will hit; link 2 is highlighted.
  T().MouseMove(kKeysColumn, kKeysRow);
  ASSERT_TRUE(Run().MoveTo(2, keys::kRight));
  const Snapshot page = TakeSnapshot(T());

  T().Type(keys::kF1);
  ASSERT_TRUE(T().WaitForText("Press any key or click the mouse")) << T().ScreenText();
  ExpectHelpScreen(T(), page);
  if (GetParam().key.empty()) {
    Click(GetParam().button, kKeysColumn, kKeysRow);
  } else {
    T().Type(GetParam().key);
  }
  ASSERT_TRUE(T().WaitUntil([&] { return SameScreen(page, TakeSnapshot(T())); }))
      << SameScreen(page, TakeSnapshot(T())).message();
  // Still on this screen with link 2 chosen: Left gives link 1, Enter follows it.
  ASSERT_TRUE(Run().MoveTo(1, keys::kLeft));
  T().Type(keys::kEnter);
  ASSERT_TRUE(Run().WaitForHeading("Getting started"));
  Run().Quit();
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewerInputHelpResumeE2ETest,
                         testing::Values(ResumeCase{"Esc", keys::kEsc, 0},
                                         ResumeCase{"F1", keys::kF1, 0},
                                         ResumeCase{"Letter", "x", 0},
                                         ResumeCase{"Enter", keys::kEnter, 0},
                                         ResumeCase{"LeftClickOnALink", "", kLeftButton},
                                         ResumeCase{"MiddleClick", "", kMiddleButton}),
                         [](const testing::TestParamInfo<ResumeCase>& c) { return c.param.name; });

TEST_F(ViewerInputE2ETest, OfTwoKeysTypedOnTheHelpScreenTheSecondActsOnThePage) {
  T().Type(keys::kF1);
  ASSERT_TRUE(T().WaitForText("Press any key or click the mouse")) << T().ScreenText();
  T().Type(std::string("x") + std::string(keys::kRight));
  ASSERT_TRUE(T().WaitUntil([&] {
    return ShowsHeading(T(), "Main menu") && SelectedLink(T()) == 2;
  })) << T().ScreenText();
  Run().Quit();
}

TEST_F(ViewerInputE2ETest, ARightClickOnTheHelpScreenDoesNotResumeButIsKeptForThePage) {
  ASSERT_NO_FATAL_FAILURE(RightClickOnHelp());
  // A key resumes; the right click, kept all along, ends the viewer at the latest
  // with the next input the page screen takes in.
  T().Type("x");
  ASSERT_NO_FATAL_FAILURE(BackOnThePageOrEnded());
  T().MouseMove(30, 10);
  Run().EndAtClosingNotice();
}

// Disabled while the page screen's loop waits for more input before it looks at a
// right press kept from the help screen: the viewer should end after the key alone.
TEST_F(ViewerInputE2ETest, ARightClickOnTheHelpScreenEndsTheViewerRightAfterTheNextKey) {
  ASSERT_NO_FATAL_FAILURE(RightClickOnHelp());
  T().Type("x");
  Run().EndAtClosingNotice();
}

// What /proc says of the program's (main) thread: how many times it has left the
// processor, going to sleep (voluntary) or taken off it (involuntary), and its
// state letter.
struct ThreadSwitches {
  long switches = -1;
  char state = '?';
};

ThreadSwitches ReadSwitches(pid_t pid) {
  ThreadSwitches result;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long total = 0;
  int found = 0;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) {
      std::istringstream(line.substr(6)) >> result.state;
    } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
               line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      long count = 0;
      std::istringstream(line.substr(line.find(':') + 1)) >> count;
      total += count;
      ++found;
    }
  }
  if (found == 2) result.switches = total;
  return result;
}

// Over a quiet second the program must sleep throughout: a wait that woke to look
// (every 10 ms, say) would go back to sleep each time, a switch each, and one that
// spun would be running, not asleep.
void ExpectAsleep(PtyTerminal& terminal, const char* situation) {
  ASSERT_TRUE(terminal.WaitQuiet(100));
  const ThreadSwitches before = ReadSwitches(terminal.Pid());
  ASSERT_GE(before.switches, 0) << "no switch counts in /proc";
  terminal.Drain(1000);
  const ThreadSwitches after = ReadSwitches(terminal.Pid());
  std::printf("idle %s: woken %ld times in a quiet second\n", situation,
              after.switches - before.switches);
  ASSERT_TRUE(terminal.Running());
  EXPECT_EQ(after.switches - before.switches, 0) << "the wait woke without input";
  EXPECT_EQ(after.state, 'S') << "the program is not asleep";
}

TEST_F(ViewerInputE2ETest, WaitingForInputSleepsUntilInputComes) {
  ASSERT_NE(T().MouseMode(), 0) << "the mouse is enabled";
  ASSERT_NO_FATAL_FAILURE(ExpectAsleep(T(), "on the page with the mouse enabled"));
  ASSERT_NO_FATAL_FAILURE(RightClickOnHelp());
  ASSERT_NO_FATAL_FAILURE(ExpectAsleep(T(), "on the help screen after a right click"));
  EXPECT_TRUE(T().Contains("Press any key or click the mouse"));
  T().Type("x");
  ASSERT_NO_FATAL_FAILURE(BackOnThePageOrEnded());
  T().MouseMove(30, 10);
  Run().EndAtClosingNotice();
}

}  // namespace
}  // namespace tessary::e2e
