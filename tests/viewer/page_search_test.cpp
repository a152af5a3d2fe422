#include "viewer/page_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/page_index.h"
#include "screen/display_adapter.h"
#include "viewer/link_selection.h"
#include "viewer/page_screen_fixture.h"
#include "viewer/viewer_screen.h"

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

  // The columns of a window row (1-based) drawn in the selected colour.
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
  EXPECT_EQ(Marked(3), "nnnn nn nnn ssssssn nnn");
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
  EXPECT_EQ(Marked(2), "ssssssssssssnnnn");
}

TEST_F(Searching, WrapsAroundFromTheEndToTheStart) {
  Load({"@Home", "the early word", "<Later>", "@Later", "later text", "<Home>"});
  screen.Follow({keys::Right, keys::Enter});  // to Later
  ASSERT_EQ(screen.state.CurrentPageName, "Later");
  Find(Search("early"));
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(2), "nnn sssss nnnn");
}

TEST_F(Searching, StartsAfterTheTopLineOfTheScreenShown) {
  // The top line's own text is found last, after going around.
  Load({"@Home", "top zebra", "second zebra", "@Other", "zebra"});
  Find(Search("zebra"));
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(3), "nnnnnn sssss");
  screen.Follow({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Other");
  screen.Follow({'n'});
  screen.Select();
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(2), "nnn sssss");
}

TEST_F(Searching, MatchesTheTextAsShownNotItsMarks) {
  // Link marks are not shown, so a text can run across them; a link's text beyond
  // 40 characters is not shown and is not found.
  Load({"@Home", "see <Keys> here", "go <" + std::string(40, 'x') + "hidden>", "@Keys", "k"});
  Find(Search("see keys h"));
  EXPECT_EQ(Marked(2), "ssssssssssnnn");
  screen.Keys(Search("hidden"));
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.machine.RowBytes(kKeyRow).substr(0, 17), "Not found: hidden");
}

TEST_F(Searching, AgainFindsTheNextPlaceInTheSameLineThenGoesOn) {
  Load({"@Home", "start", "ab ab", "@Two", "x ab"});
  Find(Search("ab"));
  EXPECT_EQ(Marked(3), "ss nn");
  Find({'n'});
  EXPECT_EQ(Marked(3), "nn ss");
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Two");
  EXPECT_EQ(Marked(2), "n ss");
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_EQ(Marked(3), "ss nn");
}

TEST_F(Searching, AgainAfterPagingOnStartsFromTheScreenShown) {
  // zebra on lines 3 and 5 of the first screen and on line 22, the fourth of the second.
  std::vector<std::string> lines = {"@Home"};
  std::vector<std::string> text = NumberedLines(30, "row ");
  for (const int n : {3, 5, 22}) text[static_cast<std::size_t>(n - 1)] += " zebra";
  lines.insert(lines.end(), text.begin(), text.end());
  Load(lines);
  Find(Search("zebra"));
  ASSERT_EQ(Marked(4), "nnn n sssss");
  screen.Follow({keys::Enter});  // Next, the first screen's only link
  const std::int32_t second = screen.state.CurrentPage.textOffset;
  ASSERT_EQ(screen.Window()[1], "row 19");
  Find({'n'});
  EXPECT_EQ(screen.state.CurrentPage.textOffset, second);
  EXPECT_EQ(Marked(5), "nnn nn sssss");
}

TEST_F(Searching, TheMarkStaysOffALinkDrawnAgainOverTheText) {
  // "Just text" is written over "fdlist", which is then drawn again: only the
  // "ext" that still shows is marked; link 1, A, is the highlighted one.
  Load({"@Home", "<A> |fdlist|" + std::string(6, '\b') + "Just text"});
  Find(Search("just text"));
  EXPECT_EQ(screen.Window()[1], "A fdlistext");
  EXPECT_EQ(Marked(2), "s llllllsss");
}

