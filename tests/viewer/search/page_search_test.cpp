#include "viewer/search/page_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/document_format.h"
#include "document/page_index.h"
#include "screen/display_adapter.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/page_screen_fixture.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/search/match_cells.h"
#include "viewer/search/search_needle.h"
#include "viewer/search/search_reference.h"

namespace tessary::viewer {
namespace {

using screen::KeyCode;
using testing::NumberedLines;
using testing::PageScreen;
using Rows = std::vector<std::string>;
namespace keys = screen::keys;

constexpr KeyCode kBackspace = 0x08;
constexpr KeyCode kF2 = -68;  // a key that does nothing
constexpr int kKeyRow = 25;

std::vector<KeyCode> Typed(std::string_view text) {
  std::vector<KeyCode> codes;
  for (const char c : text) codes.push_back(static_cast<KeyCode>(c));
  return codes;
}

// "/", the text and Enter.
std::vector<KeyCode> Search(std::string_view text) {
  std::vector<KeyCode> codes = {'/'};
  for (const KeyCode code : Typed(text)) codes.push_back(code);
  codes.push_back(keys::Enter);
  return codes;
}

struct KeyRow {
  std::string text;
  std::vector<std::uint8_t> attributes;
  friend bool operator==(const KeyRow&, const KeyRow&) = default;
};

// A viewer with its whole screen drawn, the key summary included.
class Searching : public ::testing::Test {
 protected:
  void Load(const std::vector<std::string>& lines) {
    screen.Load(lines);
    screen.state.DocumentName = TextLine("doc");
    DrawViewerScreen(screen.state);
    screen.Show();
    keySummary = Row();
  }

  KeyRow Row() const {
    return {screen.machine.RowBytes(kKeyRow), screen.machine.RowAttributes(kKeyRow)};
  }

  // Searches and shows the screen found, with the found text drawn.
  void Find(const std::vector<KeyCode>& keys) {
    screen.Follow(keys);
    EXPECT_FALSE(screen.Select());  // draws the mark, then waits
  }

  // The attributes of a window row (1-based) as letters: m for a found text.
  std::string Marked(int windowRow) const { return screen.Paint()[windowRow - 1]; }

  PageScreen screen;
  KeyRow keySummary;
};

// --- Where a search leads --------------------------------------------------------

TEST_F(Searching, FindsTheTextOnALaterPageAndMarksItUntilTheNextKey) {
  Load({"@Home", "Welcome. <Alpha> <Beta>", "@Alpha", "alpha text", "@Beta", "one",
        "here is the Needle, and"});
  Find(Search("needle"));
  EXPECT_EQ(screen.state.CurrentPageName, "Beta");
  EXPECT_EQ(screen.state.CurrentPage.name, "Beta");
  EXPECT_TRUE(screen.state.History.Empty());
  EXPECT_EQ(screen.Window()[2], "here is the Needle, and");
  EXPECT_EQ(Marked(3), "nnnn nn nnn mmmmmmn nnn");
  EXPECT_EQ(Row(), keySummary);
  // The next key puts the text back as it was; it acts as usual.
  screen.Keys({kF2});
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(Marked(3), "nnnn nn nnn nnnnnnn nnn");
}

TEST_F(Searching, IgnoresLetterCaseBothWays) {
  Load({"@Home", "<Next page>", "@Next page", "MiXeD case Words"});
  Find(Search("mIxEd CASE w"));
  EXPECT_EQ(screen.state.CurrentPageName, "Next page");
  EXPECT_EQ(Marked(2), "mmmmmmmmmmmmnnnn");
}

TEST_F(Searching, WrapsAroundFromTheEndToTheStart) {
  Load({"@Home", "the early word", "<Later>", "@Later", "later text", "<Home>"});
  screen.Follow({keys::Right, keys::Enter});  // to Later
  ASSERT_EQ(screen.state.CurrentPageName, "Later");
  Find(Search("early"));
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(2), "nnn mmmmm nnnn");
}

TEST_F(Searching, StartsAfterTheTopLineOfTheScreenShown) {
  // The top line's own text is found last, after going around.
  Load({"@Home", "top zebra", "second zebra", "@Other", "zebra"});
  Find(Search("zebra"));
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(3), "nnnnnn mmmmm");
  screen.Follow({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Other");
  screen.Follow({'n'});
  screen.Select();
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(2), "nnn mmmmm");
}

TEST_F(Searching, MatchesTheTextAsShownNotItsMarks) {
  // Link marks are not shown, so a text can run across them; a link's text beyond
  // 40 characters is not shown and is not found.
  Load({"@Home", "see <Keys> here", "go <" + std::string(40, 'x') + "hidden>", "@Keys", "k"});
  Find(Search("see keys h"));
  EXPECT_EQ(Marked(2), "mmmmmmmmmmnnn");
  screen.Keys(Search("hidden"));
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.machine.RowBytes(kKeyRow).substr(0, 17), "Not found: hidden");
}

