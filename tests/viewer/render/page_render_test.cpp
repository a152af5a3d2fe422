/*
 * Checks how a page is laid out in the text window and which links are recorded for it. A test
 * loads a document from its lines, may make a later page current, calls Show, then compares window
 * text, paint letters and link table. Show works from the viewer state, so page record and history
 * must be set before it. The heading takes row 1, up to 18 text lines follow, and row 20 holds the
 * generated Next, Previous and home links. Table entries read "text column,row kind" with
 * positions from 1, while Rows indexes start at 0.
 */
#include "viewer/render/page_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/page_record.h"
#include "viewer/page_screen_fixture.h"

namespace tessary::viewer {
namespace {

using testing::Letters;
using testing::NumberedLines;
using testing::PageScreen;
using testing::Placed;
using testing::Repeat;
using testing::RowsWith;
using Rows = std::vector<std::string>;

// Makes record n the current page, as following a link to it does.
void GoToRecord(PageScreen& screen, std::uint16_t n) {
  // Records count from 0 in document order, so in a document that starts with "@Home" and "@Long",
  // record 1 is "Long".
  screen.state.CurrentPage = document::ReadPageRecord(screen.state.IndexFile, n);
  screen.state.CurrentPageName = screen.state.CurrentPage.name;
  // An empty history means no earlier screen of this page, so the next Show generates no
  // "Previous".
  screen.state.History.Clear();
}

// Text ahead of the first "@" line belongs to no page. A ">" with no opener before it is plain
// text, so it is shown and adds nothing to the table.
TEST(ShowPage, OneScreenHomePageWithoutLinksHasAnEmptyTable) {
  PageScreen screen;
  screen.Load({"Preamble, never shown.", "@Home", "Plain text.", "", "More text > here."});
  screen.Show();
  EXPECT_EQ(screen.Window(), (Rows{"Home", "Plain text.", "", "More text > here."}));
  // The letters are h for the heading and n for normal text; blanks stay blank, so each group of
  // letters matches a word.
  EXPECT_EQ(screen.Paint(), (Rows{"hhhh", "nnnnn nnnnn", "", "nnnn nnnn n nnnnn"}))
      << screen.machine.ScreenText();
  EXPECT_EQ(screen.state.Links.count, 0);
}

TEST(ShowPage, PageLineFollowedByAPageLineShowsOnlyItsHeading) {
  PageScreen screen;
  screen.Load({"@Home", "text", "@Empty", "@Next page", "more"});
  GoToRecord(screen, 1);
  // Neither start value can be a right answer here, so the zeros below prove that the call wrote
  // both results.
  std::int32_t bytesShown = -1;
  std::uint8_t linesShown = 99;
  RenderScreenText(screen.state, screen.state.CurrentPage.textOffset, bytesShown, linesShown);
  EXPECT_EQ(bytesShown, 0);
  EXPECT_EQ(linesShown, 0);

  screen.Show();
  // A page without text lines still gets its home link. "Home" starts in column 66 because its
  // four letters end in column 69.
  EXPECT_EQ(screen.Window(), RowsWith(20, {{1, "Empty"}, {20, Placed({{66, "Home"}})}}));
  EXPECT_EQ(screen.Table(), (Rows{"Home 66,20 page"}));
}

// A page of 40 lines that is not the home page: screens of 18, 18 and 4 lines.
class LongPageScreens : public ::testing::Test {
 protected:
  // The 40 lines exceed two screens of 18, so the page has a first, a middle and a last screen.
  // "Long" is record 1, and the check on lineCount stops the test if another page was read.
  void SetUp() override {
    Rows lines = {"@Home", "<Long>", "@Long"};
    for (const std::string& line : NumberedLines(40)) lines.push_back(line);
    screen.Load(lines);
    GoToRecord(screen, 1);
    ASSERT_EQ(screen.state.CurrentPage.lineCount, 40);
  }