TEST_F(Searching, KeysThatOnlyTheEnhancedFunctionsReportEndTheMark) {
  const platform::Keystroke kAltLeft{0, 0x9B, true};
  const platform::Keystroke kAltRight{0, 0x9D, true};
  const platform::Keystroke kF11{0, 0x85, true};
  for (const platform::Keystroke key : {kAltLeft, kAltRight, kF11}) {
    SCOPED_TRACE(key.scan);
    Load({"@Home", "find the needle here"});
    Find(Search("needle"));
    ASSERT_EQ(Marked(2), "nnnn nnn ssssss nnnn");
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
  ASSERT_EQ(screen.state.History.depth, 2);
  EXPECT_EQ(screen.state.History.offsets[0], paged.state.History.offsets[0]);
  EXPECT_EQ(screen.state.History.offsets[1], paged.state.History.offsets[1]);
  EXPECT_EQ(screen.Window(), paged.Window());
  EXPECT_EQ(Marked(10), "nnn nn nnnnn nnn ssssss nnnn");

  // Previous leads to the second screen as paging shows it.
  paged.Follow({keys::Enter});
  screen.Follow({keys::Enter});
  EXPECT_EQ(screen.Cells(), paged.Cells());
  EXPECT_EQ(screen.Window()[1], "row 19");
}

TEST(SearchingBeyondPaging, LinesThatNoScreenShowsAreNotFound) {
  // 300 lines: the index counts 44 (300 modulo 256), so Next reaches lines 1 to 54.
  std::vector<std::string> lines = {"@Home"};
  std::vector<std::string> text = NumberedLines(300, "row ");
  text[49] = "row 50 reachable";
  text[289] = "row 290 unreachable";
  lines.insert(lines.end(), text.begin(), text.end());
  PageScreen screen;
  screen.Load(lines);
  ViewerState& state = screen.state;
  EXPECT_FALSE(FindText(state, "unreachable", TextPosition{}));
  const std::optional<SearchMatch> found = FindText(state, "reachable", TextPosition{});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->at.lineOffset, screen.OffsetAfter("row 49\r\n"));
  EXPECT_EQ(found->screens.depth, 2);
}

// --- The found text's cells, against what the console really drew ----------------------

struct PlacementCase {
  const char* name;
  std::vector<std::string> text;  // the page's lines; "MARK" is searched for
};

class MarkPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MarkPlacement, MarksExactlyTheCellsWhereTheTextWasDrawn) {
  std::vector<std::string> lines = {"@Home"};
  lines.insert(lines.end(), GetParam().text.begin(), GetParam().text.end());
  PageScreen screen;
  screen.Load(lines);
  const std::optional<SearchMatch> found = FindText(screen.state, "MARK", TextPosition{});
  ASSERT_TRUE(found);
  screen.state.CurrentPage = found->page;
  screen.state.History = found->screens;
  screen.Show();
  // Where the console put the text: the one place in the window that reads MARK,
  // row after row, so that a text wrapped at the right edge reads on.
  std::string window;
  for (int row = 3; row <= 22; ++row) window += screen.machine.RowBytes(row, 3, 76);
  const std::size_t at = window.find("MARK");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(window.find("MARK", at + 1), std::string::npos);
  std::vector<MarkedCell> drawn;
  for (std::size_t i = 0; i < 4; ++i) {
    drawn.push_back(MarkedCell{static_cast<int>(3 + (at + i) % 76),
                               static_cast<int>(3 + (at + i) / 76),
                               static_cast<std::uint8_t>("MARK"[i])});
  }
  EXPECT_EQ(found->cells, drawn) << screen.machine.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Search, MarkPlacement,
    ::testing::Values(
        PlacementCase{"PlainLine", {"a", "bb MARK"}},
        PlacementCase{"AfterLinks", {"<one> |two| MARK"}},
        // The first line of a screen is shown uncut: 78 characters wrap to the next row.
        PlacementCase{"WrappedFirstLine", {std::string(74, '.') + "MARK"}},
        // Lines filling the width take two rows, so the window scrolls up.
        PlacementCase{"ScrolledUp",
                      [] {
                        std::vector<std::string> text(10, std::string(76, '-'));
                        text[6] = std::string(70, '-') + "MARK";
                        return text;
                      }()},
        // A carriage return moves the cursor back: the first MARK is written over.
        PlacementCase{"OverwrittenByLaterText", {"MARK\rxxxxx MARK"}},
        PlacementCase{"AfterABackspace", {"ab\bMARK"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MarkPlacementScrolledAway, ATextScrolledOutOfTheWindowIsNotAMatch) {
  // 18 lines that fill the width: the first ones scroll away, the later copy shows.
  std::vector<std::string> text(18, std::string(76, '-'));
  text[0] = std::string(72, '-') + "MARK";
  text[17] = std::string(72, '=') + "MARK";
  std::vector<std::string> lines = {"@Home"};
  lines.insert(lines.end(), text.begin(), text.end());
  PageScreen screen;
  screen.Load(lines);
  const std::optional<SearchMatch> found = FindText(screen.state, "mark", TextPosition{});
  ASSERT_TRUE(found);
  // "@Home" and 17 lines of 76 characters, each with its CR LF, come before it.
  EXPECT_EQ(found->at.lineOffset, 7 + 17 * 78);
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

}  // namespace
}  // namespace tessary::viewer