TEST_F(Searching, AgainFindsTheNextPlaceInTheSameLineThenGoesOn) {
  Load({"@Home", "start", "ab ab", "@Two", "x ab"});
  Find(Search("ab"));
  EXPECT_EQ(Marked(3), "mm nn");
  Find({'n'});
  EXPECT_EQ(Marked(3), "nn mm");
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Two");
  EXPECT_EQ(Marked(2), "n mm");
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(3), "mm nn");
}

TEST_F(Searching, AgainAfterPagingOnStartsFromTheScreenShown) {
  // zebra on lines 3 and 5 of the first screen and on line 22, the fourth of the second.
  std::vector<std::string> lines = {"@Home"};
  std::vector<std::string> text = NumberedLines(30, "row ");
  for (const int n : {3, 5, 22}) text[static_cast<std::size_t>(n - 1)] += " zebra";
  lines.insert(lines.end(), text.begin(), text.end());
  Load(lines);
  Find(Search("zebra"));
  ASSERT_EQ(Marked(4), "nnn n mmmmm");
  screen.Follow({keys::Enter});  // Next, the first screen's only link
  const std::int32_t second = screen.state.CurrentPage.textOffset;
  ASSERT_EQ(screen.Window()[1], "row 19");
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPage.textOffset, second);
  EXPECT_EQ(Marked(5), "nnn nn mmmmm");
}

TEST_F(Searching, TheMarkStaysOffALinkDrawnAgainOverTheText) {
  // "Just text" is written over "fdlist", which is then drawn again: only the
  // "ext" that still shows is marked; link 1, A, is the highlighted one.
  Load({"@Home", "<A> |fdlist|" + std::string(6, '\b') + "Just text"});
  Find(Search("just text"));
  EXPECT_EQ(screen.Window()[1], "A fdlistext");
  EXPECT_EQ(Marked(2), "s llllllmmm");
}

TEST_F(Searching, KeysThatOnlyTheEnhancedFunctionsReportEndTheMark) {
  const platform::Keystroke kAltLeft{0, 0x9B, true};
  const platform::Keystroke kAltRight{0, 0x9D, true};
  const platform::Keystroke kF11{0, 0x85, true};
  for (const platform::Keystroke key : {kAltLeft, kAltRight, kF11}) {
    SCOPED_TRACE(key.scan);
    Load({"@Home", "find the needle here"});
    Find(Search("needle"));
    ASSERT_EQ(Marked(2), "nnnn nnn mmmmmm nnnn");
    screen.machine.Queue(platform::ScriptedKey{key});
    EXPECT_FALSE(screen.Select());  // nothing to go back or forward to
    EXPECT_EQ(Marked(2), "nnnn nnn nnnnnn nnnn");
  }
}

TEST_F(Searching, PreambleAndPageLinesAreNotSearched) {
  Load({"secret in the preamble", "@Home", "text", "@secret page", "more"});
  screen.Keys(Search("secret"));
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(screen.machine.RowBytes(kKeyRow).substr(0, 17), "Not found: secret");
}

// --- Either way: N, ? and the notice that a search went around ------------------------

// One key after another and what each leaves: the page, the found text's row as
// letters and the key summary row's text (the summary itself when empty).
struct WayStep {
  std::vector<KeyCode> keys;
  std::string page;
  int row;
  std::string marked;
  std::string keyRow;
};

TEST_F(Searching, NAndQuestionMarkSearchTheOtherWayAndSayWhenTheyWentAround) {
  Load({"@Home", "ab one", "@Two", "x ab ab", "@Three", "ab three"});
  const std::string toStart = "Search wrapped to the start";
  const std::string toEnd = "Search wrapped to the end";
  const WayStep steps[] = {
      {Search("ab"), "Two", 2, "n mm nn", ""},
      {{'n'}, "Two", 2, "n nn mm", ""},
      {{'N'}, "Two", 2, "n mm nn", ""},
      {{'N'}, "Home", 2, "mm nnn", ""},
      {{'N'}, "Three", 2, "mm nnnnn", toEnd},
      {{'n'}, "Home", 2, "mm nnn", toStart},
      // "?" searches back from before the screen's top line; then n goes on back.
      {{'?', 'A', 'B', keys::Enter}, "Three", 2, "mm nnnnn", toEnd},
      {{'n'}, "Two", 2, "n nn mm", ""},
      {{'n'}, "Two", 2, "n mm nn", ""},
      {{'N'}, "Two", 2, "n nn mm", ""},
      {{'n'}, "Two", 2, "n mm nn", ""},
      {{'n'}, "Home", 2, "mm nnn", ""},
  };
  const std::string summary = screen.machine.RowBytes(kKeyRow);
  int number = 0;
  for (const WayStep& step : steps) {
    SCOPED_TRACE("step " + std::to_string(++number));
    Find(step.keys);
    EXPECT_EQ(screen.state.CurrentPageName, step.page);
    EXPECT_EQ(Marked(step.row), step.marked);
    if (step.keyRow.empty()) {
      EXPECT_EQ(Row(), keySummary);
    } else {
      // The notice in the key summary's colours, blanks after it.
      const std::string row = screen.machine.RowBytes(kKeyRow);
      EXPECT_EQ(row.substr(0, step.keyRow.size()), step.keyRow);
      EXPECT_EQ(row.find_first_not_of(' ', step.keyRow.size()), std::string::npos);
      EXPECT_EQ(Row().attributes, keySummary.attributes);
    }
  }
  // The notice lasts until the next key, which acts as usual.
  screen.Keys({kF2});
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(Row(), keySummary);
}

