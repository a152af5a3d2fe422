/*
 * Drives the loop that waits on a shown page, moves the highlight among its links and follows them
 * by key, mouse click or wheel. A test loads a small document, calls `Show` to draw it, queues
 * input and runs `Select`, which gives true when the input ended the loop and false when it is
 * still waiting. `Show` must run again before the new screen can be compared. `Follow` is used
 * where a key is expected to lead to another screen. The paging tests rely on the history in the
 * viewer state, whose depth tells how many screens of the page come before the shown one.
 */
#include "viewer/navigation/link_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/page_record.h"
#include "param_name.h"
#include "viewer/page_screen_fixture.h"

namespace tessary::viewer {
namespace {

using screen::KeyCode;
using testing::NumberedLines;
using testing::PageScreen;
using testing::Placed;
using testing::RowsWith;
using Rows = std::vector<std::string>;
namespace keys = screen::keys;

constexpr KeyCode kF2 = -68;  // a key the loop does not use

bool HasLink(const PageScreen& screen, std::string_view text) {
  // Links are numbered from 1 up to and including `count`. The link text alone is compared, so a
  // text link called "Next" would count as well as the one on the bottom row.
  for (int n = 1; n <= screen.state.Links.count; ++n) {
    if (screen.state.Links[n].text == text) return true;
  }
  return false;
}

// Records are numbered from 0 in document order, so 0 is the page that comes first in the loaded
// lines.
document::PageRecord Record(const PageScreen& screen, std::uint16_t n) {
  return document::ReadPageRecord(screen.state.IndexFile, n);
}

// `textOffset` moves with the shown screen, so this tells two screens of one page apart, not only
// two pages.
void ExpectSamePage(const document::PageRecord& actual, const document::PageRecord& expected) {
  EXPECT_EQ(actual.name, expected.name);
  EXPECT_EQ(actual.lineCount, expected.lineCount);
  EXPECT_EQ(actual.textOffset, expected.textOffset);
}

// --- Moving the highlight --------------------------------------------------

struct KeyCase {
  const char* name;
  std::vector<KeyCode> keys;
  std::vector<int> highlighted;
};

// Five links on the home page's only line: "A B C D E".
class FiveLinks : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override {
    screen.Load({"@Home", "<A> <B> <C> <D> <E>"});
    screen.Show();
  }
  PageScreen screen;
};

TEST_P(FiveLinks, KeysMoveTheHighlight) {
  const KeyCase& c = GetParam();
  screen.Keys(c.keys);
  // False means that the queued keys were used up and the loop still waits, so no key here may
  // follow a link.
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.Highlighted(), c.highlighted) << screen.machine.ScreenText();
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
}

