#include "viewer/navigation/page_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/document_bytes.h"
#include "text/ascii_case.h"
#include "viewer/page_screen_fixture.h"
#include "viewer/render/viewer_screen.h"

namespace tessary::viewer {
namespace {

using screen::KeyCode;
using testing::PageScreen;
using testing::Placed;
using Rows = std::vector<std::string>;
namespace keys = screen::keys;

constexpr KeyCode kF2 = -68;  // a key that does nothing
constexpr int kKeyRow = 25;

// The keys of "g", each character of the text, and what follows.
std::vector<KeyCode> GoTo(std::string_view text, const std::vector<KeyCode>& then = {}) {
  std::vector<KeyCode> codes = {'g'};
  for (const char c : text) codes.push_back(static_cast<KeyCode>(c));
  codes.insert(codes.end(), then.begin(), then.end());
  return codes;
}

// The key summary row's first 79 cells as they show a text: the text and blanks.
std::string KeyRowShowing(std::string_view text) {
  std::string row(text);
  row.resize(79, ' ');
  return row;
}

const std::vector<std::string> kPages = {
    "@Home",   "<Keys> <Index>", "@Keys", "keys text", "@Keyboard layout",
    "kb text", "@KEY names",     "k",     "@Index",    "idx",
};

// A viewer with its whole screen drawn, the key summary included, the home page
// shown and its first link highlighted. A prompt that ran out of scripted keys is
// left for good, so each case starts on a screen of its own.
class GoToPage : public ::testing::Test {
 protected:
  void Load(const std::vector<std::string>& lines) { LoadBytes(test_support::Document(lines)); }
  void LoadBytes(std::string bytes) {  // a copy: it may be the document of the screen replaced
    shown = std::make_unique<PageScreen>();
    shown->LoadBytes(bytes);
    shown->state.DocumentName = TextLine("doc");
    DrawViewerScreen(shown->state);
    shown->Show();
    EXPECT_FALSE(shown->Select());
    keySummary = shown->machine.RowBytes(kKeyRow, 1, 79);
    keySummaryLook = shown->machine.RowAttributes(kKeyRow);
    home = shown->machine.ScreenText();
    homeCells = AllCells();
    homePaint = shown->Paint();
  }
  void SetUp() override { Load(kPages); }

  std::string KeyRow() const { return shown->machine.RowBytes(kKeyRow, 1, 79); }

  // Every cell of the shown->
  std::vector<platform::Cell> AllCells() const {
    std::vector<platform::Cell> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column)
        cells.push_back(shown->machine.CellAt(column, row));
    }
    return cells;
  }
  // The screen as it was, every cell of it; or, for a page drawn again, as it
  // shows (a blank on the page background shows alike in any foreground).
  enum class Redrawn { No, Yes };
  void ExpectHomeAsItWas(Redrawn redrawn = Redrawn::No) const {
    EXPECT_EQ(shown->machine.ScreenText(), home);
    EXPECT_EQ(shown->Paint(), homePaint);
    if (redrawn == Redrawn::Yes) return;
    const std::vector<platform::Cell> cells = AllCells();
    for (std::size_t n = 0; n < cells.size(); ++n) {
      EXPECT_TRUE(cells[n] == homeCells[n]) << "cell " << n % 80 + 1 << "," << n / 80 + 1;
    }
  }

  // Types the keys, after which the viewer waits for more.
  void Type(const std::vector<KeyCode>& keys) {
    shown->Keys(keys);
    EXPECT_FALSE(shown->Select());
  }

  std::unique_ptr<PageScreen> shown;
  std::string keySummary;
  std::vector<std::uint8_t> keySummaryLook;
  std::string home;
  std::vector<platform::Cell> homeCells;
  Rows homePaint;
};