TEST_F(Searching, TheBackwardPromptShowsItsMarkAndEscLeavesAllAsItWas) {
  Load({"@Home", "ab one", "@Two", "x ab"});
  const std::vector<platform::Cell> window = screen.Cells();
  std::vector<std::string> prompts;
  screen.machine.OnWait([&](platform::EmulatedMachine&) {
    const std::string row = screen.machine.RowBytes(kKeyRow);
    if (row.front() == '?') prompts.push_back(row.substr(0, 4));
  });
  screen.Keys({'?', 'a', 'b', keys::Esc});
  EXPECT_FALSE(screen.Select());
  screen.machine.OnWait(nullptr);
  EXPECT_EQ(prompts, (std::vector<std::string>{"?   ", "?a  ", "?ab "}));
  EXPECT_EQ(Row(), keySummary);
  EXPECT_EQ(screen.Cells(), window);
  // Nothing searched for yet: n and N do nothing.
  screen.Keys({'n', 'N'});
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(screen.Cells(), window);
}

// --- Long pages: the screen as paging with Next reaches it --------------------------

class SearchingALongPage : public Searching {
 protected:
  void SetUp() override {
    std::vector<std::string> lines = {"@Home", "<Long>", "@Long"};
    std::vector<std::string> text = NumberedLines(60, "row ");
    text[44] = "row 45 holds the Target word";  // the 9th line of the third screen
    lines.insert(lines.end(), text.begin(), text.end());
    Load(lines);
  }
};

TEST_F(SearchingALongPage, ShowsTheThirdScreenWithTheHistoryOfPagingThere) {
  // The same page paged with Next twice, for comparison.
  PageScreen paged;
  paged.LoadBytes(screen.document);
  paged.Show();
  paged.Follow({keys::Enter});
  paged.Follow({keys::Enter});
  paged.Follow({keys::Right, keys::Enter});
  ASSERT_EQ(paged.Window()[1], "row 37");

  Find(Search("target"));
  EXPECT_EQ(screen.state.CurrentPageName, "Long");
  EXPECT_EQ(screen.state.CurrentPage.textOffset, paged.state.CurrentPage.textOffset);
  EXPECT_EQ(screen.state.CurrentPage.lineCount, paged.state.CurrentPage.lineCount);
  ASSERT_EQ(screen.state.History.Depth(), 2);
  EXPECT_EQ(screen.state.History.offsets[0], paged.state.History.offsets[0]);
  EXPECT_EQ(screen.state.History.offsets[1], paged.state.History.offsets[1]);
  EXPECT_EQ(screen.Window(), paged.Window());
  EXPECT_EQ(Marked(10), "nnn nn nnnnn nnn mmmmmm nnnn");

  // Previous leads to the second screen as paging shows it.
  paged.Follow({keys::Enter});
  screen.Follow({keys::Enter});
  EXPECT_EQ(screen.Cells(), paged.Cells());
  EXPECT_EQ(screen.Window()[1], "row 19");
}

TEST_F(Searching, BackwardsLeadsToEarlierScreensOfALongPageAsPagingDoes) {
  // zebra on line 3 of the first screen, 22 of the second and 45 of the third.
  std::vector<std::string> lines = {"@Home"};
  std::vector<std::string> text = NumberedLines(60, "row ");
  for (const int n : {3, 22, 45}) text[static_cast<std::size_t>(n - 1)] += " zebra";
  lines.insert(lines.end(), text.begin(), text.end());
  Load(lines);
  PageScreen paged;
  paged.LoadBytes(screen.document);
  paged.Show();
  std::vector<Rows> screens = {paged.Window()};
  // Next, the first screen's only link; then Next after Previous.
  for (const std::vector<KeyCode>& keys :
       {std::vector<KeyCode>{keys::Enter}, std::vector<KeyCode>{keys::Right, keys::Enter}}) {
    paged.Follow(keys);
    screens.push_back(paged.Window());
  }
  ASSERT_EQ(paged.Window()[1], "row 37");

  Find(Search("zebra"));
  ASSERT_EQ(Marked(4), "nnn n mmmmm");
  struct Expected {
    int depth;
    int row;
    std::string marked;
  };
  for (const Expected& e : {Expected{2, 10, "nnn nn mmmmm"}, Expected{1, 5, "nnn nn mmmmm"},
                            Expected{0, 4, "nnn n mmmmm"}}) {
    SCOPED_TRACE(e.depth);
    Find({'N'});
    EXPECT_EQ(screen.state.History.Depth(), e.depth);
    EXPECT_EQ(Marked(e.row), e.marked);
    EXPECT_EQ(screen.Window(), screens[static_cast<std::size_t>(e.depth)]);
  }
}