  // The screen after the one shown, as "Next" leaves the state.
  void PageOn(std::int32_t nextOffset) {
    // The offset must be pushed before it is overwritten below: it is where "Previous" on the
    // following screen leads.
    screen.state.History.Push(screen.state.CurrentPage.textOffset);
    // lineCount holds the lines still to show from textOffset on, not the page's total: 40 becomes
    // 22, then 4. With 4 left, which fit on one screen, no "Next" is generated.
    screen.state.CurrentPage.lineCount =
        static_cast<std::uint8_t>(screen.state.CurrentPage.lineCount - 18);
    screen.state.CurrentPage.textOffset = nextOffset;
  }

  static Rows Lines(int first, int last) {
    Rows rows;
    for (int n = first; n <= last; ++n) rows.push_back("line " + std::to_string(n));
    return rows;
  }

  PageScreen screen;
};

// Walks forward through the page without going back to its start. Each PageOn builds on the state
// left by the one before, so the three parts must run in this order.
TEST_F(LongPageScreens, FirstMiddleAndLastScreenHaveTheirGeneratedLinks) {
  const std::int32_t first = screen.OffsetAfter("@Long\r\n");
  const std::int32_t second = screen.OffsetAfter("line 18\r\n");
  const std::int32_t third = screen.OffsetAfter("line 36\r\n");

  screen.Show();
  Rows expected = Lines(1, 18);
  expected.insert(expected.begin(), "Long");
  expected.push_back(Placed({{35, "Next"}, {66, "Home"}}));
  EXPECT_EQ(screen.Window(), expected);
  EXPECT_EQ(screen.Paint().back(), Placed({{35, "llll"}, {66, "llll"}}));
  EXPECT_EQ(screen.Table(), (Rows{"Next 35,20 nav", "Home 66,20 page"}));
  // Links is indexed from 1, unlike the Rows returned by Table, so Links[1] is the entry in
  // Table()[0].
  EXPECT_EQ(screen.state.Links[1].targetOffset, second);

  PageOn(second);
  screen.Show();
  expected = Lines(19, 36);
  expected.insert(expected.begin(), "Long");
  expected.push_back(Placed({{10, "Previous"}, {35, "Next"}, {66, "Home"}}));
  EXPECT_EQ(screen.Window(), expected);
  EXPECT_EQ(screen.Table(), (Rows{"Previous 10,20 nav", "Next 35,20 nav", "Home 66,20 page"}));
  EXPECT_EQ(screen.state.Links[1].targetOffset, first);
  EXPECT_EQ(screen.state.Links[2].targetOffset, third);

  PageOn(third);
  screen.Show();
  EXPECT_EQ(screen.Window(), RowsWith(20, {{1, "Long"},
                                           {2, "line 37"},
                                           {3, "line 38"},
                                           {4, "line 39"},
                                           {5, "line 40"},
                                           {20, Placed({{10, "Previous"}, {66, "Home"}})}}));
  EXPECT_EQ(screen.Table(), (Rows{"Previous 10,20 nav", "Home 66,20 page"}));
  // The history now holds two offsets, and "Previous" uses the one pushed last: the second screen,
  // not the first.
  EXPECT_EQ(screen.state.Links[1].targetOffset, second);
}

TEST(ShowPage, OnlyTheGeneratedNextChangesPlacesWithPrevious) {
  // The second screen of "Long" ends with a link to a page called "Next": the table
  // keeps reading order, then "Previous" and the home link.
  PageScreen screen;
  Rows lines = {"@Home", "<Long>", "@Long"};
  // These 18 lines fill the first screen, which puts the line with the link alone on the second.
  for (const std::string& line : NumberedLines(18)) lines.push_back(line);
  lines.push_back("see <Next>");
  screen.Load(lines);
  GoToRecord(screen, 1);
  screen.state.History.Push(screen.state.CurrentPage.textOffset);
  screen.state.CurrentPage.textOffset = screen.OffsetAfter("line 18\r\n");
  screen.state.CurrentPage.lineCount = 1;
  screen.Show();
  EXPECT_EQ(screen.Window()[1], "see Next");
  // The kind tells the two apart: "page" is the link written in the text, "nav" a generated one.
  // Its column is 5 because "see " takes four cells, and its row is 2, just under the heading.
  EXPECT_EQ(screen.Table(), (Rows{"Next 5,2 page", "Previous 10,20 nav", "Home 66,20 page"}));
}

// The page has 19 lines, one more than a screen holds, so "Next" must appear. Its target has to
// count the full stored length of each line, including the parts that were cut off.
TEST(ShowPage, NextLeadsToTheFirstLineNotShownAfterCutEmptyAndOverlongLines) {
  PageScreen screen;
  Rows lines = {"@Home", "<" + Repeat("a", 78) + ">",  // 80 characters, the first line: uncut
                "",                                    // empty
                "<abc>" + Repeat("b", 74),             // 79 characters: shown cut to 76
                "<def>" + Repeat("c", 85)};            // 90: longer than a line may be
  for (int n = 5; n <= 18; ++n) lines.push_back("line " + std::to_string(n));
  lines.push_back("after");
  screen.Load(lines);
  screen.Show();

  const Rows window = screen.Window();
  ASSERT_EQ(window.size(), 20u) << screen.machine.ScreenText();
  // Link text is limited to 40 characters, however much stands between the brackets.
  EXPECT_EQ(window[1], Repeat("a", 40));
  EXPECT_EQ(window[2], "");
  // The cut to 76 counts the brackets, which are not shown: "<abc>" takes 5 and leaves room for 71
  // more characters, so 74 cells are filled.
  EXPECT_EQ(window[3], "abc" + Repeat("b", 71));
  EXPECT_EQ(window[4], "def" + Repeat("c", 71));
  EXPECT_EQ(window[18], "line 18");
  ASSERT_EQ(screen.Table().back(), "Next 35,20 nav");
  // There is no home link on the home page itself, so "Next" is the last entry, at index count.
  EXPECT_EQ(screen.state.Links[screen.state.Links.count].targetOffset,
            screen.OffsetAfter("line 18\r\n"));
}

// One text line and what it must turn into. The name becomes part of the test's name, so it may
// hold only letters and digits.
struct SplitCase {
  const char* name;
  std::string line;
  std::string shown;
  std::string paint;
  Rows table;
};

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, ShowsPlainTextAndCollectsLinks) {
  const SplitCase& c = GetParam();
  PageScreen screen;
  screen.Load({"@Home", c.line});
  screen.Show();
  const Rows window = screen.Window();
  // Row 0 is the heading and row 1 the line under test; stopping here keeps the indexing below
  // within the window.
  ASSERT_GE(window.size(), 2u);
  EXPECT_EQ(window[1], c.shown);
  EXPECT_EQ(screen.Paint()[1], c.paint);
  EXPECT_EQ(screen.Table(), c.table);
}

// Ten characters more than a link text may keep, so the last ten must be missing from both the
// window and the table.
const std::string kFifty = Repeat("0123456789", 5);

// The closer decides the kind, not the opener: "|Tool| see x>" is a page link, "<abc|def" a
// program link, and a missing closer gives a program link to the end of the line. A ">" further on
// wins over an earlier pair of bars: in "a |b| <c> |d|" the bars around b stay as text, while d,
// with no ">" after it, is a link. Columns count shown characters, so c is at 7 and d at 9.
INSTANTIATE_TEST_SUITE_P(
    ShowPage, LineSplitting,
    ::testing::Values(
        SplitCase{"ProgramLinkBeforePageLinkIsPlainText",
                  "see |A| and <B>.",
                  "see |A| and B.",
                  "nnn nnn nnn ln",
                  {"B 13,2 page"}},
        SplitCase{"BarOpenedClosedByAngleIsPageLink",
                  "|Tool| see x> end",
                  "Tool| see x end",
                  "lllll lll l nnn",
                  {"Tool| see x 1,2 page"}},
        SplitCase{"AngleOpenedClosedByBarIsProgramLink",
                  "<abc|def",
                  "abcdef",
                  "lllnnn",
                  {"abc 1,2 program"}},
        SplitCase{"NoCloserTakesTheRestAsProgramLink",
                  "run <prog x",
                  "run prog x",
                  "nnn llll l",
                  {"prog x 5,2 program"}},
        SplitCase{"EmptyAnglesAreALinkWithEmptyText", "a <> b", "a  b", "n  n", {" 3,2 page"}},
        SplitCase{
            "PageLinkTextRunsToTheFirstCloser", "<a <b>>", "a <b>", "l lln", {"a <b 1,2 page"}},
        SplitCase{"SplittingGoesOnAfterEachLink",
                  "a |b| <c> |d|",
                  "a |b| c d",
                  "n nnn l l",
                  {"c 7,2 page", "d 9,2 program"}},
        SplitCase{"LinkTextIsCutToFortyAndTheRestNotShown",
                  "x <" + kFifty + "> end",
                  "x " + kFifty.substr(0, 40) + " end",
                  "n " + Repeat("l", 40) + " nnn",
                  {kFifty.substr(0, 40) + " 3,2 page"}}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return param.param.name; });

// Every line, the first of a screen included, is cut to the window and keeps to
// its row: a line that fills the row, or a plain ">" just past it, takes no second
// row, so the heading and every line stay in view.
TEST(ShowPage, EveryLineIsCutAndKeepsToItsRow) {
  PageScreen screen;
  const std::string eighty = Repeat("0123456789", 8);
  // The "<" is the 71st character and "abcde" ends at the 76th, so the closer falls just past the
  // cut. It still counts, which makes this a page link.
  const std::string closedAt77 = Repeat("y", 70) + "<abcde>" + "zzz";  // 77th is ">"
  const std::string openAt77 = Repeat("y", 70) + "<abcdef>" + "zz";    // 77th is "f": no closer
  const std::string plainAt77 = Repeat("q", 76) + ">tail";             // a ">" closing nothing
  screen.Load({"@Home", eighty, eighty, closedAt77, openAt77, plainAt77, Repeat("w", 76), "end"});
  screen.Show();
  EXPECT_EQ(screen.Window(),
            (Rows{"Home", eighty.substr(0, 76), eighty.substr(0, 76), Repeat("y", 70) + "abcde",
                  Repeat("y", 70) + "abcde", Repeat("q", 76), Repeat("w", 76), "end"}))
      << screen.machine.ScreenText();
  // Both rows show the same text; the kind alone tells whether a closer was found in the 77th
  // place.
  EXPECT_EQ(screen.Table(), (Rows{"abcde 71,4 page", "abcde 71,5 program"}));
}

// A full screen whose lines fill the window's width neither scrolls nor moves a
// link: the heading stays on the first row and each link's cells hold its text
// where the table says.
TEST(ShowPage, AFullScreenOfFullRowsKeepsTheHeadingAndTheLinksInPlace) {
  PageScreen screen;
  std::vector<std::string> lines = {"@Home", "<first> on line one", Repeat("w", 76)};
  for (int n = 3; n <= 17; ++n) lines.push_back(Repeat("v", 76));
  // The part before the filler has 24 characters, so 52 more make exactly 76. As the 18th line it
  // lands in row 19, under the heading.
  lines.push_back("last <end> of the screen" + Repeat("e", 52));
  screen.Load(lines);
  screen.Show();
  const Rows window = screen.Window();
  ASSERT_EQ(window.front(), "Home") << screen.machine.ScreenText();
  EXPECT_EQ(window[1], "first on line one");
  EXPECT_EQ(screen.Table(), (Rows{"first 1,2 page", "end 6,19 page"}));
  for (int n = 1; n <= screen.state.Links.count; ++n) {
    const LinkRecord& link = screen.state.Links[n];
    // The window starts at column 3 and row 3 of the screen, so adding 2 turns a window position
    // counted from 1 into a screen position.
    EXPECT_EQ(screen.machine.RowBytes(link.row + 2, link.column + 2,
                                      static_cast<int>(link.text.Length())),
              link.text.View());
  }
}

class HomeNameLength : public ::testing::TestWithParam<int> {};

TEST_P(HomeNameLength, HomeLinkEndsInColumn69AndMayOverwriteNext) {
  const int length = GetParam();
  const std::string home = Repeat("H", length);
  PageScreen screen;
  // Twenty lines are two more than a screen holds, which makes "Next" appear beside the home link.
  Rows lines = {"@" + home, "<Long>", "@Long"};
  for (const std::string& line : NumberedLines(20)) lines.push_back(line);
  screen.Load(lines);
  GoToRecord(screen, 1);
  screen.Show();
  // The name ends in column 69 whatever its length: 31 characters start at column 39, 40
  // characters at column 30.
  const int column = 70 - length;
  EXPECT_EQ(screen.Window().back(), Placed({{35, "Next"}, {column, home}}));
  // "Next" keeps its entry and its place in the table even where the home name covers its cells.
  EXPECT_EQ(screen.Table(),
            (Rows{"Next 35,20 nav", home + " " + std::to_string(column) + ",20 page"}));
}

// "Next" fills columns 35 to 38. A name of 31 characters starts right behind it, 32 covers its
// last letter, and 36 and 40 cover it whole.
INSTANTIATE_TEST_SUITE_P(ShowPage, HomeNameLength, ::testing::Values(31, 32, 36, 40),
                         [](const ::testing::TestParamInfo<int>& length) {
                           return std::to_string(length.param) + "Characters";
                         });

// Five links to a line: "p01 p02 p03 p04 p05".
Rows LinkLines(int links) {
  Rows lines;
  for (int n = 1; n <= links; n += 5) {
    std::string line;
    for (int k = n; k < n + 5 && k <= links; ++k) {
      // The leading zero makes each name three characters wide, so the links of a line start at
      // columns 1, 5, 9, 13 and 17.
      const std::string name = (k < 10 ? "p0" : "p") + std::to_string(k);
      line += (line.empty() ? "<" : " <") + name + ">";
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(ShowPage, LinksBeyondFortyAreDrawnButNotKept) {
  PageScreen screen;
  Rows lines = LinkLines(45);
  lines.insert(lines.begin(), "@Home");
  screen.Load(lines);
  screen.Show();
  ASSERT_EQ(screen.state.Links.count, 40);
  // Link 40 is the fifth on the eighth line, hence column 17 and row 9, one row further down for
  // the heading.
  EXPECT_EQ(screen.Table().back(), "p40 17,9 page");
  EXPECT_EQ(screen.Window()[9], "p41 p42 p43 p44 p45");
  EXPECT_EQ(screen.Paint()[9], Letters('l', "p41 p42 p43 p44 p45"));
}

// Nine lines of links and twelve plain ones make 21, more than a screen, so both "Next" and the
// home link are needed. They take two of the 40 slots, which leaves 38 for links in the text.
TEST(ShowPage, GeneratedLinksKeepTheirSlotsOnAFullScreen) {
  PageScreen screen;
  Rows lines = {"@Home", "<Many>", "@Many"};
  for (const std::string& line : LinkLines(45)) lines.push_back(line);
  for (const std::string& line : NumberedLines(12)) lines.push_back(line);
  screen.Load(lines);
  GoToRecord(screen, 1);
  screen.Show();
  ASSERT_EQ(screen.state.Links.count, 40);
  const Rows table = screen.Table();
  EXPECT_EQ(table[37], "p38 9,9 page");
  EXPECT_EQ(table[38], "Next 35,20 nav");
  EXPECT_EQ(table[39], "Home 66,20 page");
  // p39 and after lost their slots but show as links all the same.
  EXPECT_EQ(screen.Paint()[8], Letters('l', "p36 p37 p38 p39 p40"));
}

TEST(DrawLink, RedrawsInTheSelectedOrLinkColourAndIgnoresNumbersOutsideTheTable) {
  PageScreen screen;
  screen.Load({"@Home", "go <there> or <here>"});
  screen.Show();
  DrawLink(screen.state, 2, true);
  EXPECT_EQ(screen.Paint()[1], "nn lllll nn ssss");
  const std::vector<platform::Cell> before = screen.Cells();
  const int column = screen.state.console.CursorColumn();
  // With two links in the table, 3 is just past its end and 41 is beyond the 40 slots. Numbering
  // starts at 1, so 0 is outside as well.
  for (const int number : {0, -1, 3, 41}) DrawLink(screen.state, number, true);
  EXPECT_EQ(screen.Cells(), before);
  // Equal cells alone would not reveal a stray cursor move, so the column is compared too.
  EXPECT_EQ(screen.state.console.CursorColumn(), column);
  DrawLink(screen.state, 2, false);
  EXPECT_EQ(screen.Paint()[1], "nn lllll nn llll");
}

}  // namespace
}  // namespace tessary::viewer