TEST_F(GoToPage, PromptsOnTheKeyRowInItsColoursWithTheCursorAfterTheText) {
  Type(GoTo("Ke"));
  EXPECT_EQ(KeyRow(), KeyRowShowing("Go to page: Ke"));
  EXPECT_EQ(shown->machine.RowAttributes(kKeyRow, 1, 79),
            std::vector<std::uint8_t>(79, keySummaryLook.front()));
  EXPECT_TRUE(shown->machine.CellAt(80, kKeyRow) == homeCells.back());  // the row's last cell
  const platform::VideoState& video = shown->machine.Video();
  EXPECT_EQ(video.CursorColumn(), 14);
  EXPECT_EQ(video.CursorRow(), kKeyRow - 1);
  EXPECT_TRUE(video.ReadCursorShape().Visible());
}

TEST_F(GoToPage, TabCompletesTheLongestStartSharedIgnoringCase) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    const char* row;
  } cases[] = {
      // KEY names, Keyboard layout and Keys: spelled as the first of them.
      {"several names", GoTo("k", {keys::Tab}), "Go to page: KEY"},
      {"one name in another case", GoTo("keyb", {keys::Tab}), "Go to page: Keyboard layout"},
      {"a whole name", GoTo("INDEX", {keys::Tab}), "Go to page: Index"},
      {"no name", GoTo("q", {keys::Tab}), "Go to page: q"},
      {"typing on after it", GoTo("keyb", {keys::Tab, keys::Backspace, 'T'}),
       "Go to page: Keyboard layouT"},
      {"nothing typed", GoTo("", {keys::Tab}), "Go to page: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kPages);
    Type(c.keys);
    EXPECT_EQ(KeyRow(), KeyRowShowing(c.row));
    // The page under the prompt is untouched.
    EXPECT_EQ(shown->Window(), (Rows{"Home", "Keys Index"}));
  }
}

TEST_F(GoToPage, ASecondTabListsTheNamesColumnByColumn) {
  Type(GoTo("k", {keys::Tab, keys::Tab}));
  EXPECT_EQ(KeyRow(), KeyRowShowing("Go to page: KEY"));
  EXPECT_EQ(shown->Window(),
            (Rows{Placed({{1, "KEY names"}, {20, "Keyboard layout"}, {39, "Keys"}})}));
  EXPECT_EQ(shown->Paint(),
            (Rows{Placed({{1, "nnn nnnnn"}, {20, "nnnnnnnn nnnnnn"}, {39, "nnnn"}})}));
  // With nothing typed, every page: down the columns, as wide as the widest name.
  Load(kPages);
  Type(GoTo("", {keys::Tab, keys::Tab}));
  EXPECT_EQ(shown->Window(), (Rows{Placed({{1, "Home"}, {20, "KEY names"}, {39, "Keys"}}),
                                   Placed({{1, "Index"}, {20, "Keyboard layout"}})}));
}

TEST_F(GoToPage, AListTooLongForTheWindowSaysHowManyMoreThereAre) {
  std::vector<std::string> lines = {"@Home", "h"};
  std::vector<std::string> topics;
  for (int n = 1; n <= 200; ++n) {
    topics.push_back("Topic " + std::to_string(n));
    lines.push_back("@" + topics.back());
  }
  Load(lines);
  Type(GoTo("t", {keys::Tab, keys::Tab}));
  EXPECT_EQ(KeyRow(), KeyRowShowing("Go to page: Topic "));
  // In order ignoring case, six columns of twelve cells (the widest name is nine,
  // and two blanks follow each), nineteen rows of them and the count of the rest on
  // the twentieth.
  std::sort(topics.begin(), topics.end(), [](const std::string& a, const std::string& b) {
    return text::AsciiLowerCase(a) < text::AsciiLowerCase(b);
  });
  Rows expected(19);
  for (int n = 0; n < 19 * 6; ++n) {
    std::string& row = expected[static_cast<std::size_t>(n % 19)];
    row.resize(static_cast<std::size_t>(n / 19) * 12, ' ');
    row += topics[static_cast<std::size_t>(n)];
  }
  expected.push_back("... and 86 more");
  EXPECT_EQ(shown->Window(), expected);
}