TEST(SearchingBeyondPaging, EveryLineOfAPageBeyondTheIndexsLineCountIsFound) {
  // 300 lines: the index counts 44 (300 modulo 256), yet Next goes on to line 300,
  // and the search finds each line on the screen that shows it (18 lines a screen).
  std::vector<std::string> lines = {"@Home"};
  std::vector<std::string> text = NumberedLines(300, "row ");
  text[49] = "row 50 reachable";
  text[289] = "row 290 reachable too";
  text[299] = "row 300 last";
  lines.insert(lines.end(), text.begin(), text.end());
  PageScreen screen;
  screen.Load(lines);
  ViewerState& state = screen.state;
  const std::optional<SearchMatch> found = FindText(state, "reachable", TextPosition{});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->at.lineOffset, screen.OffsetAfter("row 49\r\n"));
  EXPECT_EQ(found->screens.Depth(), 2);
  const std::optional<SearchMatch> later = FindText(state, "too", TextPosition{});
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at.lineOffset, screen.OffsetAfter("row 289\r\n"));
  EXPECT_EQ(later->screens.Depth(), 16);
  const std::optional<SearchMatch> last = FindText(state, "last", TextPosition{});
  ASSERT_TRUE(last);
  EXPECT_EQ(last->screens.Depth(), 16);
}

// --- The prompt and the message on the key summary row ---------------------------------

// The key summary row and the cursor as the user sees them at a wait for input.
struct RowAtWait {
  std::string text;  // without trailing blanks
  bool cursorVisible = false;
  int cursorColumn = 0;
  int cursorRow = 0;
  friend bool operator==(const RowAtWait&, const RowAtWait&) = default;
};

TEST_F(Searching, ThePromptEditsOnTheKeySummaryRowWithTheCursorShown) {
  Load({"@Home", "<Two>", "@Two", "nothing"});
  EXPECT_FALSE(screen.Select());  // the screen as the loop shows it, link 1 highlighted
  const std::vector<platform::Cell> window = screen.Cells();
  std::vector<RowAtWait> seen;
  std::vector<std::vector<std::uint8_t>> attributes;
  screen.machine.OnWait([&](platform::EmulatedMachine& m) {
    const platform::VideoState& video = m.Video();
    std::string text = m.RowBytes(kKeyRow);
    text.erase(text.find_last_not_of(' ') + 1);
    const RowAtWait now{text, video.ReadCursorShape().Visible(), video.CursorColumn() + 1,
                        video.CursorRow() + 1};
    if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
    attributes.push_back(m.RowAttributes(kKeyRow));
  });
  screen.Keys({'/', 'a', 'b', 'x', kBackspace, 'c', keys::Esc});
  EXPECT_FALSE(screen.Select());

  std::string summary = keySummary.text;
  summary.erase(summary.find_last_not_of(' ') + 1);
  const RowAtWait before = seen.front();
  EXPECT_EQ(before.text, summary);
  EXPECT_FALSE(before.cursorVisible);
  const auto prompt = [](std::string text) {
    const int column = static_cast<int>(text.size()) + 1;
    return RowAtWait{std::move(text), true, column, kKeyRow};
  };
  EXPECT_EQ(seen, (std::vector<RowAtWait>{before, prompt("/"), prompt("/a"), prompt("/ab"),
                                          prompt("/abx"), prompt("/ab"), prompt("/abc"), before}));
  // The prompt is in the key summary's colours, and its last cell is left alone.
  for (const std::vector<std::uint8_t>& row : attributes) EXPECT_EQ(row, keySummary.attributes);
  // Esc: the row, the cursor and the page are as they were.
  EXPECT_EQ(Row(), keySummary);
  EXPECT_EQ(screen.Cells(), window);
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
}

TEST_F(Searching, NoMatchSaysSoUntilTheNextKeyAndChangesNothingElse) {
  Load({"@Home", "<Two> <Three>", "@Two", "two", "@Three", "three"});
  EXPECT_FALSE(screen.Select());
  const std::vector<platform::Cell> window = screen.Cells();
  // The key row and the highlight at each wait of one run of the loop.
  std::vector<std::pair<KeyRow, std::vector<int>>> seen;
  screen.machine.OnWait(
      [&](platform::EmulatedMachine&) { seen.emplace_back(Row(), screen.Highlighted()); });
  screen.Keys({keys::Right});
  screen.Keys(Search("absent"));
  screen.Keys({keys::Left});
  EXPECT_FALSE(screen.Select());
  ASSERT_GE(seen.size(), 2u);
  const auto& [message, highlightThen] = seen[seen.size() - 2];
  const std::string text = "Not found: absent";
  EXPECT_EQ(message.text, text + std::string(79 - text.size(), ' ') + keySummary.text.substr(79));
  EXPECT_EQ(message.attributes, keySummary.attributes);
  EXPECT_EQ(highlightThen, std::vector<int>{2});
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  // The next key puts the key summary back and acts as usual.
  const auto& [restored, highlightAfter] = seen.back();
  EXPECT_EQ(restored, keySummary);
  EXPECT_EQ(highlightAfter, std::vector<int>{1});
  EXPECT_EQ(screen.Cells(), window);
}