// Up and Down step by two links and are ignored when the target does not exist: 3 + 2 = 5 is
// taken, 4 + 2 = 6 is past the last, and 2 - 2 = 0 is before the first. Left and Right step by one
// and stop at the ends.
INSTANTIATE_TEST_SUITE_P(
    LinkSelection, FiveLinks,
    ::testing::Values(
        KeyCase{"StartsOnTheFirstLink", {}, {1}},
        KeyCase{"DownFromThreeGivesFive", {keys::Right, keys::Right, keys::Down}, {5}},
        KeyCase{
            "DownFromFourDoesNothing", {keys::Right, keys::Right, keys::Right, keys::Down}, {4}},
        KeyCase{"UpFromTwoDoesNothing", {keys::Right, keys::Up}, {2}},
        KeyCase{"UpFromFiveGivesThree", {keys::PgDn, keys::Up}, {3}},
        KeyCase{"PgDnGivesTheLast", {keys::PgDn}, {5}},
        KeyCase{"PgUpGivesTheFirst", {keys::PgDn, keys::PgUp}, {1}},
        KeyCase{"RightStopsAtTheLast", {keys::PgDn, keys::Right}, {5}},
        KeyCase{"LeftStopsAtTheFirst", {keys::Left}, {1}},
        KeyCase{"LeftGoesBackOne", {keys::PgDn, keys::Left}, {4}},
        KeyCase{"OtherKeysDoNothing", {'x', kF2, ' '}, {1}}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// After a click on no link the selection is 0 and the old highlight stays.
class AfterClickOnNoLink : public FiveLinks {};

// The two Right presses highlight link 3, and the click at column 60, row 10 hits no link. Each
// case then starts from selection 0 with link 3 still painted.
TEST_P(AfterClickOnNoLink, KeysActOnSelectionZero) {
  const KeyCase& c = GetParam();
  screen.Keys({keys::Right, keys::Right});
  screen.Click(0, 60, 10);
  screen.Keys(c.keys);
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.Highlighted(), c.highlighted) << screen.machine.ScreenText();
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
}

// Moving from 0 has no old link to unpaint, so link 3 stays lit beside the new one and two numbers
// are expected. Down gives 0 + 2 = 2, while Up and Left have nowhere to go.
INSTANTIATE_TEST_SUITE_P(LinkSelection, AfterClickOnNoLink,
                         ::testing::Values(KeyCase{"TheOldHighlightStays", {}, {3}},
                                           KeyCase{"RightGivesTheFirst", {keys::Right}, {1, 3}},
                                           KeyCase{"PgUpGivesTheFirst", {keys::PgUp}, {1, 3}},
                                           KeyCase{"PgDnGivesTheLast", {keys::PgDn}, {3, 5}},
                                           KeyCase{"DownGivesTheSecond", {keys::Down}, {2, 3}},
                                           KeyCase{"UpLeavesZero", {keys::Up}, {3}},
                                           KeyCase{"LeftLeavesZero", {keys::Left}, {3}},
                                           KeyCase{"EnterFollowsNothing", {keys::Enter}, {3}}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                           return param.param.name;
                         });

TEST(LinkSelection, ScreenWithoutLinksDrawsNoHighlightAndEnterDoesNothing) {
  PageScreen screen;
  screen.Load({"@Home", "no links here"});
  screen.Show();
  const std::vector<platform::Cell> shown = screen.Cells();
  const document::PageRecord page = screen.state.CurrentPage;
  // Enter is tried at the start and after several moves, since a move on an empty link list might
  // otherwise leave a selection that Enter could act on.
  screen.Keys({keys::Enter, keys::Right, keys::Down, keys::Enter, keys::PgDn, keys::Enter, keys::Up,
               keys::PgUp, keys::Enter});
  EXPECT_FALSE(screen.Select());  // still waiting: nothing was followed
  EXPECT_EQ(screen.Cells(), shown);
  ExpectSamePage(screen.state.CurrentPage, page);
}

// --- Ending ------------------------------------------------------------------

// Esc and the right button end with the closing notice; q and Q end at once.
TEST(LinkSelection, EscQShiftQAndTheRightButtonAskToEnd) {
  // Both ways of ending make `Select` return true, so `lastStep` has to be compared to tell the
  // notice from the immediate end.
  const struct {
    const char* what;
    std::optional<KeyCode> key;  // none: the right button
    PageLoopStep how;
  } cases[] = {{"Esc", keys::Esc, PageLoopStep::EndViewer},
               {"q", 'q', PageLoopStep::QuitNow},
               {"Q", 'Q', PageLoopStep::QuitNow},
               {"right button", std::nullopt, PageLoopStep::EndViewer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PageScreen screen;
    screen.Load({"@Home", "<A> <B>"});
    screen.Show();
    if (c.key) {
      screen.Keys({*c.key});
    } else {
      screen.Click(1, 3, 4);  // on link A: the right button never follows
    }
    EXPECT_TRUE(screen.Select());
    EXPECT_EQ(screen.lastStep, c.how);
    EXPECT_EQ(screen.state.CurrentPageName, "Home");
  }
}

// The help screen reads its own key. For q and Q the end has to be passed on through the page
// loop; Esc is used up by leaving help, so the same key does not also end the viewer.
TEST(LinkSelection, QOnTheHelpScreenEndsAtOnceAndOtherKeysOnlyResume) {
  for (const KeyCode key : {KeyCode{'q'}, KeyCode{'Q'}}) {
    PageScreen screen;
    screen.Load({"@Home", "<A> <B>"});
    screen.Show();
    screen.Keys({keys::F1, key});
    EXPECT_TRUE(screen.Select());
    EXPECT_EQ(screen.lastStep, PageLoopStep::QuitNow);
  }
  PageScreen screen;
  screen.Load({"@Home", "<A> <B>"});
  screen.Show();
  screen.Keys({keys::F1, keys::Esc});
  EXPECT_FALSE(screen.Select()) << "Esc on the help screen goes back to the page";
}

// All the inputs are pending before `Select` runs, so the order in which the loop looks at them
// decides the result, not the order in which they arrived.
TEST(LinkSelection, AKeyWinsOverALeftPressAndALeftPressOverARightOne) {
  PageScreen keyFirst;
  keyFirst.Load({"@Home", "<A> <B>"});
  keyFirst.Show();
  // The mouse counts 8 units a cell from 0, so screen column 5, row 4 is (4 * 8, 3 * 8). Had the
  // press won, the page name would be "B" instead of "Home".
  keyFirst.machine.Mouse().MoveTo(4 * 8, 3 * 8);  // on B
  keyFirst.machine.Mouse().ButtonDown(0);
  keyFirst.machine.Mouse().ButtonUp(0);
  keyFirst.machine.Keyboard().Push({0x1B, 0x01});
  EXPECT_TRUE(keyFirst.Select());
  EXPECT_EQ(keyFirst.lastStep, PageLoopStep::EndViewer);
  EXPECT_EQ(keyFirst.state.CurrentPageName, "Home");

  PageScreen leftFirst;
  leftFirst.Load({"@Home", "<A> <B>"});
  leftFirst.Show();
  for (const int button : {0, 1}) {
    leftFirst.machine.Mouse().ButtonDown(button);
    leftFirst.machine.Mouse().ButtonUp(button);
  }
  leftFirst.machine.MoveMouse(5, 4);  // the event the first wait delivers: onto B
  EXPECT_TRUE(leftFirst.Select());
  // The document has no page B, but a missing page is shown under the link's text, so the name
  // alone proves that the left press was acted on. The right one would have given `EndViewer`.
  EXPECT_EQ(leftFirst.state.CurrentPageName, "B");
  EXPECT_EQ(leftFirst.lastStep, PageLoopStep::ShowPage);
}

// --- The help screen and programs ----------------------------------------------

// "A tool": a page link and a program link; the files can be loaded again after a
// program has run.
class HelpAndPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.Load({"@Home", "<A> |tool|"});
    screen.state.documentPath = screen.machine.PathOf("doc");
    screen.machine.SetEnvironment("COMSPEC", "/bin/cmd");
    // The link says "tool" and the file is "tool.com". It has to exist before the link is
    // followed, or the loop reports a missing program instead of launching one.
    screen.machine.WriteFile("tool.com", "");
    screen.Show();
    window = screen.Window();
  }
  PageScreen screen;
  Rows window;
};

