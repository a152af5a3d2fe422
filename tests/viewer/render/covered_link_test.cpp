#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/page_record.h"
#include "screen/keyboard_reader.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/page_screen_fixture.h"
#include "viewer/render/page_render.h"

namespace tessary::viewer {
namespace {

using testing::Letters;
using testing::PageScreen;
using Rows = std::vector<std::string>;

// Page text that moves the cursor back over a link and writes over it: once the
// text is drawn, the links are drawn again, so each shows as itself.
struct CoveredCase {
  const char* name;
  std::string line;  // the home page's only line
  std::string shown;
  std::string paint;
  Rows table;
};

class CoveredLink : public ::testing::TestWithParam<CoveredCase> {};

TEST_P(CoveredLink, ShowsInItsColourWhereItStands) {
  const CoveredCase& c = GetParam();
  PageScreen screen;
  screen.Load({"@Home", c.line});
  screen.Show();
  EXPECT_EQ(screen.Window(), (Rows{"Home", c.shown})) << screen.machine.ScreenText();
  EXPECT_EQ(screen.Paint(), (Rows{"hhhh", c.paint}));
  EXPECT_EQ(screen.Table(), c.table);
}

INSTANTIATE_TEST_SUITE_P(
    ShowPage, CoveredLink,
    ::testing::Values(
        CoveredCase{"Backspaces", "|fdlist|" + std::string(6, '\b') + "Just text, no link here.",
                    "fdlistext, no link here.", "llllll" + Letters('n', "ext, no link here."),
                    Rows{"fdlist 1,2 program"}},
        CoveredCase{"CarriageReturn", "<Target> more\rplain text over", "Targettext over",
                    "llllll" + Letters('n', "text over"), Rows{"Target 1,2 page"}},
        // A link over a link: both drawn again in table order, the later one on top.
        CoveredCase{"LinkOverLink", "|aaaa|\b\b\b\b|bb|", "bbaa", "llll",
                    Rows{"aaaa 1,2 program", "bb 1,2 program"}},
        // Plain text written back over plain text hides nothing and stays as drawn.
        CoveredCase{"NoLink", "SAFE TEXT\rEVIL\b\bX", "EVXL TEXT", Letters('n', "EVXL TEXT"),
                    Rows{}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CoveredLink, TheCursorStaysWhereTheTextEnded) {
  // The same line with plain text in the link's place leaves the cursor there too.
  std::vector<std::pair<int, int>> cursors;
  for (const std::string first : {"|fdlist|", "fdlist"}) {
    PageScreen screen;
    screen.Load({"@Home", first + std::string(6, '\b') + "ab"});
    std::int32_t bytesShown = 0;
    std::uint8_t linesShown = 0;
    RenderScreenText(screen.state, screen.state.CurrentPage.textOffset, bytesShown, linesShown);
    cursors.emplace_back(screen.state.console.CursorColumn(), screen.state.console.CursorRow());
  }
  EXPECT_EQ(cursors[0], cursors[1]);
}

struct CoveredClick {
  const char* name;
  int column;           // screen column on the line's row (window column + 2)
  const char* program;  // the program run, "" for none
};

class ClickOnCoveredLink : public ::testing::TestWithParam<CoveredClick> {};

// "fdlistext, no link here." on screen row 4, and "|aaaa|" covered by "|bb|" on
// row 5: a click acts only on the cells that show a link.
TEST_P(ClickOnCoveredLink, ActsOnlyOnTheCellsALinkShows) {
  const CoveredClick& c = GetParam();
  PageScreen screen;
  screen.Load({"@Home", "|fdlist|" + std::string(6, '\b') + "Just text, no link here."});
  screen.state.documentPath = screen.machine.PathOf("doc");
  screen.machine.WriteFile("fdlist.com", "");
  screen.Show();
  screen.Click(0, c.column, 4);
  const bool followed = screen.Select();
  const std::string program = c.program;
  EXPECT_EQ(followed, !program.empty());
  if (program.empty()) {
    EXPECT_TRUE(screen.machine.Launches().empty());
  } else {
    ASSERT_EQ(screen.machine.Launches().size(), 1u);
    EXPECT_EQ(screen.machine.Launches()[0].program, screen.machine.PathOf(program));
  }
}

INSTANTIATE_TEST_SUITE_P(LinkSelection, ClickOnCoveredLink,
                         ::testing::Values(CoveredClick{"FirstCellOfTheLink", 3, "fdlist.com"},
                                           CoveredClick{"LastCellOfTheLink", 8, "fdlist.com"},
                                           // The cell after the link shows the text drawn over it.
                                           CoveredClick{"TextJustAfterTheLink", 9, ""},
                                           CoveredClick{"TextFurtherOn", 12, ""}),
                         [](const auto& param) { return std::string(param.param.name); });

struct OverlapClick {
  const char* name;
  std::vector<screen::KeyCode> keys;  // before the click
  int column;                         // screen column on row 4
  const char* page;                   // the page followed, "" for none
};

class ClickOnOverlappingLinks : public ::testing::TestWithParam<OverlapClick> {};

// "<aaaa>", then "<bb>" over its first two cells: the link whose cell the click
// hits is the one that shows there. The selected link is drawn last, on top.
TEST_P(ClickOnOverlappingLinks, FollowsTheLinkThatShowsInTheCell) {
  const OverlapClick& c = GetParam();
  PageScreen screen;
  screen.Load({"@Home", "<aaaa>\b\b\b\b<bb>", "@aaaa", "a", "@bb", "b"});
  screen.Show();
  ASSERT_EQ(screen.Window()[1], "bbaa");
  screen.Keys(c.keys);
  screen.Click(0, c.column, 4);
  const std::string page = c.page;
  EXPECT_EQ(screen.Select(), !page.empty());
  EXPECT_EQ(screen.state.CurrentPageName, page.empty() ? "Home" : page);
}

INSTANTIATE_TEST_SUITE_P(
    LinkSelection, ClickOnOverlappingLinks,
    ::testing::Values(OverlapClick{"FirstSelectedOnTop", {}, 3, "aaaa"},
                      OverlapClick{"SecondSelectedOnTop", {screen::keys::Right}, 3, "bb"},
                      OverlapClick{"SecondsCellAfterIsTheFirst", {screen::keys::Right}, 5, "aaaa"},
                      // The cell after "aaaa", which "bb" was drawn over: no link.
                      OverlapClick{"AfterTheCoveredLink", {screen::keys::Right}, 7, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Links drawn across each other on the home page's only line, whose characters
// agree where they cross, so that only the order of drawing tells which one a cell
// shows: the selected link is drawn last, on top.
struct CrossingCase {
  const char* name;
  std::string line;
  std::string shown;               // the row as it shows
  std::vector<std::string> links;  // the page links in table order
  // With link k selected (k - 1 presses of Right), what a click on each cell of the
  // row follows, from window column 1: the link's number, or "." for none.
  std::vector<std::string> follows;
};

class ClickOnCrossingLinks : public ::testing::TestWithParam<CrossingCase> {
 protected:
  // The home page shown, and the keys that select link `selected` queued.
  void Prepare(PageScreen& screen, std::size_t selected) const {
    screen.Load({"@Home", GetParam().line});
    screen.Show();
    screen.Keys(std::vector<screen::KeyCode>(selected - 1, screen::keys::Right));
  }
};

TEST_P(ClickOnCrossingLinks, FollowsTheLinkTheCellShowsAsEnterDoes) {
  const CrossingCase& c = GetParam();
  for (std::size_t selected = 1; selected <= c.follows.size(); ++selected) {
    SCOPED_TRACE("link " + std::to_string(selected) + " selected");
    const std::string& follows = c.follows[selected - 1];

    // Enter follows the selected link, and a cell drawn in the selected colour is
    // one a click on it follows too.
    PageScreen shown;
    Prepare(shown, selected);
    ASSERT_FALSE(shown.Select());
    ASSERT_EQ(shown.Window(), (Rows{"Home", c.shown})) << shown.machine.ScreenText();
    const std::string paint = shown.Paint()[1];
    for (std::size_t i = 0; i < paint.size(); ++i) {
      if (paint[i] != 's') continue;
      EXPECT_EQ(follows[i], static_cast<char>('0' + selected)) << "cell " << i + 1;
    }
    PageScreen entered;
    Prepare(entered, selected);
    entered.Keys({screen::keys::Enter});
    ASSERT_TRUE(entered.Select());
    EXPECT_EQ(entered.state.CurrentPageName, c.links[selected - 1]);

    for (std::size_t i = 0; i < follows.size(); ++i) {
      PageScreen screen;
      Prepare(screen, selected);
      screen.Click(0, static_cast<int>(i) + 3, 4);
      const bool followed = screen.Select();
      EXPECT_EQ(followed, follows[i] != '.') << "cell " << i + 1;
      const std::string expected =
          follows[i] == '.' ? "Home" : c.links[static_cast<std::size_t>(follows[i] - '1')];
      EXPECT_EQ(screen.state.CurrentPageName, expected) << "cell " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    LinkSelection, ClickOnCrossingLinks,
    ::testing::Values(CrossingCase{"CarriageReturnLongerOverShorter",
                                   "<sh>\r<show-help>",
                                   "show-help",
                                   {"sh", "show-help"},
                                   {"1122222222.", "2222222222."}},
                      CrossingCase{"CarriageReturnShorterOverLonger",
                                   "<show-help>\r<sh>",
                                   "show-help",
                                   {"show-help", "sh"},
                                   {"1111111111.", "2211111111."}},
                      CrossingCase{"BackspacesOverTheEnd",
                                   "<abcd>\b\b<cdef>",
                                   "abcdef",
                                   {"abcd", "cdef"},
                                   {"1111222.", "1122222."}},
                      CrossingCase{"BackspacesIntoTheMiddle",
                                   "<abcdef>\b\b\b\b<cd>",
                                   "abcdef",
                                   {"abcdef", "cd"},
                                   {"1111111.", "1122111."}},
                      // The second link starts before the first and ends inside it.
                      CrossingCase{"CarriageReturnOverTheStart",
                                   "xx<cdef>\r<abcd>",
                                   "abcdef",
                                   {"cdef", "abcd"},
                                   {"2211111.", "2222111."}},
                      // Side by side, the cell after the first is the second's first character.
                      CrossingCase{
                          "SideBySide", "<ab><cd>", "abcd", {"ab", "cd"}, {"11222.", "11222."}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ClickOnOverlappingLinks, WhereHomeAndNextOverlapTheOneShownOnTopIsFollowed) {
  // A home page name of 32 characters starts in column 38, over the "t" of "Next";
  // the highlighted link is drawn last, so it shows there.
  const std::string home(32, 'H');
  const struct {
    bool homeSelected;
    int windowColumn;
    bool nextFollowed;
  } cases[] = {{false, 38, true}, {true, 38, false}, {true, 37, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowColumn) + (c.homeSelected ? " home selected" : ""));
    PageScreen screen;
    std::vector<std::string> lines = {"@" + home, "<Long>", "@Long"};
    for (const std::string& line : testing::NumberedLines(20)) lines.push_back(line);
    screen.Load(lines);
    screen.state.CurrentPage = document::ReadPageRecord(screen.state.IndexFile, 1);
    screen.state.CurrentPageName = screen.state.CurrentPage.name;
    screen.Show();
    ASSERT_EQ(screen.Window().back().substr(34, 4), "NexH");
    if (c.homeSelected) screen.Keys({screen::keys::Right});
    screen.Click(0, c.windowColumn + 2, 22);
    EXPECT_TRUE(screen.Select());
    EXPECT_EQ(screen.state.CurrentPageName, c.nextFollowed ? "Long" : home);
    EXPECT_EQ(screen.state.History.Empty(), !c.nextFollowed);
  }
}

}  // namespace
}  // namespace tessary::viewer