TEST_F(Searching, AnEmptyTextOrBackspaceOnNothingSearchesNothing) {
  Load({"@Home", "text"});
  EXPECT_FALSE(screen.Select());
  const std::vector<platform::Cell> window = screen.Cells();
  screen.Keys({'/', keys::Enter, '/', kBackspace, 'n'});
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(Row(), keySummary);
  EXPECT_EQ(screen.Cells(), window);
}

// --- UTF-8 documents: letter case folded beyond ASCII -------------------------------

// A text sought in a UTF-8 page, and where it must be found: the line's offset
// after the text given, the byte in it, and the screen cells it shows in.
struct Utf8Case {
  const char* name;
  std::vector<std::string> page;  // the home page's lines
  std::string text;
  std::string lineBefore;  // the document up to the found line ends with this
  std::size_t column = 0;
  std::vector<MarkedCell> cells;
};

class Utf8Search : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Search, FindsTheFoldedTextAndItsCells) {
  const Utf8Case& c = GetParam();
  std::vector<std::string> lines = {"@Home"};
  lines.insert(lines.end(), c.page.begin(), c.page.end());
  PageScreen screen;
  screen.Load(lines);
  screen.state.documentEncoding = text::TextEncoding::Utf8;
  const std::optional<SearchMatch> found = FindText(screen.state, c.text, TextPosition{});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->at.lineOffset, screen.OffsetAfter(c.lineBefore));
  EXPECT_EQ(found->at.column, c.column);
  EXPECT_EQ(found->cells, c.cells);
}