// One run of the loop handles all four keys: link 2 is highlighted, help opens and closes, and the
// shell runs. The highlight must survive both redraws, which is why it is moved off link 1 first.
TEST_F(HelpAndPrograms, HelpAndTheShellRedrawTheScreenAndTheLoopGoesOnWithTheSameLink) {
  const KeyCode anyKey = 'x';  // leaves the help screen
  screen.Keys({keys::Right, keys::F1, anyKey, keys::F10});
  EXPECT_FALSE(screen.Select());  // still waiting
  ASSERT_EQ(screen.machine.Launches().size(), 1u);
  EXPECT_EQ(screen.machine.Launches()[0].program, "/bin/cmd");
  EXPECT_EQ(screen.Window(), window);
  EXPECT_EQ(screen.Highlighted(), (std::vector<int>{2}));
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
}

TEST_F(HelpAndPrograms, FollowingAProgramLinkRunsItAndEndsTheLoopOnTheSameScreen) {
  const document::PageRecord page = screen.state.CurrentPage;
  screen.Keys({keys::Right, keys::Enter});
  // Unlike the shell key, a program link ends the loop, although the page record and name stay as
  // they were.
  EXPECT_TRUE(screen.Select());
  ASSERT_EQ(screen.machine.Launches().size(), 1u);
  EXPECT_EQ(screen.machine.Launches()[0].program, screen.machine.PathOf("tool.com"));
  ExpectSamePage(screen.state.CurrentPage, page);
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(screen.Window(), window);
}

TEST(MissingProgramTest, IsNamedOnTheKeyRowUntilTheNextKey) {
  PageScreen screen;
  screen.Load({"@Home", "<A> |nowhere|"});
  screen.state.documentPath = screen.machine.PathOf("doc");
  screen.machine.SetEnvironment("COMSPEC", "/bin/cmd");
  screen.Show();
  const std::vector<std::string> window = screen.Window();
  screen.Keys({keys::Right, keys::Enter});
  // The loop ends here even though no program was launched. The message appears only on the next
  // run, after the page has been drawn again.
  EXPECT_TRUE(screen.Select());
  EXPECT_TRUE(screen.machine.Launches().empty());
  screen.Show();
  EXPECT_FALSE(screen.Select());  // the message is up, the loop waits
  EXPECT_EQ(screen.machine.RowText(25).substr(0, 19), "Cannot find nowhere");
  EXPECT_EQ(screen.Window(), window);
  // Any key puts the key summary back, and does what it does.
  screen.Keys({keys::Left});
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.machine.RowText(25).substr(0, 20), "<ENTER> choose page ");
  EXPECT_EQ(screen.Highlighted(), (std::vector<int>{1}));
}

// --- The mouse ------------------------------------------------------------

struct ClickCase {
  int column, row;  // screen cell
  bool follows;
};

class ClickOnLink : public ::testing::TestWithParam<ClickCase> {};

