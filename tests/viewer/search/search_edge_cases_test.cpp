// The search where the document's bytes and the screen part ways: lines made only
// of the end-of-file mark, the letters at the ends of the alphabet, and texts drawn
// after characters that take two cells or none.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "viewer/page_screen_fixture.h"
#include "viewer/search/page_search.h"
#include "viewer/search/search_needle.h"

namespace tessary::viewer {
namespace {

using testing::PageScreen;

constexpr int kWindowLeft = 3;
constexpr int kWindowTop = 3;
constexpr int kWindowWidth = 76;
constexpr int kWindowRows = 20;

// Shows the screen the search found and gives the cells where the console drew
// `shown` there: the one place in the window that reads it, row after row, so that
// a text wrapped at the right edge reads on. Empty when it is not there once.
std::vector<MarkedCell> CellsShowing(PageScreen& screen, const SearchMatch& found,
                                     const std::string& shown) {
  screen.state.CurrentPage = found.page;
  screen.state.History = found.screens;
  screen.Show();
  std::string window;
  for (int row = kWindowTop; row < kWindowTop + kWindowRows; ++row) {
    window += screen.machine.RowBytes(row, kWindowLeft, kWindowWidth);
  }
  const std::size_t at = window.find(shown);
  if (at == std::string::npos || window.find(shown, at + 1) != std::string::npos) return {};
  std::vector<MarkedCell> cells;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    cells.push_back(MarkedCell{static_cast<int>(kWindowLeft + (at + i) % kWindowWidth),
                               static_cast<int>(kWindowTop + (at + i) / kWindowWidth),
                               static_cast<std::uint8_t>(shown[i])});
  }
  return cells;
}

// --- Lines made only of the end-of-file mark ------------------------------------

// A line of the mark alone takes the byte after it along: the search must count
// the lines after it as the screen does, or it finds nothing there.
struct MarkLineCase {
  const char* name;
  std::string document;  // "needle" stands once, at the start of a line
};

void PrintTo(const MarkLineCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchEdgeCasesAfterMarkLines : public ::testing::TestWithParam<MarkLineCase> {};

TEST_P(SearchEdgeCasesAfterMarkLines, FindsTheTextOnTheLineTheScreenShows) {
  const MarkLineCase& c = GetParam();
  PageScreen screen;
  screen.LoadBytes(c.document);
  const std::optional<SearchMatch> found = FindText(screen.state, "NEEDLE", TextPosition{});
  ASSERT_TRUE(found) << "not found";
  EXPECT_EQ(found->at.lineOffset, static_cast<std::int32_t>(c.document.find("needle")));
  EXPECT_EQ(found->at.column, 0u);
  EXPECT_EQ(found->cells, CellsShowing(screen, *found, "needle")) << screen.machine.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchEdgeCasesAfterMarkLines,
    ::testing::Values(MarkLineCase{"LineFeedsOnly", "@Home\nabc\n\x1a\nneedle\n\x1a"},
                      MarkLineCase{"CrLf", "@Home\r\nabc\r\n\x1a\r\nneedle\r\n\x1a"},
                      MarkLineCase{"FirstLineOfThePage", "@Home\n\x1a\nneedle\n"},
                      MarkLineCase{"TwoMarkLines", "@Home\nabc\n\x1a\n\x1a\nx\nneedle\n"},
                      MarkLineCase{"OnALaterPage", "@Home\nabc\n\x1a\nx\n@Two\n\x1a\nneedle\n"},
                      // The mark's line feed taken along, the next line starts at its text.
                      MarkLineCase{"MarkAfterText", "@Home\nabc\x1a\nx\x1a\x1a\nneedle\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Letter case at the ends of the alphabet -------------------------------------

struct FoldEndCase {
  std::string name;
  bool utf8;
  std::string text;
  std::string line;                   // the one line of the second page
  std::optional<std::size_t> column;  // where the text is found in it
};

void PrintTo(const FoldEndCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchEdgeCasesFolding : public ::testing::TestWithParam<FoldEndCase> {};

TEST_P(SearchEdgeCasesFolding, FoldsAToZAndNothingBesideThem) {
  const FoldEndCase& c = GetParam();
  PageScreen screen;
  screen.Load({"@Home", "nothing here", "@Other", c.line});
  screen.state.documentEncoding = c.utf8 ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437;
  const std::optional<SearchMatch> found = FindText(screen.state, c.text, TextPosition{});
  ASSERT_EQ(found.has_value(), c.column.has_value()) << c.text << " in " << c.line;
  if (!found) return;
  EXPECT_EQ(found->page.name, "Other");
  EXPECT_EQ(found->at.column, *c.column);
  // The compare alone agrees, and a place begins with one of the first bytes.
  const SearchNeedle needle(c.text, c.utf8);
  EXPECT_TRUE(needle.MatchAt(c.line.substr(*c.column)).has_value());
  EXPECT_TRUE(needle.FirstBytes().Has(static_cast<std::uint8_t>(c.line[*c.column])));
}

// Each case in both encodings, which fold ASCII alike.
std::vector<FoldEndCase> FoldEndCases() {
  const FoldEndCase cases[] = {
      {"SmallFindsCapitalZ", false, "zebra", "the Zebra runs", 4},
      {"CapitalsFindSmallZ", false, "ZEBRA", "a zebra", 2},
      {"ZAlone", false, "z", "Z", 0},
      {"CapitalZAlone", false, "Z", "buzz", 2},
      {"ZSecond", false, "az", "AZ", 0},  // the pair scan's second byte
      {"ZLast", false, "jazz", "JAZZ", 0},
      {"AFirst", false, "apple", "APPLE", 0},
      // The bytes beside the letters fold to nothing: [ is not {, @ is not `.
      {"BracketIsNotBrace", false, "[", "{", std::nullopt},
      {"BraceIsNotBracket", false, "{", "[", std::nullopt},
      {"AtIsNotBacktick", false, "@", "`", std::nullopt},
      {"BacktickIsNotAt", false, "x`", "x@", std::nullopt},
  };
  std::vector<FoldEndCase> both;
  for (const bool utf8 : {false, true}) {
    for (FoldEndCase c : cases) {
      c.utf8 = utf8;
      c.name += utf8 ? "Utf8" : "Cp437";
      both.push_back(c);
    }
  }
  return both;
}

INSTANTIATE_TEST_SUITE_P(Search, SearchEdgeCasesFolding, ::testing::ValuesIn(FoldEndCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// --- The found text's cells, against what the console really drew ----------------------

struct PlacementCase {
  const char* name;
  std::vector<std::string> text;  // the page's lines; "MARK" stands once in the window
  bool utf8 = false;              // read as UTF-8 (else as its bytes decide)
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class MarkPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MarkPlacement, MarksExactlyTheCellsWhereTheTextWasDrawn) {
  std::vector<std::string> lines = {"@Home"};
  lines.insert(lines.end(), GetParam().text.begin(), GetParam().text.end());
  PageScreen screen;
  screen.Load(lines);
  if (GetParam().utf8) screen.state.documentEncoding = text::TextEncoding::Utf8;
  const std::optional<SearchMatch> found = FindText(screen.state, "MARK", TextPosition{});
  ASSERT_TRUE(found);
  const std::vector<MarkedCell> drawn = CellsShowing(screen, *found, "MARK");
  ASSERT_FALSE(drawn.empty()) << "MARK is not shown once\n" << screen.machine.ScreenText();
  EXPECT_EQ(found->cells, drawn) << screen.machine.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Search, MarkPlacement,
    ::testing::Values(
        PlacementCase{"PlainLine", {"a", "bb MARK"}},
        PlacementCase{"AfterLinks", {"<one> |two| MARK"}},
        // The first line of a screen ends at the window's edge like any other: a
        // MARK in its last four cells.
        PlacementCase{"FirstLineFillingTheRow", {std::string(72, '.') + "MARK"}},
        // Lines filling the width keep to their rows: the window does not scroll.
        PlacementCase{"BelowRowsFilledToTheEdge",
                      [] {
                        std::vector<std::string> text(10, std::string(76, '-'));
                        text[6] = std::string(70, '-') + "MARK";
                        return text;
                      }()},
        // A carriage return moves the cursor back: the first MARK is written over.
        PlacementCase{"OverwrittenByLaterText", {"MARK\rxxxxx MARK"}},
        PlacementCase{"AfterABackspace", {"ab\bMARK"}},
        // A UTF-8 document (its "\u00e9" decides it) acts on the same bytes.
        PlacementCase{"Utf8OverwrittenByLaterText", {"\u00e9 MARK\rxxxxxxx MARK"}},
        PlacementCase{"Utf8AfterABackspace", {"\u00e9 ab\bMARK"}},
        PlacementCase{"Utf8OverAnAccentBackspacedOver", {"\u00e9\bMARK"}},
        PlacementCase{"Utf8AfterABell", {"\u00e9\a\aMARK"}},
        // A wide character that would reach past the right edge ends the row there,
        // the first line's as any other's; one that fills the row ends it too.
        PlacementCase{
            "BeforeAWideCharacterCutAtTheEdge", {std::string(71, 'x') + "MARK\u65e5"}, true},
        PlacementCase{
            "BeforeAWideCharacterFillingTheRow", {std::string(70, 'x') + "MARK\u65e5"}, true},
        PlacementCase{"AfterTwoWideCharactersFillingTheRow",
                      {std::string(68, 'x') + "\u65e5\u672cMARK"},
                      true},
        // A combining mark that composes with nothing before it is dropped.
        PlacementCase{"CombiningMarkThatDoesNotCompose", {"q\u0301 MARK"}, true},
        PlacementCase{
            "CombiningMarksThatDoNotCompose", {"\u65e5\u0301\u0302q\u0323\u0301MARK"}, true},
        PlacementCase{"CombiningMarkFirstInTheLine", {"\u0301MARK"}, true},
        PlacementCase{"CombiningMarkThatComposes", {"e\u0301 MARK"}, true},
        // The line's 80 bytes end after MARK.
        PlacementCase{
            "CombiningMarkThenAWideCharacter", {std::string(69, 'x') + "q\u0301\u65e5MARK"}, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MarkPlacementPastTheEdge, ATextPastTheWindowsEdgeIsNotAMatch) {
  // 18 lines that fill the width: the first one's MARK begins in its 75th cell, past
  // which nothing is shown; the later copy shows.
  std::vector<std::string> text(18, std::string(76, '-'));
  text[0] = std::string(74, '-') + "MARK";
  text[17] = std::string(72, '=') + "MARK";
  std::vector<std::string> lines = {"@Home"};
  lines.insert(lines.end(), text.begin(), text.end());
  PageScreen screen;
  screen.Load(lines);
  const std::optional<SearchMatch> found = FindText(screen.state, "mark", TextPosition{});
  ASSERT_TRUE(found);
  // "@Home", the line of 78 characters and 16 of 76, each with its CR LF, come before it.
  EXPECT_EQ(found->at.lineOffset, 7 + 80 + 16 * 78);
}

}  // namespace
}  // namespace tessary::viewer