// The window's first text row is screen row 4, its first column 3.
INSTANTIATE_TEST_SUITE_P(
    Search, Utf8Search,
    ::testing::Values(
        Utf8Case{"AccentedCapitals",
                 {"nothing", "d\u00e9j\u00e0 vu"},
                 "D\u00c9J\u00c0",
                 "nothing\r\n",
                 0,
                 {{3, 5, 'd'}, {4, 5, 0x82}, {5, 5, 'j'}, {6, 5, 0x85}}},
        // After three wide characters: six cells; the Cyrillic capital has no
        // code page byte of its own, so its cell holds a stand-in.
        Utf8Case{"AfterWideCharacters",
                 {"\u65e5\u672c\u8a9e \u0436\u0443\u043a"},
                 "\u0416\u0423\u041a",
                 "@Home\r\n",
                 10,
                 {{10, 4, '?'}, {11, 4, '?'}, {12, 4, '?'}}},
        // A link's marks are not shown: the text runs on across them.
        Utf8Case{"AcrossALink",
                 {"voir <Caf\u00e9> ici"},
                 "CAF\u00c9 ICI",
                 "@Home\r\n",
                 5,
                 {{8, 4, 'C'},
                  {9, 4, 'a'},
                  {10, 4, 'f'},
                  {11, 4, 0x82},
                  {12, 4, ' '},
                  {13, 4, 'i'},
                  {14, 4, 'c'},
                  {15, 4, 'i'}}},
        // 144 bytes in 74 cells: past the window's width in bytes, not in
        // cells, so the line is read whole.
        Utf8Case{"PastTheWindowsWidthInBytes",
                 {"nothing", testing::Repeat("\u00e9", 70) + " end"},
                 "END",
                 "nothing\r\n",
                 141,
                 {{74, 5, 'e'}, {75, 5, 'n'}, {76, 5, 'd'}}},
        // The renderer writes the text around a link apart: a lead byte
        // before it and a continuation byte after it show as two glyphs,
        // never joined into one character.
        Utf8Case{
            "BytesPartedByALinkStayApart", {"\xc3||\x85x"}, "x", "@Home\r\n", 2, {{5, 4, 'x'}}},
        // A mark after the letter composes with it in the letter's cell, which then
        // shows the stand-in for a character beyond code page 437.
        Utf8Case{"ALetterAMarkComposesWith", {"p\u0301 x"}, "p", "@Home\r\n", 0, {{3, 4, '?'}}},
        Utf8Case{"KelvinSignForK",
                 {"plain", "2 \u212a cold"},
                 "k c",
                 "plain\r\n",
                 2,
                 {{5, 5, '?'}, {6, 5, ' '}, {7, 5, 'c'}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Utf8SearchMisses, SharpSIsNotSsAndCodePage437FoldsOnlyAToZ) {
  PageScreen screen;
  screen.Load({"@Home", "Stra\u00dfe", "d\u00e9j\u00e0"});
  screen.state.documentEncoding = text::TextEncoding::Utf8;
  EXPECT_FALSE(FindText(screen.state, "STRASSE", TextPosition{}));
  EXPECT_TRUE(FindText(screen.state, "STRA\u00dfE", TextPosition{}));
  // The same bytes read as code page 437 are other characters, of no case.
  screen.state.documentEncoding = text::TextEncoding::Cp437;
  EXPECT_FALSE(FindText(screen.state, "D\u00c9J\u00c0", TextPosition{}));
  EXPECT_TRUE(FindText(screen.state, "D\u00e9J\u00e0", TextPosition{}));
}

// --- A key stops a running search ------------------------------------------------------

// The search looks for a key every couple of megabytes; this document holds many of
// them before its last page, which holds the text.
std::vector<std::string> LongDocument() {
  std::vector<std::string> lines = {"@Home", "A long document."};
  const std::string line = "A line of ordinary text in the manner of a manual page.";
  std::size_t bytes = 0;
  for (int page = 1; bytes < (std::size_t{12} << 20); ++page) {
    lines.push_back("@Page " + std::to_string(page));
    for (int n = 0; n < 100; ++n) lines.push_back(line);
    bytes += 100 * (line.size() + 2);
  }
  lines.insert(lines.end(), {"@Last", "the final needle"});
  return lines;
}

constexpr platform::Keystroke kEscKey{0x1B, 0x01};

TEST(SearchStop, AKeyThatArrivesEndsTheSearchAtTheLookThatFindsIt) {
  PageScreen screen;
  screen.Load(LongDocument());
  platform::EmulatedMachine& machine = screen.machine;
  // Unstopped, the search reads the whole document: it looks for a key several
  // times on the way and finds the text on the last page.
  const SearchResult whole = SearchText(screen.state, "FINAL NEEDLE", TextPosition{});
  ASSERT_TRUE(whole.match);
  EXPECT_EQ(whole.match->heading, "Last");
  EXPECT_FALSE(whole.stopped);
  const int looks = machine.ArrivalChecks();
  ASSERT_GE(looks, 4);

  // A key that arrives at the third look stops it there, and is taken.
  machine.ArriveAtCheck(3, platform::ScriptedKey{kEscKey});
  const SearchResult stopped = SearchText(screen.state, "FINAL NEEDLE", TextPosition{});
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.match);
  EXPECT_EQ(machine.ArrivalChecks(), looks + 3);
  EXPECT_TRUE(machine.Keyboard().Empty());
}

TEST(SearchStop, ATextFoundBeforeTheFirstLookLeavesTheKeyToCome) {
  PageScreen screen;
  std::vector<std::string> lines = LongDocument();
  lines.insert(lines.begin() + 2, "an early needle");
  screen.Load(lines);
  screen.machine.ArriveAtCheck(1, platform::ScriptedKey{kEscKey});
  const SearchResult result = SearchText(screen.state, "needle", TextPosition{});
  ASSERT_TRUE(result.match);
  EXPECT_EQ(result.match->heading, "Home");
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(screen.machine.ArrivalChecks(), 0);
}

// Documents where the scan stops all the time: every line holds the text's rarest
// pair with the rest not matching, or its first letter before a link mark.
struct NearMissCase {
  const char* name;
  std::string line;
  const char* text;
};

class SearchStopAmongNearMisses : public ::testing::TestWithParam<NearMissCase> {};

TEST_P(SearchStopAmongNearMisses, AKeyStillEndsTheSearchAtALook) {
  std::vector<std::string> lines = {"@Home", "A long document."};
  for (int page = 1; page < 2500; ++page) {
    lines.push_back("@Page " + std::to_string(page));
    for (int n = 0; n < 100; ++n) lines.push_back(GetParam().line);
  }
  PageScreen screen;
  screen.Load(lines);
  platform::EmulatedMachine& machine = screen.machine;
  const SearchResult whole = SearchText(screen.state, GetParam().text, TextPosition{});
  EXPECT_FALSE(whole.match);
  EXPECT_FALSE(whole.stopped);
  const int looks = machine.ArrivalChecks();
  ASSERT_GE(looks, 4);

  machine.ArriveAtCheck(3, platform::ScriptedKey{kEscKey});
  const SearchResult stopped = SearchText(screen.state, GetParam().text, TextPosition{});
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(machine.ArrivalChecks(), looks + 3);
  EXPECT_TRUE(machine.Keyboard().Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchStopAmongNearMisses,
    ::testing::Values(
        NearMissCase{"PairsSideBySide", "zq zq zq zq zq zq zq zq zq zq zq zq", "zq zq zq!"},
        NearMissCase{"PairsApartByMarks", "z<q> z<q> z<q> z<q> z<q> z<q> z<q>", "zq zq zq!"},
        NearMissCase{"LongLinkTexts", "<" + std::string(50, 'z') + ">", "zq zq"}),
    [](const auto& param) { return std::string(param.param.name); });

// Esc, Right and a letter: each would act in the selection loop.
class StoppedSearch : public Searching,
                      public ::testing::WithParamInterface<platform::Keystroke> {};

TEST_P(StoppedSearch, TheKeyLeavesTheScreenAsItWasAndTheViewerGoesOn) {
  Load(LongDocument());
  EXPECT_FALSE(screen.Select());
  const std::vector<platform::Cell> window = screen.Cells();
  const std::vector<int> highlighted = screen.Highlighted();
  std::vector<KeyRow> rows;
  screen.machine.OnWait([&](platform::EmulatedMachine&) { rows.push_back(Row()); });
  screen.Keys(Search("final needle"));
  screen.machine.ArriveAtCheck(2, platform::ScriptedKey{GetParam()});
  // Still waiting for a key afterwards: the key that stopped the search did not
  // reach the loop (Esc would have ended the viewer, Right moved the highlight).
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.machine.ArrivalChecks(), 2);
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(screen.Cells(), window);
  EXPECT_EQ(screen.Highlighted(), highlighted);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), keySummary);  // no "Not found"
  screen.machine.OnWait(nullptr);

  // The text is kept: "n" searches again, and unstopped finds it.
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Last");
  EXPECT_EQ(Marked(2), "nnn mmmmmmmmmmmm");
}