// "ab Link cd": the link stands in window columns 4 to 7 of row 2, screen
// columns 6 to 9 of row 4.
TEST_P(ClickOnLink, FollowsFromItsFirstCharacterToTheCellAfterIt) {
  const ClickCase& c = GetParam();
  PageScreen screen;
  screen.Load({"@Home", "ab <Link> cd", "@Link", "linked"});
  screen.Show();
  // The window's first text column is screen column 3 and its first row is screen row 3, hence the
  // offset of two between the two sets of coordinates.
  screen.Click(0, c.column, c.row);
  EXPECT_EQ(screen.Select(), c.follows);
  if (c.follows) {
    EXPECT_EQ(screen.state.CurrentPageName, "Link");
    EXPECT_EQ(screen.state.CurrentPage.textOffset, screen.OffsetAfter("@Link\r\n"));
    // The pointer was parked on the top-left cell before following.
    EXPECT_EQ(screen.machine.Mouse().X(), 0);
    EXPECT_EQ(screen.machine.Mouse().Y(), 0);
  } else {
    EXPECT_EQ(screen.state.CurrentPageName, "Home");
    // A miss leaves the first link painted, as the click on no link does in the tests above.
    EXPECT_EQ(screen.Highlighted(), (std::vector<int>{1}));
  }
}

// The accepted columns are 6 to 10: four for the word and one after it. Columns 5 and 11 test both
// edges, and rows 3 and 5 test the neighbours above and below.
INSTANTIATE_TEST_SUITE_P(LinkSelection, ClickOnLink,
                         ::testing::Values(ClickCase{5, 4, false}, ClickCase{6, 4, true},
                                           ClickCase{7, 4, true}, ClickCase{8, 4, true},
                                           ClickCase{9, 4, true}, ClickCase{10, 4, true},
                                           ClickCase{11, 4, false}, ClickCase{7, 3, false},
                                           ClickCase{7, 5, false}),
                         [](const ::testing::TestParamInfo<ClickCase>& click) {
                           return "Column" + std::to_string(click.param.column) + "Row" +
                                  std::to_string(click.param.row);
                         });

// --- Following page links ------------------------------------------------------

TEST(FollowLink, DuplicatePageNamesLeadToTheFirstPage) {
  PageScreen screen;
  screen.Load({"@Home", "<Dup>", "@Dup", "first copy", "@Dup", "second copy"});
  screen.Show();
  screen.Follow({keys::Enter});
  EXPECT_EQ(screen.Window(),
            RowsWith(20, {{1, "Dup"}, {2, "first copy"}, {20, Placed({{66, "Home"}})}}));
  // Record 0 is Home, 1 the first "Dup" and 2 the second, so a search from the end would give 2.
  ExpectSamePage(screen.state.CurrentPage, Record(screen, 1));
}

// The heading and `CurrentPageName` take the link's text, while the record is still that of the
// first page. Row 2 reads "Nowhere" because it is the home page's own link line, not a second
// heading.
TEST(FollowLink, MissingPageShowsTheFirstPageUnderTheLinkText) {
  PageScreen screen;
  screen.Load({"@Home", "<Nowhere>", "home text"});
  screen.Show();
  screen.Follow({keys::Enter});
  EXPECT_EQ(
      screen.Window(),
      RowsWith(20,
               {{1, "Nowhere"}, {2, "Nowhere"}, {3, "home text"}, {20, Placed({{66, "Home"}})}}));
  EXPECT_EQ(screen.state.CurrentPageName, "Nowhere");
  ExpectSamePage(screen.state.CurrentPage, Record(screen, 0));
  // The bottom row offers "Home" here, which the same page does not do when shown under its own
  // name.
  EXPECT_EQ(screen.Table().back(), "Home 66,20 page");
}

TEST(FollowLink, EmptyLinkLeadsToThePageWithTheEmptyName) {
  PageScreen screen;
  screen.Load({"@Home", "a <> b", "@", "nameless"});
  screen.Show();
  screen.Follow({keys::Enter});
  // The heading is the empty page name, so row 1 is blank and is left out of the expected rows.
  EXPECT_EQ(screen.Window(), RowsWith(20, {{2, "nameless"}, {20, Placed({{66, "Home"}})}}));
  ExpectSamePage(screen.state.CurrentPage, Record(screen, 1));
}

struct ManyPagesCase {
  const char* what;
  int rights;             // Right presses before Enter
  const char* heading;    // the page shown: its heading
  const char* firstLine;  // and its first text line
};
// GoogleTest finds this by the parameter's type and prints the case name in place of the struct's
// raw bytes. It has to stand in the same namespace as the struct.
void PrintTo(const ManyPagesCase& c, std::ostream* out) {
  *out << c.what;
}

// A document of 3000 pages, far more than one index chunk of 1304 records holds:
// the home page links to pages near the end, to a name two later pages share and
// to a name no page has.
class ManyPages : public ::testing::TestWithParam<ManyPagesCase> {};

