#include "platform/terminal/display/cell_glyph.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace tessary::platform {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// A frame of two rows of blanks with the given cells from the start of row 1.
std::vector<Cell> Frame(std::vector<Cell> cells, std::size_t at = 0) {
  std::vector<Cell> frame(2 * kScreenColumns);
  for (std::size_t i = 0; i < cells.size(); ++i) frame[at + i] = cells[i];
  return frame;
}

const Cell kWideHalf{' ', 0x07, kWideContinuation};

class CellGlyphTest : public testing::Test {
 protected:
  // The terminal machine runs in a UTF-8 locale; the C library's widths need one.
  void SetUp() override {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
};

struct GlyphCase {
  const char* name;
  std::vector<Cell> cells;  // from the start of row 1
  std::vector<CellGlyph> glyphs;
};

class GlyphTableTest : public CellGlyphTest, public testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphTableTest, DrawsTheCharacterInItsCellsOrAReplacement) {
  const GlyphCase& c = GetParam();
  const std::vector<Cell> frame = Frame(c.cells);
  for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
    const CellGlyph glyph = GlyphOf(frame, i);
    EXPECT_EQ(static_cast<std::uint32_t>(glyph.character),
              static_cast<std::uint32_t>(c.glyphs[i].character))
        << "cell " << i;
    EXPECT_EQ(glyph.cells, c.glyphs[i].cells) << "cell " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GlyphTableTest,
    testing::Values(
        GlyphCase{"BytesAsCp437Glyphs",
                  {{'A', 7}, {0x1B, 7}, {0xC9, 7}},
                  {{U'A', 1}, {U'\u2190', 1}, {U'\u2554', 1}}},
        GlyphCase{"ExtraCharacter", {{'?', 7, U'\u0150'}, {'x', 7}}, {{U'\u0150', 1}, {U'x', 1}}},
        GlyphCase{"WideCharacter",
                  {{'?', 7, U'\u6F22'}, kWideHalf, {'x', 7}},
                  {{U'\u6F22', 2}, {U' ', 0}, {U'x', 1}}},
        GlyphCase{
            "WideEmoji", {{'?', 7, U'\U0001F600'}, kWideHalf}, {{U'\U0001F600', 2}, {U' ', 0}}},
        GlyphCase{"WideWithoutItsSecondCell",
                  {{'?', 7, U'\u6F22'}, {'x', 7}},
                  {{kReplacement, 1}, {U'x', 1}}},
        GlyphCase{"NarrowGivenTwoCells",
                  {{'?', 7, U'\u0150'}, kWideHalf},
                  {{kReplacement, 1}, {U' ', 1}}},
        GlyphCase{"ContinuationAlone", {{'x', 7}, kWideHalf}, {{U'x', 1}, {U' ', 1}}},
        GlyphCase{"EscapeAsExtra", {{'?', 7, U'\x1B'}}, {{kReplacement, 1}}},
        GlyphCase{"C1AsExtra", {{'?', 7, U'\u009B'}}, {{kReplacement, 1}}},
        GlyphCase{"BidiOverrideAsExtra", {{'?', 7, U'\u202E'}}, {{kReplacement, 1}}},
        GlyphCase{"CombiningMarkAsExtra", {{'?', 7, U'\u0301'}}, {{kReplacement, 1}}},
        GlyphCase{
            "NoCharacterAsExtra", {{'?', 7, static_cast<char32_t>(0xD800)}}, {{kReplacement, 1}}}),
    [](const testing::TestParamInfo<GlyphCase>& each) { return std::string(each.param.name); });

TEST_F(CellGlyphTest, AWideCharacterNeverSpansTwoRows) {
  const std::vector<Cell> frame = Frame({{'?', 7, U'\u6F22'}, kWideHalf}, kScreenColumns - 1);
  EXPECT_EQ(GlyphOf(frame, kScreenColumns - 1), (CellGlyph{kReplacement, 1}));
  EXPECT_EQ(GlyphOf(frame, kScreenColumns), (CellGlyph{U' ', 1}));
}

TEST_F(CellGlyphTest, RunsAreGrownToWholeWideCharacters) {
  // Wide characters at columns 10-11 and 20-21 of the second row (zero-based).
  std::vector<Cell> frame = Frame({});
  for (const std::size_t column : {10u, 20u}) {
    frame[kScreenColumns + column] = Cell{'?', 7, U'\u6F22'};
    frame[kScreenColumns + column + 1] = kWideHalf;
  }
  // On the first row the same columns hold no wide character.
  // A run ending on a left half takes the right one, a run starting on a right half
  // the left one; runs that then touch become one.
  const std::vector<CellRun> runs = {{0, 11, 1}, {1, 5, 6},  {1, 12, 2},
                                     {1, 15, 5}, {1, 21, 2}, {1, 40, 2}};
  const std::vector<CellRun> expected = {{0, 11, 1}, {1, 5, 9}, {1, 15, 8}, {1, 40, 2}};
  EXPECT_EQ(WholeCharacterRuns(runs, frame), expected);
}

TEST_F(CellGlyphTest, ScreenTextShowsExtraCharactersOnce) {
  const std::vector<Cell> frame =
      Frame({{'C', 7}, {0x82, 7}, {'?', 7, U'\u6F22'}, kWideHalf, {'?', 7, U'\u202E'}, {' ', 7}});
  EXPECT_EQ(ScreenText(frame, kScreenColumns), "C\u00E9\u6F22\uFFFD\n");
}

TEST_F(CellGlyphTest, ACellWithAnExtraCharacterIsNoBlank) {
  const CellLook look = LookOf(Cell{' ', 0x1E, U'\u0150'}, ColourDepth::Sixteen);
  EXPECT_EQ(look.extra, U'\u0150');
  EXPECT_NE(look, LookOf(Cell{' ', 0x1E}, ColourDepth::Sixteen));
  EXPECT_EQ(LookOf(Cell{' ', 0x1E}, ColourDepth::Sixteen),
            LookOf(Cell{0xFF, 0x1E}, ColourDepth::Sixteen));
}

// The default pointer inverts the colours and keeps the character, extra one too; a
// block pointer replaces it.
TEST_F(CellGlyphTest, ThePointerKeepsAnExtraCharacterOnlyWhereItKeepsTheByte) {
  VideoState video(VideoBiosAnswers{}, 3, false);
  video.WriteCell(2, 3, Cell{'?', 0x17, U'\u0150'});
  MouseDriver plain(25);
  plain.ShowPointer();
  plain.MoveTo(16, 24);  // cell (2, 3) zero-based
  EXPECT_EQ(ComposeFrame(video, plain)[3 * 80 + 2], (Cell{'?', 0x60, U'\u0150'}));
  MouseDriver block(25);
  block.SetTextPointer(0, 0x0000, 0x4FDB);
  block.ShowPointer();
  block.MoveTo(16, 24);
  EXPECT_EQ(ComposeFrame(video, block)[3 * 80 + 2], (Cell{0xDB, 0x4F}));
}

}  // namespace
}  // namespace tessary::platform
