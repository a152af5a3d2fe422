/*
 * Checks how a page's text is split into screens: which screen rows a layout gives to the window,
 * what text and byte span the reader delivers for a line, and where one screen stops and the next
 * begins. The reader tests load raw document bytes into a page screen and read its document file
 * through a reader or a measuring call, from a byte offset and with a layout made for a row count.
 * Offset 7 recurs because "@Home\r\n" takes bytes 0 to 6. A reader's totals are asked for after
 * its lines have been drained.
 */
#include "viewer/render/screen_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "viewer/page_screen_fixture.h"
#include "viewer/render/screen_layout.h"

namespace tessary::viewer {
namespace {

using testing::PageScreen;

struct LayoutCase {
  int rows;
  // The first four are screen rows, but bottomLinkRow counts from the window's top: with 25 rows
  // the window spans rows 3 to 22, so its last row is 22 - 3 + 1 = 20. linesPerScreen is two less,
  // 18.
  int keyRow, frameBottomRow, pageAreaBottom, windowBottom, bottomLinkRow, linesPerScreen;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FollowsTheScreenRows) {
  const LayoutCase& c = GetParam();
  const ScreenLayout layout = LayoutForRows(c.rows);
  EXPECT_EQ(layout.keyRow, c.keyRow);
  EXPECT_EQ(layout.frameBottomRow, c.frameBottomRow);
  EXPECT_EQ(layout.pageAreaBottom, c.pageAreaBottom);
  EXPECT_EQ(layout.windowBottom, c.windowBottom);
  EXPECT_EQ(layout.bottomLinkRow, c.bottomLinkRow);
  EXPECT_EQ(layout.linesPerScreen, c.linesPerScreen);
  EXPECT_EQ(layout.windowTop, 3);
  // Both window columns are inclusive, hence the + 1.
  EXPECT_EQ(layout.windowRight - layout.windowLeft + 1, static_cast<int>(layout.windowWidth));
}

INSTANTIATE_TEST_SUITE_P(ScreenLayout, Layout,
                         // 24 rows: the window's rows 3 to 21, its last (19th) row,
                         // screen row 21, for the generated links; keys on row 24.
                         ::testing::Values(LayoutCase{24, 24, 23, 22, 21, 19, 17},
                                           LayoutCase{25, 25, 24, 23, 22, 20, 18},
                                           LayoutCase{43, 43, 42, 41, 40, 38, 36},
                                           LayoutCase{50, 50, 49, 48, 47, 45, 43}),
                         [](const auto& param) {
                           return std::to_string(param.param.rows) + "Rows";
                         });

// What the reader delivers for a screen: each line as shown with its byte span.
struct Read {
  // An owned copy, so a collected line doesn't depend on what the reader does next.
  std::string text;
  std::int32_t offset;
  // Counts the whole line in the file, with the part cut from the display and the line end: 80
  // letters and CR LF give 82 though 76 show.
  std::int32_t bytes;
  friend bool operator==(const Read&, const Read&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints text and span
// instead of raw bytes.
void PrintTo(const Read& read, std::ostream* out) {
  *out << '"' << read.text << "\" at " << read.offset << " +" << read.bytes;
}

// Drains the reader, checking that indexes run from 0 without gaps. It takes a reference so that
// the caller can query the same reader's totals afterwards.
std::vector<Read> ReadAll(ScreenReader& reader) {
  std::vector<Read> lines;
  int index = 0;
  while (const std::optional<ScreenLine> line = reader.NextLine()) {
    EXPECT_EQ(line->index, index++);
    lines.push_back(Read{std::string(line->text), line->offset, line->bytes});
  }
  return lines;
}

TEST(ScreenReader, CutsEveryLineTheFirstIncludedAndCountsTheirFullLength) {
  const std::string wide(80, 'w');
  // The ">" directly after the 76th character is kept, so 77 characters show; "tail" is dropped
  // but still counted: 76 + 5 + 2 = 83 bytes.
  const std::string closed = std::string(76, 'c') + ">tail";
  PageScreen screen;
  // "@Home\r\n" is 7 bytes; every line below ends in CR LF.
  screen.LoadBytes("@Home\r\n" + wide + "\r\n" + wide + "\r\n" + closed +
                   "\r\n\r\nlast\r\n@Next\r\n");
  ScreenReader reader(screen.state.DocumentFile, LayoutForRows(25), 7, text::TextEncoding::Cp437);
  const std::vector<Read> lines = ReadAll(reader);
  EXPECT_EQ(lines, (std::vector<Read>{{std::string(76, 'w'), 7, 82},
                                      {std::string(76, 'w'), 89, 82},
                                      {std::string(76, 'c') + ">", 171, 83},
                                      {"", 254, 2},
                                      {"last", 256, 6}}));
  EXPECT_EQ(reader.LinesShown(), 5);
  // 82 + 82 + 83 + 2 + 6 = 255; the "@Next" line is not part of it.
  EXPECT_EQ(reader.BytesShown(), 255);
  EXPECT_EQ(reader.NextScreenOffset(), 262);  // the page line that ended the screen
  EXPECT_FALSE(reader.NextLine());            // and it stays complete
}

TEST(ScreenReader, AFullScreenEndsWhereTheNextOneStarts) {
  for (const int rows : {25, 50}) {
    SCOPED_TRACE(rows);
    std::string bytes = "@Home\r\n";
    // Each line is exactly 4 bytes, which makes the byte count below a plain product, and 60 lines
    // overfill even the 43 of a 50-row screen.
    for (int n = 0; n < 60; ++n) bytes += "l" + std::to_string(n % 10) + "\r\n";
    PageScreen screen;
    screen.LoadBytes(bytes + "\x1A");
    const ScreenLayout layout = LayoutForRows(rows);
    const ScreenExtent first =
        MeasureScreen(screen.state.DocumentFile, layout, 7, text::TextEncoding::Cp437);
    EXPECT_EQ(first.linesShown, layout.linesPerScreen);
    EXPECT_EQ(first.bytesShown, 4 * layout.linesPerScreen);
    ScreenReader next(screen.state.DocumentFile, layout, 7 + first.bytesShown,
                      text::TextEncoding::Cp437);
    const std::optional<ScreenLine> top = next.NextLine();
    ASSERT_TRUE(top);
    // Numbering starts at 0, so the first line of the next screen carries the count already shown:
    // after 18 lines it is "l8", after 43 it is "l3".
    EXPECT_EQ(std::string(top->text), "l" + std::to_string(layout.linesPerScreen % 10));
  }
}

TEST(ScreenReader, TheDocumentsEndAndOffsetsOutsideItReadAsNoLines) {
  PageScreen screen;
  screen.LoadBytes("@Home\r\nonly\r\n\x1A");
  const auto size = screen.state.DocumentFile.Size();
  // The document is 14 bytes long, so size itself is the first offset past its last byte; the
  // extremes cover offsets where adding or subtracting could overflow.
  for (const std::int32_t start : {-1, -5, INT32_MIN, size, size + 10, INT32_MAX}) {
    SCOPED_TRACE(start);
    const ScreenExtent extent = MeasureScreen(screen.state.DocumentFile, LayoutForRows(25), start,
                                              text::TextEncoding::Cp437);
    EXPECT_EQ(extent.linesShown, 0);
    EXPECT_EQ(extent.bytesShown, 0);
  }
  // The end-of-file mark forms one more, empty, line; the end follows it.
  const ScreenExtent extent =
      MeasureScreen(screen.state.DocumentFile, LayoutForRows(25), 7, text::TextEncoding::Cp437);
  EXPECT_EQ(extent.linesShown, 2);
  // "only" and its line end take 6 bytes and the mark's line counts 2, though the mark is one
  // byte, so the extent ends at 15, one past the size.
  EXPECT_EQ(extent.bytesShown, 8);
}

TEST(ScreenReader, KeepsItsOwnPlaceWhileTheFileIsReadElsewhere) {
  PageScreen screen;
  screen.LoadBytes("@Home\r\none\r\ntwo\r\nthree\r\n\x1A");
  ScreenReader reader(screen.state.DocumentFile, LayoutForRows(25), 7, text::TextEncoding::Cp437);
  ASSERT_EQ(std::string(reader.NextLine()->text), "one");
  // This cursor reads the same document file between two calls of the reader, which must still
  // continue with its own next line.
  document::LineCursor elsewhere(screen.state.DocumentFile);
  TextLine other;
  elsewhere.ReadLine(other);
  EXPECT_EQ(std::string(reader.NextLine()->text), "two");
  EXPECT_EQ(std::string(reader.NextLine()->text), "three");
}

// Paging with Next from a page's first screen while the page goes on: the lines
// shown, counted up to the last one.
struct PageWalkCase {
  const char* name;
  std::string bytes;
  // Summed over the screens of the walk, not for a single one.
  int expectedLines;
  std::string lastLine;
};

class PageWalk : public ::testing::TestWithParam<PageWalkCase> {};

// Each round starts a fresh reader at the offset where the previous one stopped, as paging does. A
// line lost or repeated at a screen boundary changes the total.
TEST_P(PageWalk, NextReachesThePagesLastLine) {
  PageScreen screen;
  screen.LoadBytes(GetParam().bytes);
  std::int32_t offset = 7;  // after "@Home\r\n"
  int lines = 0;
  std::string last;
  // The bound ends a walk that would never finish; the longest case, 300 lines at 18 a screen,
  // needs 17 rounds.
  for (int screens = 0; screens < 100; ++screens) {
    ScreenReader reader(screen.state.DocumentFile, LayoutForRows(25), offset,
                        text::TextEncoding::Cp437);
    while (const std::optional<ScreenLine> line = reader.NextLine()) {
      ++lines;
      last = std::string(line->text);
    }
    // Decided after the screen is drained. With 18 lines before the mark this must be false, or
    // another round would count the mark's empty line as a 19th.
    if (!reader.PageGoesOn()) break;
    offset = reader.NextScreenOffset();
  }
  EXPECT_EQ(lines, GetParam().expectedLines);
  EXPECT_EQ(last, GetParam().lastLine);
}

// Counts from 1, so the last line's number equals the count.
std::string NumberedLines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

// The short cases sit around the 18 lines of a 25-row screen: 18 fill one exactly, and a 19th,
// even "tail" ended by a lone CR, needs a second.
INSTANTIATE_TEST_SUITE_P(
    ScreenReader, PageWalk,
    ::testing::Values(
        // 300 lines: more than the index's 8-bit count holds.
        PageWalkCase{"ThreeHundredLinesBeforeAnotherPage",
                     "@Home\r\n" + NumberedLines(300) + "@Other\r\nx\r\n\x1a", 300, "line 300"},
        // The final mark's empty line is the document's end: no screen for it.
        PageWalkCase{"EighteenLinesBeforeTheFinalMark", "@Home\r\n" + NumberedLines(18) + "\x1a",
                     18, "line 18"},
        // Without the mark the last line still gets its screen.
        PageWalkCase{"NineteenLinesWithoutTheMark", "@Home\r\n" + NumberedLines(19), 19, "line 19"},
        PageWalkCase{"ALastLineWithoutLineEnd", "@Home\r\n" + NumberedLines(18) + "tail\r", 19,
                     "tail"}),
    [](const ::testing::TestParamInfo<PageWalkCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tessary::viewer