TEST_P(ManyPages, EveryPageIsFoundByItsFirstRecord) {
  const ManyPagesCase& c = GetParam();
  PageScreen screen;
  std::vector<std::string> lines = {"@Home", "<P1500> <P2998> <Dup> <Gone>"};
  for (int n = 1; n < 3000; ++n) {
    // Page n gets record n, as Home takes record 0. "Dup" therefore stands at 2000 and again at
    // 2999, the very last record.
    const bool dup = n == 2000 || n == 2999;
    lines.push_back(dup ? "@Dup" : "@P" + std::to_string(n));
    lines.push_back(dup ? "Dup at " + std::to_string(n) : "text of " + std::to_string(n));
  }
  screen.Load(lines);
  // If the index came out short, the later checks would fail for the wrong reason, so the test
  // stops here.
  ASSERT_EQ(screen.state.IndexFile.RecordCount(), 3000);
  screen.Show();
  // The highlight starts on the first link, so `rights` presses reach link `rights` + 1: two
  // presses select "Dup", the third.
  std::vector<KeyCode> typed(static_cast<std::size_t>(c.rights), keys::Right);
  typed.push_back(keys::Enter);
  screen.Follow(typed);
  const Rows window = screen.Window();
  ASSERT_GE(window.size(), 2u);
  EXPECT_EQ(window[0], c.heading);
  EXPECT_EQ(window[1], c.firstLine);
}

