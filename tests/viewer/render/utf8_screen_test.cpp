// UTF-8 documents on the emulated PC: every kind of character as whole screens,
// lines cut and wrapped by cells, links laid out, hit and highlighted on the
// characters shown, and names that their 40 bytes cut inside a character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video.h"
#include "viewer/page_screen_fixture.h"
#include "viewer/render/page_render.h"

namespace tessary::viewer {
namespace {

using platform::Cell;
using platform::kNoExtraCharacter;
using platform::kWideContinuation;
using testing::Letters;
using testing::PageScreen;
using testing::Repeat;
using testing::RowsWith;

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// Text-window rows as they show, in UTF-8; trailing blanks and rows dropped.
std::vector<std::string> WindowText(const PageScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 3; row <= screen.rows - 3; ++row) {
    std::string text = screen.machine.RowText(row, 3, 76);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// A cell's byte and extra character, the attribute aside.
struct Shows {
  std::uint8_t character;
  char32_t extra;
  bool operator==(const Shows&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shows& shows) {
  return out << "{" << int{shows.character} << ", U+" << std::hex
             << static_cast<std::uint32_t>(shows.extra) << std::dec << "}";
}

std::vector<Shows> RowCells(const PageScreen& screen, int windowRow, std::size_t count) {
  std::vector<Shows> cells;
  for (std::size_t n = 0; n < count; ++n) {
    const Cell cell = screen.machine.CellAt(3 + static_cast<int>(n), windowRow + 2);
    cells.push_back({cell.character, cell.extra});
  }
  return cells;
}

constexpr Shows Byte(char c) {
  return {static_cast<std::uint8_t>(c), kNoExtraCharacter};
}
constexpr Shows Extra(char32_t c) {
  return {'?', c};
}
constexpr Shows kRightHalf = {' ', kWideContinuation};

struct CharacterCase {
  const char* name;
  bool byteOrderMark;
  std::string line;
  std::string shown;         // the row as it shows
  std::string paint;         // its attributes, as PageScreen::Paint writes them
  std::vector<Shows> cells;  // its first cells
};
// Named in a test's output, not dumped as bytes.
void PrintTo(const CharacterCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<CharacterCase> CharacterCases() {
  return {
      {"TwoByte",
       false,
       "Caf\xC3\xA9 \xC3\xB1",
       "Café ñ",
       "nnnn n",
       {Byte('C'), Byte('a'), Byte('f'), Byte('\x82'), Byte(' '), Byte('\xA4')}},
      {"ThreeByte",
       false,
       "\xE2\x82\xAC\xE2\x80\x94\xE2\x9C\x93",
       "€—✓",
       "nnn",
       {Extra(U'€'), Extra(U'—'), Extra(U'✓')}},
      {"Wide",
       false,
       "\xE4\xB8\xAD"
       "a\xF0\x9F\x98\x80"
       "b",
       "中a😀b",
       "n nn n",
       {Extra(U'中'), kRightHalf, Byte('a'), Extra(U'😀'), kRightHalf, Byte('b')}},
      // e and o compose with their marks; q has no precomposed form, so its mark goes.
      {"Combining",
       false,
       "e\xCC\x81o\xCC\x88q\xCC\x81!",
       "éöq!",
       "nnnn",
       {Byte('\x82'), Byte('\x94'), Byte('q'), Byte('!')}},
      {"Invalid",
       true,
       "a\xFF"
       "b\xE2\x82",
       "a\uFFFDb\uFFFD",
       "nnnn",
       {Byte('a'), Extra(U'\uFFFD'), Byte('b'), Extra(U'\uFFFD')}},
      {"ByteOrderMark", true, "plain", "plain", "nnnnn", {Byte('p'), Byte('l')}},
      {"C1Control",
       false,
       "a\xC2\x85"
       "b",
       "a\uFFFDb",
       "nnn",
       {Byte('a'), Extra(U'\uFFFD'), Byte('b')}},
      {"BidiOverride",
       false,
       "a\xE2\x80\xAE"
       "b\xE2\x80\xAC",
       "a\uFFFDb\uFFFD",
       "nnnn",
       {Byte('a'), Extra(U'\uFFFD'), Byte('b'), Extra(U'\uFFFD')}},
      // Other C0 controls show as their pictures, never as controls.
      {"OtherControls",
       false,
       "\xC3\xA9\x01\t\x1B",
       "é␁␉␛",
       "nnnn",
       {Byte('\x82'), Extra(U'␁'), Extra(U'␉'), Extra(U'␛')}},
      // Backspace acts as in a code page 437 document: the text after it is drawn
      // over the character before it.
      {"Backspace",
       false,
       "ab\x08"
       "c \xC3\xA9",
       "ac é",
       "nn n",
       {Byte('a'), Byte('c'), Byte(' '), Byte('\x82')}},
  };
}

class CharacterScreen : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterScreen, ShowsAsItselfInItsCells) {
  const CharacterCase& c = GetParam();
  PageScreen screen;
  screen.LoadBytes((c.byteOrderMark ? std::string(kMark) : std::string()) + "@Home\r\n" + c.line +
                   "\r\n\x1A");
  ASSERT_EQ(screen.state.documentEncoding, text::TextEncoding::Utf8);
  screen.Show();
  EXPECT_EQ(WindowText(screen), RowsWith(2, {{1, "Home"}, {2, c.shown}}))
      << screen.machine.ScreenText();
  EXPECT_EQ(screen.Paint(), RowsWith(2, {{1, "hhhh"}, {2, c.paint}}));
  EXPECT_EQ(RowCells(screen, 2, c.cells.size()), c.cells);
}

INSTANTIATE_TEST_SUITE_P(Utf8, CharacterScreen, ::testing::ValuesIn(CharacterCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Utf8Screen, LinesAreCutByCellsAndKeepToTheirRows) {
  const std::string wide = "\xE4\xB8\xAD";  // 中, two cells
  const std::string e = "\xC3\xA9";         // é, one cell of two bytes
  PageScreen screen;
  screen.LoadBytes("@Home\r\n" +
                   // The first line is cut as any other: 40 wide characters, 80
                   // cells, keep the 38 that fill the window's 76.
                   Repeat(wide, 40) + "\r\n" +
                   // 80 characters of two bytes: cut to the window's 76 cells, which
                   // it then fills; its line end adds no row.
                   Repeat(e, 80) + "\r\n" +
                   // A wide character that would end past the 76th cell goes.
                   Repeat("a", 75) + wide + "b\r\n" +
                   // The character after the 76 cells is a ">" and stays, so the link
                   // is a page link (of its first 40 bytes).
                   "x <" + Repeat(e, 73) + ">\r\n" + "end\r\n\x1A");
  screen.Show();
  EXPECT_EQ(WindowText(screen), RowsWith(6, {{1, "Home"},
                                             {2, Repeat("中", 38)},
                                             {3, Repeat("é", 76)},
                                             {4, Repeat("a", 75)},
                                             {5, "x " + Repeat("é", 20)},
                                             {6, "end"}}))
      << screen.machine.ScreenText();
  EXPECT_EQ(screen.Paint(), RowsWith(6, {{1, "hhhh"},
                                         {2, Repeat("n ", 37) + "n"},
                                         {3, Repeat("n", 76)},
                                         {4, Repeat("n", 75)},
                                         {5, "n " + Repeat("l", 20)},
                                         {6, "nnn"}}))
      << screen.machine.ScreenText();
  EXPECT_EQ(screen.Table(), std::vector<std::string>{Repeat(e, 20) + " 3,5 page"});
  // The screen's bytes are the lines' full lengths, however they were cut.
  std::int32_t bytesShown = 0;
  std::uint8_t linesShown = 0;
  RenderScreenText(screen.state, screen.state.CurrentPage.textOffset, bytesShown, linesShown);
  // Five lines and the empty one of the end-of-file mark, which leaves the reader
  // one past the end.
  EXPECT_EQ(linesShown, 6);
  EXPECT_EQ(screen.state.CurrentPage.textOffset + bytesShown,
            static_cast<std::int32_t>(screen.document.size()) + 1);
}

TEST(Utf8Screen, AWideCharacterAtTheRowsEndEndsTheRowOfTheScreensFirstLine) {
  PageScreen screen;
  // The wide character would begin in the 76th cell and end past the window: it and
  // the rest of the line, its link included, are not shown, and nothing wraps.
  screen.LoadBytes("@Home\r\n" + Repeat("a", 75) + "\xE4\xB8\xAD" + "<\xC3\xA9>\r\nnext\r\n\x1A");
  screen.Show();
  EXPECT_EQ(WindowText(screen), RowsWith(3, {{1, "Home"}, {2, Repeat("a", 75)}, {3, "next"}}));
  EXPECT_EQ(screen.Paint(), RowsWith(3, {{1, "hhhh"}, {2, Repeat("n", 75)}, {3, "nnnn"}}));
  EXPECT_EQ(screen.Table(), std::vector<std::string>{});
}

// A page reached by a link written after wide characters, and back by the home link.
TEST(Utf8Screen, LinksStandAndAreHitWhereTheirCharactersShow) {
  const std::string home = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
  const std::string target = "R\xC3\xA9sum\xC3\xA9";    // Résumé
  PageScreen screen;
  screen.LoadBytes("@" + home + "\r\n" + home + " <" + target + "> \xE2\x9C\x93\r\n@" + target +
                   "\r\nthere\r\n\x1A");
  screen.Show();
  // 中文 and a blank take five cells: the link begins in the sixth.
  EXPECT_EQ(screen.Table(), std::vector<std::string>{target + " 6,2 page"});
  EXPECT_EQ(WindowText(screen), RowsWith(2, {{1, "中文"}, {2, "中文 Résumé ✓"}}));
  EXPECT_EQ(screen.Paint(), RowsWith(2, {{1, "h h"}, {2, "n n  llllll n"}}));

  // The highlight keeps the characters of the cells it colours.
  DrawLink(screen.state, 1, true);
  for (int column = 8; column <= 13; ++column) {
    EXPECT_EQ(screen.machine.CellAt(column, 4).attribute, testing::kSelected) << column;
  }
  EXPECT_EQ(screen.machine.RowText(4, 8, 6), "Résumé");
  DrawLink(screen.state, 1, false);

  // The cell before the link is no hit; the cell just after its last one is.
  screen.Click(0, 7, 4);
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.state.CurrentPageName, PageName(home));
  screen.Click(0, 14, 4);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  // The home link ends in column 69 by its cells: 中文 takes four.
  EXPECT_EQ(WindowText(screen)[0], "Résumé");
  EXPECT_EQ(screen.Table(), std::vector<std::string>{home + " 66,20 page"});
  EXPECT_EQ(screen.machine.RowText(22, 68, 4), "中文");
  EXPECT_EQ(screen.Paint()[19], std::string(65, ' ') + "l l");
}

TEST(Utf8Screen, ANameCutInsideACharacterShowsWithoutItAndStillFindsItsPage) {
  // 39 letters and é: 41 bytes, of which the index and the link table keep 40.
  const std::string name = Repeat("a", 39) + "\xC3\xA9";
  PageScreen screen;
  screen.LoadBytes("@Home\r\n<" + name + "> \xC3\xA9\r\n@" + name + "\r\nfound\r\n\x1A");
  screen.Show();
  EXPECT_EQ(WindowText(screen), RowsWith(2, {{1, "Home"}, {2, Repeat("a", 39) + " é"}}));
  EXPECT_EQ(screen.Paint(), RowsWith(2, {{1, "hhhh"}, {2, Letters('l', Repeat("a", 39)) + " n"}}));
  screen.Follow({screen::keys::Enter});
  EXPECT_EQ(
      WindowText(screen),
      RowsWith(20, {{1, Repeat("a", 39)}, {2, "found"}, {20, testing::Placed({{66, "Home"}})}}))
      << screen.machine.ScreenText();
}

}  // namespace
}  // namespace tessary::viewer