TEST_F(GoToPage, EnterShowsThePageAndBackspaceGoesBackToTheScreenLeft) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    const char* heading;
    const char* firstLine;
  } cases[] = {
      {"the name as a link names it", GoTo("Index", {keys::Enter}), "Index", "idx"},
      {"letter case aside", GoTo("keyboard LAYOUT", {keys::Enter}), "Keyboard layout", "kb text"},
      {"the same name in other case is another page", GoTo("KEY names", {keys::Enter}), "KEY names",
       "k"},
      {"completed", GoTo("keyb", {keys::Tab, keys::Enter}), "Keyboard layout", "kb text"},
      {"from the list", GoTo("k", {keys::Tab, keys::Tab, 's', keys::Enter}), "Keys", "keys text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kPages);
    shown->Follow(c.keys);
    EXPECT_EQ(shown->state.CurrentPageName, c.heading);
    EXPECT_EQ(shown->state.CurrentPage.name, c.heading);
    EXPECT_EQ(shown->Window()[0], c.heading);
    EXPECT_EQ(shown->Window()[1], c.firstLine);
    EXPECT_EQ(KeyRow(), keySummary);
    shown->Follow({keys::Backspace});
    EXPECT_FALSE(shown->Select());
    EXPECT_EQ(shown->state.CurrentPageName, "Home");
    ExpectHomeAsItWas(Redrawn::Yes);
  }
}

TEST_F(GoToPage, EscOrBackspaceOnNothingLeavesTheScreenAsItWas) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"Esc", GoTo("Keys", {keys::Esc})},
      {"Esc over the list", GoTo("k", {keys::Tab, keys::Tab, keys::Esc})},
      {"Backspace with nothing typed", GoTo("K", {keys::Backspace, keys::Backspace})},
      {"Enter with nothing typed", GoTo("", {keys::Enter})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kPages);
    Type(c.keys);
    ExpectHomeAsItWas();
    EXPECT_EQ(shown->state.Visits.BackSteps(), 0u);
  }
}

TEST_F(GoToPage, ANameThatNoPageHasIsSaidOnTheKeyRowUntilTheNextKey) {
  Type(GoTo("Nowhere", {keys::Enter}));
  EXPECT_EQ(KeyRow(), KeyRowShowing("No page Nowhere"));
  EXPECT_EQ(shown->state.CurrentPageName, "Home");
  EXPECT_EQ(shown->state.Visits.BackSteps(), 0u);
  Type({kF2});
  ExpectHomeAsItWas();
}

TEST_F(GoToPage, AUtf8NameIsCompletedByWholeCharacters) {
  LoadBytes(
      "@Home\r\n<Caf\xC3\xA9 au lait>\r\n@Caf\xC3\xA9 au lait\r\nx\r\n"
      "@Caf\xC3\xA8 noir\r\ny\r\n\x1A");
  ASSERT_EQ(shown->state.documentEncoding, text::TextEncoding::Utf8);
  // The two names part inside the bytes of their fourth character.
  Type(GoTo("caf", {keys::Tab}));
  EXPECT_EQ(shown->machine.RowText(kKeyRow, 1, 17), "Go to page: Caf  ");
  LoadBytes(shown->document);
  Type(GoTo("caf", {keys::Tab, keys::Tab}));
  // In the order of their bytes: è (C3 A8) before é (C3 A9).
  EXPECT_EQ(shown->machine.RowText(3, 3, 28), "Cafè noir      Café au lait ");
  LoadBytes(shown->document);
  shown->Keys(GoTo("caf"));
  shown->machine.TypeUtf8(U"\u00E8");
  Type({keys::Tab});
  EXPECT_EQ(shown->machine.RowText(kKeyRow, 1, 22), "Go to page: Cafè noir ");
}

TEST_F(GoToPage, TheNamesAreTakenAgainFromAnIndexBuiltAnew) {
  EXPECT_EQ(PageNamesOf(shown->state).Size(), 5u);
  shown->Load({"@Alpha", "a", "@Beta", "b"});  // the index read and its lookup built again
  const document::PageNameOrder& names = PageNamesOf(shown->state);
  ASSERT_EQ(names.Size(), 2u);
  EXPECT_EQ(names.NameAt(0), "Alpha");
  EXPECT_EQ(names.NameAt(1), "Beta");
}

}  // namespace
}  // namespace tessary::viewer