// With 1304 records to a chunk, records 1500 and 2000 fall in the second chunk and 2998 in the
// third. "Gone" is in none, so the home page's link line is expected under that heading.
INSTANTIATE_TEST_SUITE_P(FollowLink, ManyPages,
                         ::testing::Values(ManyPagesCase{"Middle", 0, "P1500", "text of 1500"},
                                           ManyPagesCase{"NearTheEnd", 1, "P2998", "text of 2998"},
                                           ManyPagesCase{"RepeatedName", 2, "Dup", "Dup at 2000"},
                                           ManyPagesCase{"MissingName", 3, "Gone",
                                                         "P1500 P2998 Dup Gone"}),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

// --- Paging through a long page ---------------------------------------------

// "Long" has 60 lines: screens of 18, 18, 18 and 6 lines. Its line 30 links to
// itself.
class LongPage : public ::testing::Test {
 protected:
  void SetUp() override {
    Rows lines = {"@Home", "<Long>", "@Long"};
    for (std::string& line : NumberedLines(60)) lines.push_back(std::move(line));
    lines[2 + 30] = "again <Long>";
    // A further page makes the count of 60 depend on where Long ends, not on the end of the
    // document.
    lines.push_back("@After");
    lines.push_back("x");
    screen.Load(lines);
    screen.Show();
    // The home page has to be captured now, before Enter leaves it for Long.
    homeWindow = screen.Window();
    homePaint = screen.Paint();
    screen.Follow({keys::Enter});
    first = screen.state.CurrentPage;
    firstCells = screen.Cells();
    // A fatal failure in `SetUp` keeps the test body from running, so the tests can rely on four
    // screens.
    ASSERT_EQ(first.lineCount, 60);
  }

  // "Next": the first link on the first screen, after "Previous" on the others
  // (the second screen's text link comes first there).
  void Next() {
    // The depth gives the link order: Next, Home at 0; Long, Previous, Next, Home at 1; Previous,
    // Next, Home at 2. At 3 there is no "Next" and Right, Enter would follow Home, so this must
    // not be called on the last screen.
    const int depth = screen.state.History.Depth();
    if (depth == 0) {
      screen.Follow({keys::Enter});
    } else if (depth == 1) {
      screen.Follow({keys::Right, keys::Right, keys::Enter});
    } else {
      screen.Follow({keys::Right, keys::Enter});
    }
  }
  void Previous() {
    // Only the second screen has the text link ahead of "Previous". On the first screen Enter
    // would follow "Next", so at least one earlier screen is needed.
    const bool textLinkFirst = screen.state.History.Depth() == 1;
    screen.Follow(textLinkFirst ? std::vector<KeyCode>{keys::Right, keys::Enter}
                                : std::vector<KeyCode>{keys::Enter});
  }

  PageScreen screen;
  Rows homeWindow, homePaint;
  document::PageRecord first;
  std::vector<platform::Cell> firstCells;
};

TEST_F(LongPage, PreviousShowsTheEarlierScreenExactlyAsItWasShown) {
  Next();
  const std::vector<platform::Cell> second = screen.Cells();
  const Rows secondTable = screen.Table();
  const document::PageRecord secondPage = screen.state.CurrentPage;
  // The list runs from the text to the bottom row. Each entry gives the link's text, its window
  // column and row, and its kind; "Long" is at column 7, after the six characters of "again ".
  EXPECT_EQ(secondTable,
            (Rows{"Long 7,13 page", "Previous 10,20 nav", "Next 35,20 nav", "Home 66,20 page"}));
  Next();
  EXPECT_EQ(screen.Window()[1], "line 37");
  Previous();
  EXPECT_EQ(screen.Cells(), second) << screen.machine.ScreenText();
  EXPECT_EQ(screen.Table(), secondTable);
  ExpectSamePage(screen.state.CurrentPage, secondPage);
}

TEST_F(LongPage, ThreeTimesNextAndThreeTimesPreviousEndOnTheFirstScreen) {
  Next();
  Next();
  Next();
  // The fourth screen starts at 3 * 18 + 1 = 55 and holds the last six lines, so it has no "Next".
  EXPECT_EQ(screen.Window()[1], "line 55");
  EXPECT_EQ(screen.Table(), (Rows{"Previous 10,20 nav", "Home 66,20 page"}));
  Previous();
  Previous();
  Previous();
  EXPECT_EQ(screen.Cells(), firstCells) << screen.machine.ScreenText();
  EXPECT_EQ(screen.Table(), (Rows{"Next 35,20 nav", "Home 66,20 page"}));
  EXPECT_TRUE(screen.state.History.Empty());
  ExpectSamePage(screen.state.CurrentPage, first);
}

TEST_F(LongPage, HomeLinkFromAnyScreenShowsTheHomePageWithAnEmptyHistory) {
  // Each pass starts on Long's first screen, because the last step of the pass before follows the
  // home page's only link back to it. The passes leave from screens 0, 1, 2 and 3.
  for (int screens = 0; screens < 4; ++screens) {
    SCOPED_TRACE(screens);
    for (int k = 0; k < screens; ++k) Next();
    screen.Follow({keys::PgDn, keys::Enter});  // the home link is the last
    EXPECT_EQ(screen.state.CurrentPageName, "Home");
    EXPECT_TRUE(screen.state.History.Empty());
    ExpectSamePage(screen.state.CurrentPage, Record(screen, 0));
    EXPECT_EQ(screen.Window(), homeWindow);
    EXPECT_EQ(screen.Paint(), homePaint);
    screen.Follow({keys::Enter});  // back to Long
  }
}

TEST_F(LongPage, ALinkToThePageShownStartsItAgainWithAnEmptyHistory) {
  Next();
  screen.Follow({keys::Enter});  // "again <Long>" on the second screen
  // The earlier screen is dropped rather than kept, so there is no "Previous" from the restarted
  // page, even though the page name has not changed.
  EXPECT_TRUE(screen.state.History.Empty());
  ExpectSamePage(screen.state.CurrentPage, first);
  EXPECT_EQ(screen.Cells(), firstCells);
}

// The wheel pages as "Next" and "Previous" do, and only where the screen has them.
TEST_F(LongPage, TheWheelDownFollowsNextAndUpPrevious) {
  Next();
  const std::vector<platform::Cell> second = screen.Cells();
  const Rows secondTable = screen.Table();
  Previous();
  ASSERT_EQ(screen.Cells(), firstCells);

  // A turn of 1 is down and -1 is up. A turn that is acted on ends the loop just as Enter on the
  // link would, so the screen needs `Show` before it is compared.
  screen.machine.TurnWheel(1);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  EXPECT_EQ(screen.Cells(), second) << screen.machine.ScreenText();
  EXPECT_EQ(screen.Table(), secondTable);
  EXPECT_EQ(screen.state.History.Depth(), 1);

  screen.machine.TurnWheel(-1);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  EXPECT_EQ(screen.Cells(), firstCells) << screen.machine.ScreenText();
  EXPECT_TRUE(screen.state.History.Empty());
  ExpectSamePage(screen.state.CurrentPage, first);
}

TEST_F(LongPage, TheWheelDoesNothingWhereTheScreenHasNoSuchLink) {
  // Up on the first screen, which has no "Previous"; the highlight stays.
  screen.Keys({keys::Right});
  screen.machine.TurnWheel(-1);
  EXPECT_FALSE(screen.Select());  // still waiting
  EXPECT_EQ(screen.Highlighted(), (std::vector<int>{2}));
  ExpectSamePage(screen.state.CurrentPage, first);
  EXPECT_EQ(screen.state.CurrentPageName, "Long");

  // Down on the last, which has no "Next".
  Next();
  Next();
  Next();
  const document::PageRecord last = screen.state.CurrentPage;
  screen.machine.TurnWheel(1);
  EXPECT_FALSE(screen.Select());
  ExpectSamePage(screen.state.CurrentPage, last);
  // The depth is checked as well as the record, so a turn that pushed the last screen onto the
  // history again would be noticed.
  EXPECT_EQ(screen.state.History.Depth(), 3);

  // Anywhere on a page of one screen.
  screen.Follow({keys::PgDn, keys::Enter});  // home
  screen.machine.TurnWheel(1);
  screen.machine.TurnWheel(-1);
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(screen.Window(), homeWindow);
}

// A turn made while a key showed another screen is not kept for this one.
TEST_F(LongPage, TheWheelTurnedOnTheHelpScreenDoesNotPageAfterIt) {
  // The order of the queue matters: the turn comes after F1 and before the key that leaves help.
  // If it were kept, `Select` would return true and the second screen would follow.
  screen.Keys({keys::F1});
  screen.machine.TurnWheel(1);
  screen.Keys({'x'});  // leaves the help screen
  EXPECT_FALSE(screen.Select());
  ExpectSamePage(screen.state.CurrentPage, first);
  EXPECT_TRUE(screen.state.History.Empty());
}

// --- The paging keys ----------------------------------------------------------

struct PagingCase {
  const char* what;
  std::vector<KeyCode> keys;  // each acted on by its own run of the loop
  int screen;                 // of Long's four, 0 the first
};

// Each key shows exactly what following "Next" or "Previous" from screen to screen
// shows, the screen history included, and does nothing where there is no such
// screen. Up and Down keep moving the highlight.
class PagingKeys : public LongPage, public ::testing::WithParamInterface<PagingCase> {
 protected:
  void SetUp() override {
    // The base set-up must come first, as it loads the document and leaves Long on its first
    // screen, from which the reference screens are collected.
    LongPage::SetUp();
    screens.push_back(Shown());
    for (int k = 0; k < 3; ++k) {
      Next();
      screens.push_back(Shown());
    }
    // The keys under test start from screen 0, so the walk is undone. The check after it ensures
    // that the start equals the first reference.
    for (int k = 0; k < 3; ++k) Previous();
    ASSERT_EQ(Shown(), screens[0]);
  }
  struct Screen {
    std::vector<platform::Cell> cells;
    int lineCount = 0;
    std::vector<std::int32_t> earlier;
    // All three members count: two screens that look alike but keep different earlier starts are
    // not equal, because "Previous" would lead elsewhere.
    friend bool operator==(const Screen&, const Screen&) = default;
  };
  Screen Shown() const {
    Screen shown{screen.Cells(), screen.state.CurrentPage.lineCount, {}};
    // Only the starts up to `Depth` are copied, bottom first, so the last one is the screen that
    // "Previous" would show.
    for (int n = 0; n < screen.state.History.Depth(); ++n) {
      shown.earlier.push_back(screen.state.History.offsets[static_cast<std::size_t>(n)]);
    }
    return shown;
  }
  std::vector<Screen> screens;
};

TEST_P(PagingKeys, ShowTheScreenThatNextAndPreviousWouldShow) {
  const PagingCase& c = GetParam();
  for (const KeyCode key : c.keys) {
    screen.Keys({key});
    // A key that changes nothing leaves the loop waiting for more input; the
    // screen is drawn again either way, as the page loop draws it.
    screen.Select();
    screen.Show();
  }
  const Screen shown = Shown();
  // The line count and the history are compared on their own first, so a failure names the part
  // that differs. The whole screen follows, with its text as the message.
  EXPECT_EQ(shown.lineCount, screens[static_cast<std::size_t>(c.screen)].lineCount);
  EXPECT_EQ(shown.earlier, screens[static_cast<std::size_t>(c.screen)].earlier);
  EXPECT_TRUE(shown == screens[static_cast<std::size_t>(c.screen)]) << screen.machine.ScreenText();
  EXPECT_EQ(screen.state.CurrentPageName, "Long");
}

INSTANTIATE_TEST_SUITE_P(
    LinkSelection, PagingKeys,
    ::testing::Values(
        PagingCase{"SpaceShowsTheNextScreen", {keys::Space}, 1},
        PagingCase{"FShowsTheNextScreen", {keys::LetterF}, 1},
        PagingCase{"SpaceThreeTimesReachesTheLast", {keys::Space, keys::Space, keys::Space}, 3},
        PagingCase{
            "SpaceOnTheLastDoesNothing", {keys::Space, keys::Space, keys::Space, keys::Space}, 3},
        PagingCase{"BOnTheFirstDoesNothing", {keys::LetterB}, 0},
        PagingCase{"BShowsTheScreenBefore", {keys::Space, keys::Space, keys::LetterB}, 1},
        PagingCase{"EndShowsTheLast", {keys::End}, 3},
        PagingCase{"EndOnTheLastDoesNothing", {keys::End, keys::End}, 3},
        PagingCase{"BAfterEndShowsTheOneBeforeTheLast", {keys::End, keys::LetterB}, 2},
        PagingCase{"HomeOnTheFirstDoesNothing", {keys::Home}, 0},
        PagingCase{"HomeShowsTheFirst", {keys::Space, keys::Space, keys::Home}, 0},
        PagingCase{"HomeAfterEndShowsTheFirst", {keys::End, keys::Home}, 0},
        PagingCase{"PgDnStillMovesTheHighlightOnly", {keys::PgDn, keys::PgUp}, 0},
        PagingCase{"SpaceAfterPgDnPagesAsEver", {keys::PgDn, keys::Space}, 1}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

// The longest page, 255 lines, walked to its end and back.
class LongestPage : public ::testing::TestWithParam<int> {};

TEST_P(LongestPage, NextToTheEndAndPreviousBackToTheFirstScreen) {
  const int rows = GetParam();
  // Seven rows are not page text. Two of them, the heading and the bottom link row, belong to the
  // window, which is why it has `rows` - 5 rows.
  const int linesPerScreen = rows - 7;
  PageScreen screen(rows);
  Rows lines = {"@Longest"};
  for (std::string& line : NumberedLines(255)) lines.push_back(std::move(line));
  screen.Load(lines);
  screen.Show();
  const Rows firstWindow = screen.Window();
  const Rows firstPaint = screen.Paint();
  const document::PageRecord first = screen.state.CurrentPage;
  ASSERT_EQ(first.lineCount, 255);

  int screens = 1;
  while (HasLink(screen, "Next")) {
    // This page has no text links, so "Next" is the first link on the first screen and the second
    // one, after "Previous", on each later screen that has it.
    screen.Follow(screens == 1 ? std::vector<KeyCode>{keys::Enter}
                               : std::vector<KeyCode>{keys::Right, keys::Enter});
    ++screens;
    // The limit ends the walk if "Next" never disappears; the smallest screen needs 15.
    ASSERT_LE(screens, 20);
    EXPECT_EQ(screen.Window()[1], "line " + std::to_string((screens - 1) * linesPerScreen + 1));
  }
  // Division rounded up: at 25 rows (255 + 17) / 18 = 15 screens, the last holding 255 - 14 * 18 =
  // 3 lines.
  EXPECT_EQ(screens, (255 + linesPerScreen - 1) / linesPerScreen);
  const Rows last = screen.Window();
  const auto shownOnLast = static_cast<std::size_t>(255 - (screens - 1) * linesPerScreen);
  ASSERT_EQ(last.size(), static_cast<std::size_t>(rows - 5));
  // Index 0 is the heading, so the k-th text line of a screen is at index k.
  EXPECT_EQ(last[shownOnLast], "line 255");
  // At 24 rows the 255 lines fill 15 screens exactly; elsewhere a blank row follows.
  if (shownOnLast < static_cast<std::size_t>(linesPerScreen)) {
    EXPECT_EQ(last[shownOnLast + 1], "");
  }
  // There is no "Home" entry, because this page is itself the first in the document.
  EXPECT_EQ(screen.Table(), (Rows{"Previous 10," + std::to_string(rows - 5) + " nav"}));

  int back = 0;
  while (HasLink(screen, "Previous")) {
    screen.Follow({keys::Enter});
    ++back;
    ASSERT_LE(back, 20);
  }
  EXPECT_EQ(back, screens - 1);
  EXPECT_EQ(screen.Window(), firstWindow);
  EXPECT_EQ(screen.Paint(), firstPaint);
  EXPECT_TRUE(screen.state.History.Empty());
  ExpectSamePage(screen.state.CurrentPage, first);

  // End reaches the same last screen in one key, with every earlier one kept for
  // "Previous"; Home goes back to the first.
  screen.Follow({keys::End});
  EXPECT_EQ(screen.Window(), last);
  // End has to fill in the starts of the screens it skips; a history holding only the first screen
  // would show the same window but have depth 1.
  EXPECT_EQ(screen.state.History.Depth(), screens - 1);
  screen.Follow({keys::Home});
  EXPECT_EQ(screen.Window(), firstWindow);
  EXPECT_EQ(screen.Paint(), firstPaint);
  EXPECT_TRUE(screen.state.History.Empty());
  ExpectSamePage(screen.state.CurrentPage, first);
}

// The heights give 17, 18, 36 and 43 lines a screen, hence 15, 15, 8 and 6 screens, with 17, 3, 3
// and 40 lines on the last.
INSTANTIATE_TEST_SUITE_P(FollowLink, LongestPage, ::testing::Values(24, 25, 43, 50),
                         [](const ::testing::TestParamInfo<int>& rows) {
                           return std::to_string(rows.param) + "Rows";
                         });

}  // namespace
}  // namespace tessary::viewer
