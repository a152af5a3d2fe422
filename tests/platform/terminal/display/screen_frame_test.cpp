/*
 * Checks the way from emulated video memory to the cells worth drawing: video cells and mouse
 * pointer are composed into a frame, two frames are compared into runs of changed cells, and
 * differences that cannot be seen are left out. A frame is a flat vector, row after row, so the
 * cell at a row and column of the 80-column screen has the index row * 80 + column. The later
 * tests give the look, join and drawing-attribute steps hand-made cells instead of a video state.
 * The last one covers centring the screen in a larger terminal and turning terminal positions into
 * mouse driver pixels.
 */
#include "platform/terminal/display/screen_frame.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/terminal/display/screen_geometry.h"

namespace tessary::platform {
namespace {

// False as the last argument gives 25 rows; the size test passes true and gets 50.
VideoState ColourVideo() {
  return VideoState(VideoBiosAnswers{}, 3, false);
}

// The column advances without wrapping, so the text has to fit on its row. Columns and rows count
// from zero.
void Write(VideoState& video, int column, int row, std::string_view text, std::uint8_t attribute) {
  for (char c : text) video.WriteCell(column++, row, Cell{static_cast<std::uint8_t>(c), attribute});
}

// A new driver's pointer is hidden until ShowPointer, so composing with this one gives the bare
// video cells.
std::vector<Cell> Cells(const VideoState& video) {
  MouseDriver noPointer(video.Rows());
  return ComposeFrame(video, noPointer);
}

TEST(ScreenFrameTest, FrameIsTheVideoCellsWithoutAPointer) {
  VideoState video = ColourVideo();
  Write(video, 79, 24, "x", 0x1E);
  const std::vector<Cell> frame = Cells(video);
  ASSERT_EQ(frame.size(), 80u * 25u);
  EXPECT_EQ(frame.back(), (Cell{'x', 0x1E}));
  EXPECT_EQ(frame.front(), (Cell{' ', 0x07}));
}

TEST(ScreenFrameTest, SoftwarePointerIsDrawnOverTheCellUnderIt) {
  VideoState video = ColourVideo();
  Write(video, 2, 3, "a", 0x17);
  MouseDriver mouse(25);
  mouse.SetTextPointer(0, 0x0000, 0x4FDB);  // a full block in the border colour 4Fh
  // The driver counts eight pixels to a cell in both directions: 16 / 8 = 2 and 24 / 8 = 3.
  mouse.MoveTo(16, 24);                     // cell (2, 3) zero-based
  EXPECT_EQ(ComposeFrame(video, mouse)[3 * 80 + 2], (Cell{'a', 0x17})) << "pointer hidden";
  mouse.ShowPointer();
  const std::vector<Cell> frame = ComposeFrame(video, mouse);
  // The masks work on the attribute and character as one word, the first by AND, the second by
  // XOR: (1761h & 0000h) ^ 4FDBh = 4FDBh, so attribute 4Fh and character DBh.
  EXPECT_EQ(frame[3 * 80 + 2], (Cell{0xDB, 0x4F}));
  EXPECT_EQ(video.ReadCell(2, 3), (Cell{'a', 0x17})) << "video memory keeps the cell";

  // The default masks invert the colours and keep the character.
  MouseDriver plain(25);
  plain.ShowPointer();
  plain.MoveTo(16, 24);
  // Inverting flips the three colour bits of foreground and background: 17h ^ 77h = 60h.
  EXPECT_EQ(ComposeFrame(video, plain)[3 * 80 + 2], (Cell{'a', 0x60}));

  // The hardware cursor type draws nothing over the cells.
  mouse.SetTextPointer(1, 6, 7);
  EXPECT_EQ(ComposeFrame(video, mouse)[3 * 80 + 2], (Cell{'a', 0x17}));
}

TEST(ScreenFrameTest, ChangedRunsCoverExactlyTheChangedCells) {
  VideoState video = ColourVideo();
  const std::vector<Cell> before = Cells(video);
  EXPECT_TRUE(ChangedRuns(before, before, 80).empty());

  Write(video, 5, 0, "abc", 0x07);
  video.WriteCell(10, 0, Cell{' ', 0x70});  // same character, other attribute
  Write(video, 78, 2, "yz", 0x07);
  Write(video, 0, 3, "q", 0x07);
  const std::vector<Cell> after = Cells(video);
  // A run is row, first column and length. The last two runs touch in the flat vector (indexes 239
  // and 240) but stay apart, because a run never crosses the end of a row.
  EXPECT_EQ(ChangedRuns(before, after, 80),
            (std::vector<CellRun>{{0, 5, 3}, {0, 10, 1}, {2, 78, 2}, {3, 0, 1}}));
}

TEST(ScreenFrameTest, EveryCellChangesWhenTheSizeChanged) {
  VideoState tall(VideoBiosAnswers{}, 3, true);
  const std::vector<Cell> after = Cells(tall);
  // Both frames hold only blanks, yet 2000 cells against 4000 cannot be compared by position, so
  // each of the 50 new rows becomes one full run. An empty old frame counts as another size too.
  const std::vector<CellRun> runs = ChangedRuns(Cells(ColourVideo()), after, 80);
  ASSERT_EQ(runs.size(), 50u);
  EXPECT_EQ(runs[49], (CellRun{49, 0, 80}));
  EXPECT_EQ(ChangedRuns({}, after, 80).size(), 50u);
}

TEST(ScreenFrameTest, ScreenTextKeepsPositionsAndDropsTrailingBlanks) {
  VideoState video = ColourVideo();
  EXPECT_EQ(ScreenText(Cells(video), 80), "");
  Write(video, 19, 4, "Reading file missing.TSY", 0x07);
  Write(video, 19, 6, "Unable to open missing.tsy", 0x1E);
  // A NUL well to the right of the text counts as a trailing blank, so it must not lengthen row 6.
  // Rows 0 to 3 and 5 remain as empty lines to keep the positions, while those after the last text
  // are dropped.
  video.WriteCell(60, 6, Cell{0x00, 0x07});
  EXPECT_EQ(ScreenText(Cells(video), 80),
            "\n\n\n\n" + std::string(19, ' ') + "Reading file missing.TSY\n\n" +
                std::string(19, ' ') + "Unable to open missing.tsy\n");
}

TEST(ScreenFrameTest, ScreenTextShowsGlyphsNotBytes) {
  VideoState video = ColourVideo();
  // Codes below 20h come out as the PC's glyphs, not as control characters, and NUL as a space.
  // That space stays because the x after it makes it an inner blank.
  const std::uint8_t bytes[] = {0xC9, 0xCD, 0xBB, 0x01, 0x1B, 0x07, 0x00, 'x'};
  for (int i = 0; i < 8; ++i) video.WriteCell(i, 0, Cell{bytes[i], 0x07});
  EXPECT_EQ(ScreenText(Cells(video), 80), "╔═╗☺←• x\n");
}

struct LookCase {
  const char* name;
  Cell a;
  Cell b;
  ColourDepth depth;
  bool same;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const LookCase& c, std::ostream* out) {
  *out << c.name;
}

class CellLookTest : public testing::TestWithParam<LookCase> {};

// Compared in both orders, so that a look cannot depend on which cell is asked about first. For
// example, 9Eh and 17h on a blank both leave background 1 once the blink bit and the foreground
// are ignored.
TEST_P(CellLookTest, BlanksLookTheSameWhenOnlyWhatIsInvisibleDiffers) {
  const LookCase& c = GetParam();
  EXPECT_EQ(LookOf(c.a, c.depth) == LookOf(c.b, c.depth), c.same);
  EXPECT_EQ(LookOf(c.b, c.depth) == LookOf(c.a, c.depth), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellLookTest,
    testing::Values(
        LookCase{
            "BlankForegroundIsInvisible", {' ', 0x1E}, {' ', 0x1B}, ColourDepth::Sixteen, true},
        LookCase{"BlankBackgroundShows", {' ', 0x1E}, {' ', 0x2E}, ColourDepth::Sixteen, false},
        LookCase{"BlankBlinkIsInvisible", {' ', 0x9E}, {' ', 0x17}, ColourDepth::Sixteen, true},
        LookCase{"NulAndFFAreBlanks", {0x00, 0x1B}, {0xFF, 0x1E}, ColourDepth::Sixteen, true},
        LookCase{"TextForegroundShows", {'a', 0x1E}, {'a', 0x1B}, ColourDepth::Sixteen, false},
        LookCase{"TextBlinkShows", {'a', 0x9E}, {'a', 0x1E}, ColourDepth::Sixteen, false},
        LookCase{"OtherTextShows", {'a', 0x1E}, {'b', 0x1E}, ColourDepth::Sixteen, false},
        LookCase{"BlankBrightnessIsInvisible", {' ', 0x1F}, {' ', 0x17}, ColourDepth::Eight, true},
        LookCase{"TextBrightnessShows", {'a', 0x1F}, {'a', 0x17}, ColourDepth::Eight, false},
        // A monochrome display underlines a blank and shows reverse video.
        LookCase{"BlankUnderlineShows", {' ', 0x01}, {' ', 0x07}, ColourDepth::Monochrome, false},
        LookCase{"BlankReverseShows", {' ', 0x70}, {' ', 0x07}, ColourDepth::Monochrome, false},
        LookCase{"HiddenTextIsABlank", {'x', 0x00}, {' ', 0x07}, ColourDepth::Monochrome, true},
        LookCase{
            "BlankIntensityIsInvisible", {' ', 0x0F}, {' ', 0x07}, ColourDepth::Monochrome, true}),
    [](const testing::TestParamInfo<LookCase>& c) { return std::string(c.param.name); });

TEST(ScreenFrameTest, KeptLooksKeepsWhatIsShownWhereNoChangeCanBeSeen) {
  // Shown: text and blanks in 1Bh. Wanted: the window cleared in 1Eh, one word.
  const std::vector<Cell> shown = {{'a', 0x1B}, {' ', 0x1B}, {'b', 0x1B}, {' ', 0x1B}, {' ', 0x17}};
  // Cell by cell: the same text; a blank differing in foreground only; text replaced by a blank; a
  // NUL differing in blink only; a blank on another background. Only the third and the fifth
  // change visibly, so those two take the wanted cell and the others keep the shown one.
  const std::vector<Cell> wanted = {
      {'a', 0x1B}, {' ', 0x1E}, {' ', 0x1E}, {0x00, 0x9B}, {' ', 0x27}};
  EXPECT_EQ(KeptLooks(shown, wanted, ColourDepth::Sixteen),
            (std::vector<Cell>{{'a', 0x1B}, {' ', 0x1B}, {' ', 0x1E}, {' ', 0x1B}, {' ', 0x27}}));
  // Nothing shown yet (or another size): everything as wanted.
  EXPECT_EQ(KeptLooks({}, wanted, ColourDepth::Sixteen), wanted);
  // So an unchanged look makes no run.
  EXPECT_EQ(ChangedRuns(shown, KeptLooks(shown, wanted, ColourDepth::Sixteen), 5),
            (std::vector<CellRun>{{0, 2, 1}, {0, 4, 1}}));
}

TEST(ScreenFrameTest, JoinRunsJoinsShortGapsOnARowOnly) {
  const std::vector<CellRun> runs = {{0, 5, 3}, {0, 10, 1}, {0, 20, 2}, {1, 0, 1}};
  // The first run covers columns 5 to 7 and the next starts at 10, a gap of two cells, so a limit
  // of 2 joins them into columns 5 to 10. The following gap, 11 to 19, is nine cells and stays
  // open.
  EXPECT_EQ(JoinRuns(runs, 2), (std::vector<CellRun>{{0, 5, 6}, {0, 20, 2}, {1, 0, 1}}));
  EXPECT_EQ(JoinRuns(runs, 1), runs);
  // Columns 5 to 21 make 17 cells. However large the limit, row 1 keeps its own run.
  EXPECT_EQ(JoinRuns(runs, 100), (std::vector<CellRun>{{0, 5, 17}, {1, 0, 1}}));
  EXPECT_TRUE(JoinRuns({}, 6).empty());
}

TEST(ScreenFrameTest, DrawingAttributesGiveBlanksTheColoursAroundThem) {
  // Taking the vector by value lets the cases below be written as braced lists.
  const auto attributes = [](std::vector<Cell> cells, ColourDepth depth) {
    return DrawingAttributes(cells, depth);
  };
  // Blanks between and after text take the text's colours; leading ones the next.
  EXPECT_EQ(
      attributes({{' ', 0x1E}, {'a', 0x1B}, {' ', 0x1E}, {0xFF, 0x9E}, {'b', 0x1B}, {' ', 0x1E}},
                 ColourDepth::Sixteen),
      (std::vector<std::uint8_t>{0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B}));
  // A blank on another background keeps its own; text always does.
  EXPECT_EQ(attributes({{'a', 0x1B}, {' ', 0x2E}, {'b', 0x9E}}, ColourDepth::Sixteen),
            (std::vector<std::uint8_t>{0x1B, 0x2E, 0x9E}));
  // Blanks only: each keeps its own unless the one before looks the same.
  EXPECT_EQ(attributes({{' ', 0x1E}, {' ', 0x1B}, {' ', 0x2B}}, ColourDepth::Sixteen),
            (std::vector<std::uint8_t>{0x1E, 0x1E, 0x2B}));
  // Monochrome: underlined text does not lend its underline to a blank.
  EXPECT_EQ(attributes({{'a', 0x01}, {' ', 0x07}, {' ', 0x01}}, ColourDepth::Monochrome),
            (std::vector<std::uint8_t>{0x01, 0x07, 0x01}));
}

TEST(ScreenGeometryTest, CentresTheScreenAndMapsCellsToDriverPixels) {
  const ScreenGeometry exact{80, 25, 25};
  EXPECT_TRUE(exact.Fits());
  EXPECT_EQ(exact.Left(), 0);
  EXPECT_EQ(exact.DriverX(1), 0);
  EXPECT_EQ(exact.DriverX(78), 616);
  EXPECT_EQ(exact.DriverY(25), 192);

  // The spare space is halved and rounded down: (101 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3
  // rows. Terminal positions count from one, so column 11 is the first of the screen, at pixel 0.
  const ScreenGeometry large{101, 31, 25};
  EXPECT_EQ(large.Left(), 10);
  EXPECT_EQ(large.Top(), 3);
  EXPECT_EQ(large.DriverX(11), 0);
  EXPECT_EQ(large.DriverX(12), 8);
  EXPECT_EQ(large.DriverY(4), 0);
  // Positions left of the centred screen become negative instead of being clamped to its edge.
  EXPECT_LT(large.DriverX(1), 0);

  EXPECT_FALSE((ScreenGeometry{79, 25, 25}.Fits()));
  EXPECT_FALSE((ScreenGeometry{80, 49, 50}.Fits()));
}

}  // namespace
}  // namespace tessary::platform