INSTANTIATE_TEST_SUITE_P(Search, StoppedSearch,
                         ::testing::Values(kEscKey, platform::Keystroke{0, 0x4D},
                                           platform::Keystroke{'x', 0x2D}),
                         [](const ::testing::TestParamInfo<platform::Keystroke>& key) {
                           if (key.param.character == 0) return std::string("Right");
                           return key.param.character == 'x' ? std::string("LetterX")
                                                             : std::string("Esc");
                         });

// --- The prompt takes characters beyond ASCII ----------------------------------------

TEST_F(Searching, APromptInAUtf8DocumentShowsTheCharactersTyped) {
  Load({"@Home", "<D\u00e9j\u00e0 vu>", "@D\u00e9j\u00e0 vu", "the page"});
  screen.state.documentEncoding = text::TextEncoding::Utf8;
  screen.machine.TypeUtf8(U"/D\u00c9J\u00c0 \u65e5\u20ac\u00e9");
  screen.Keys({kBackspace});  // the last character, both its bytes
  EXPECT_FALSE(screen.Select());
  const platform::VideoState& video = screen.machine.Video();
  const std::uint8_t colours = keySummary.attributes.front();
  const auto cell = [&](std::uint8_t byte, char32_t extra = platform::kNoExtraCharacter) {
    return platform::Cell{byte, colours, extra};
  };
  const std::vector<platform::Cell> expected = {cell('/'),
                                                cell('D'),
                                                cell(0x90),
                                                cell('J'),
                                                cell('?', U'\u00c0'),
                                                cell(' '),
                                                cell('?', U'\u65e5'),
                                                cell(' ', platform::kWideContinuation),
                                                cell('?', U'\u20ac'),
                                                cell(' ')};
  std::vector<platform::Cell> shown;
  for (int column = 0; column < 10; ++column) shown.push_back(video.ReadCell(column, kKeyRow - 1));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(video.CursorColumn(), 9);
  EXPECT_EQ(video.CursorRow(), kKeyRow - 1);
}

TEST_F(Searching, ATypedTextBeyondAsciiFindsItsPageInAUtf8Document) {
  Load({"@Home", "<D\u00e9j\u00e0 vu>", "@D\u00e9j\u00e0 vu", "\u00e7a, c'est d\u00e9j\u00e0 vu"});
  screen.state.documentEncoding = text::TextEncoding::Utf8;
  screen.machine.TypeUtf8(U"/\u00c7A, C'EST D\u00c9J\u00c0\r");
  screen.Follow({});
  EXPECT_EQ(screen.state.CurrentPageName, "D\u00e9j\u00e0 vu");
  EXPECT_EQ(screen.state.Search.text, "\u00c7A, C'EST D\u00c9J\u00c0");
}

TEST_F(Searching, APromptInACodePage437DocumentTakesTheCharactersItHas) {
  // E acute is the code page's 90h; the euro sign it lacks is not taken.
  Load({"@Home", "<Other>", "@Other", "CAF\x90 here"});
  screen.machine.TypeUtf8(U"/caf\u20ac\u00c9\r");
  screen.Follow({});
  EXPECT_EQ(screen.state.Search.text, "caf\x90");
  EXPECT_EQ(screen.state.CurrentPageName, "Other");
}

// --- The scan against reading every screen ------------------------------------------

// What random documents and texts are made of, a character (or control) a piece.
struct ScanCase {
  const char* name;
  bool utf8;
  std::vector<std::string> documentPieces;
  std::vector<std::string> textPieces;
  int longestLine;  // in pieces; some lines of code page 437 are longer than the window
};

class SearchScan : public ::testing::TestWithParam<ScanCase> {
 protected:
  std::string Pick(const std::vector<std::string>& pieces) {
    return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random_)];
  }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Pages of lines of pieces in any order, some ended by LF alone, some pages
  // longer than a screen.
  std::string RandomDocument() {
    const ScanCase& c = GetParam();
    std::string document = "@Home\r\n";
    const int lines = Between(1, 120);
    for (int n = 0; n < lines; ++n) {
      const int kind = Between(0, 19);
      if (kind == 0) document += "@P" + std::to_string(n);
      const int length = kind == 1 && !c.utf8 ? 90 : Between(0, c.longestLine);
      for (int i = 0; i < length; ++i) document += Pick(c.documentPieces);
      document += kind == 2 ? "\n" : "\r\n";
    }
    // One in four without the end-of-file mark: the last page's last line is then
    // a line of its own, which the screens reach all the same.
    return Between(0, 3) == 0 ? document : document + "\x1a";
  }

  std::mt19937 random_{20261222};
};

TEST_P(SearchScan, FindsThePlaceThatReadingEveryScreenFinds) {
  const ScanCase& c = GetParam();
  for (int run = 0; run < 300; ++run) {
    PageScreen screen;
    screen.LoadBytes(RandomDocument());
    if (c.utf8) screen.state.documentEncoding = text::TextEncoding::Utf8;
    std::string text;
    for (int i = Between(1, 4); i > 0; --i) text += Pick(c.textPieces);
    const std::optional<SearchMatch> found = FindText(screen.state, text, TextPosition{});
    const std::optional<TextPosition> expected =
        testing::FirstShownPlace(screen.state, text, c.utf8);
    ASSERT_EQ(found.has_value(), expected.has_value()) << "run " << run << ", text " << text;
    if (found) {
      EXPECT_EQ(found->at, *expected) << "run " << run << ", text " << text;
    }
  }
}

TEST_P(SearchScan, FindsTheNextAndThePreviousPlaceFromAnywhereAsReadingEveryScreenDoes) {
  const ScanCase& c = GetParam();
  for (int run = 0; run < 200; ++run) {
    PageScreen screen;
    screen.LoadBytes(RandomDocument());
    if (c.utf8) screen.state.documentEncoding = text::TextEncoding::Utf8;
    std::string text;
    for (int i = Between(1, 3); i > 0; --i) text += Pick(c.textPieces);
    const std::vector<TextPosition> places = testing::ShownPlaces(screen.state, text, c.utf8);
    // From a place found, or from a line start or any byte of the document.
    TextPosition from{Between(0, static_cast<int>(screen.document.size())), 0};
    if (!places.empty() && Between(0, 1) == 0) {
      from = places[static_cast<std::size_t>(Between(0, static_cast<int>(places.size()) - 1))];
    }
    const auto after = std::lower_bound(places.begin(), places.end(), from);
    SCOPED_TRACE("run " + std::to_string(run) + ", text " + text + ", from " +
                 std::to_string(from.lineOffset) + ":" + std::to_string(from.column));

    const SearchResult forwards = SearchText(screen.state, text, from);
    ASSERT_EQ(forwards.match.has_value(), !places.empty());
    if (forwards.match) {
      EXPECT_EQ(forwards.match->at, after != places.end() ? *after : places.front());
      EXPECT_EQ(forwards.wrapped, after == places.end());
    }
    const SearchResult backwards = SearchText(screen.state, text, from, SearchDirection::Backwards);
    ASSERT_EQ(backwards.match.has_value(), !places.empty());
    if (backwards.match) {
      EXPECT_EQ(backwards.match->at, after != places.begin() ? *(after - 1) : places.back());
      EXPECT_EQ(backwards.wrapped, after == places.begin());
    }
  }
}

// In UTF-8 the lines stay shorter than the window, which cuts them by cells.
INSTANTIATE_TEST_SUITE_P(
    Search, SearchScan,
    ::testing::Values(ScanCase{"CodePage437",
                               false,
                               {"a", "a", "b", "b", "A", "B", " ", " ", "<", ">", "|", "\r", "\b"},
                               {"a", "b", "A", "B", " ", "<", ">"},
                               30},
                      ScanCase{"Utf8",
                               true,
                               {"a", "k", "K", "\u212a", "\u00e9", "\u00e9", "\u00c9", "\u65e5",
                                " ", " ", "<", ">", "|"},
                               {"a", "k", "K", "\u212a", "\u00e9", "\u00c9", "\u65e5", " ", "<"},
                               20},
                      // Texts of several letters, which the scan anchors on a pair
                      // inside: link texts of 40 bytes and more, and lines longer than
                      // the window with links after its edge.
                      ScanCase{"CodePage437Words",
                               false,
                               {"the ", "wor", "ds ", "q", "Q", "u", "qu", "<", ">", "|", " ", "x",
                                std::string(12, 'q'), "\r"},
                               {"wor", "ds", "q", "u", "Q", " ", "the ", "x", "uq"},
                               30},
                      ScanCase{"Utf8Words",
                               true,
                               {"the", "wor", "ds ", "k", "\u212a", "s", "\u017f", "\u00e9",
                                "\u00c9", "<", ">", "|", " ", "qq", "\u65e5"},
                               {"wor", "ds", "k", "s", "S", "\u00c9", " ", "qq", "the"},
                               25}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessary::viewer
