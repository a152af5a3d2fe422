// Where lines end: CR LF, LF alone and mixed documents read line for line as
// written, and the index records each page where the reader really left its page
// line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/document_format.h"
#include "document/index_reference.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "fixtures/worked_example.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

using platform::EmulatedMachine;

class LineEndTest : public ::testing::Test {
 protected:
  void Load(const std::string& bytes) {
    machine.WriteFile("doc.tsy", bytes);
    ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  }

  EmulatedMachine machine;
  MemoryFile document;
  LineCursor cursor{document};
};

struct Line {
  std::string text;
  std::int32_t moved;
  bool operator==(const Line&) const = default;
};
void PrintTo(const Line& line, std::ostream* out) {
  *out << "{\"";
  for (const char c : line.text) {
    if (c == '\r') {
      *out << "\\r";
    } else {
      *out << c;
    }
  }
  *out << "\", " << line.moved << "}";
}

struct EndCase {
  const char* name;
  std::string bytes;
  std::int32_t start;       // where reading begins
  std::vector<Line> lines;  // every line read until AtEnd
  std::int32_t endPosition;
};
void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class LineEndCaseTest : public LineEndTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LineEndCaseTest, ReadsEachLineAsWrittenAndMovesToTheNext) {
  const EndCase& c = GetParam();
  Load(c.bytes);
  cursor.Seek(c.start);
  std::vector<Line> lines;
  TextLine text;
  while (!cursor.AtEnd() && lines.size() <= c.lines.size()) {
    const std::int32_t moved = cursor.ReadLine(text);
    lines.push_back({text.Str(), moved});
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(cursor.Position(), c.endPosition);
}

const std::string kFiller(59994, 'p');

INSTANTIATE_TEST_SUITE_P(
    Ends, LineEndCaseTest,
    ::testing::Values(
        EndCase{"CrLf", "ab\r\ncd\r\n", 0, {{"ab", 4}, {"cd", 4}}, 8},
        EndCase{"Lf", "ab\ncd\n", 0, {{"ab", 3}, {"cd", 3}}, 6},
        EndCase{"EmptyLfLines", "\n\nab\n", 0, {{"", 1}, {"", 1}, {"ab", 3}}, 5},
        EndCase{"EmptyCrLfLine", "\r\nab\n", 0, {{"", 2}, {"ab", 3}}, 5},
        EndCase{"Mixed", "ab\ncd\r\n\nef\r\n", 0, {{"ab", 3}, {"cd", 4}, {"", 1}, {"ef", 4}}, 12},
        // Only the one byte before the line feed is dropped, and only when a CR.
        EndCase{"CrAloneInsideLine", "a\rb\n", 0, {{"a\rb", 4}}, 4},
        EndCase{"TwoCrsBeforeLf", "ab\r\r\n", 0, {{"ab\r", 5}}, 5},
        EndCase{"MarkAfterCr", "ab\r\x1A", 0, {{"ab", 4}}, 4},
        EndCase{"MarkAfterText",
                "ab\x1A"
                "cd\n",
                0,
                {{"ab", 3}, {"cd", 3}},
                6},
        // A mark that begins its line still passes the byte after it: after a final
        // mark the position is one past the size, as the index counts on.
        EndCase{"MarkAlone", "\x1A", 0, {{"", 2}}, 2},
        EndCase{"LfThenMark", "ab\n\x1A", 0, {{"ab", 3}, {"", 2}}, 5},
        EndCase{"MarkAtLineStart",
                "\x1A"
                "ab\n",
                0,
                {{"", 2}, {"b", 2}},
                4},
        // Longer than the line buffer: cut to it, but the move counts every byte.
        EndCase{"LfLineOverBuffer",
                std::string(100, 'x') + "\nend\n",
                0,
                {{std::string(80, 'x'), 101}, {"end", 4}},
                105},
        EndCase{"LfLineOneOverBuffer",
                std::string(81, 'x') + "\n",
                0,
                {{std::string(80, 'x'), 82}},
                82},
        // The first chunk ends at 60000: a line feed on either side of it.
        EndCase{"LfAtByte60000",
                kFiller + "\nabcde\nnext\n",
                59995,
                {{"abcde", 6}, {"next", 5}},
                60006},
        EndCase{
            "LfAtByte59999", kFiller + "\nabcd\nnext\n", 59995, {{"abcd", 5}, {"next", 5}}, 60005},
        EndCase{"EmptyLfLineAtByte60000",
                kFiller + "\nabcd\n\nx\n",
                60000,
                {{"", 1}, {"x", 2}},
                60003}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct Record {
  std::string name;
  int lineCount;
  std::int32_t textOffset;
  bool operator==(const Record&) const = default;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << "{\"" << r.name << "\", " << r.lineCount << ", " << r.textOffset << "}";
}

std::vector<Record> Decode(const std::vector<std::uint8_t>& bytes) {
  std::vector<Record> records;
  for (std::size_t at = 0; at + kPageRecordSize <= bytes.size(); at += kPageRecordSize) {
    PackedPageRecord packed{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kPageRecordSize, packed.begin());
    const PageRecord record = UnpackPageRecord(packed);
    records.push_back({record.name.Str(), record.lineCount, record.textOffset});
  }
  return records;
}

// The offset just past the line feed that ends the page line `pageLine`.
std::int32_t After(const std::string& bytes, const std::string& pageLine) {
  const std::size_t found = bytes.find(pageLine);
  EXPECT_NE(found, std::string::npos) << pageLine;
  return static_cast<std::int32_t>(bytes.find('\n', found) + 1);
}

TEST_F(LineEndTest, TheWorkedExampleReadsAlikeWithCrLfLfAndMixedLineEnds) {
  struct Style {
    const char* name;
    std::vector<std::string_view> ends;
  };
  const std::vector<Style> styles = {
      {"CR LF", {"\r\n"}},
      {"LF", {"\n"}},
      {"mixed", {"\n", "\r\n", "\n", "\n", "\r\n", "\r\n", "\n", "\r\n", "\n", "\r\n"}},
  };
  for (const Style& style : styles) {
    const std::string bytes = fixtures::WorkedExampleEndedBy(style.ends);
    Load(bytes);
    const std::vector<std::uint8_t> records = CollectPageRecords(document);
    EXPECT_EQ(records, IndexByReadLine(document)) << style.name;
    // The same pages and counts; each text begins where the page line really ends.
    const std::vector<Record> expected = {{"Main menu", 3, After(bytes, "@Main menu")},
                                          {"Getting started", 2, After(bytes, "@Getting started")},
                                          {"Keys", 1, After(bytes, "@Keys")}};
    EXPECT_EQ(Decode(records), expected) << style.name;

    // Every line comes back as written, and splits into the same links.
    cursor.Seek(0);
    TextLine line;
    for (const std::string_view written : fixtures::kWorkedExampleLines) {
      cursor.ReadLine(line);
      EXPECT_EQ(line.View(), written) << style.name;
      EXPECT_EQ(SplitLine(line.View()), SplitLine(written)) << style.name;
    }
    // Then the empty line of the end-of-file mark, one past the end.
    cursor.ReadLine(line);
    EXPECT_TRUE(line.Empty()) << style.name;
    EXPECT_EQ(cursor.Position(), static_cast<std::int32_t>(bytes.size()) + 1) << style.name;
  }
}

TEST_F(LineEndTest, TheCrLfWorkedExampleKeepsItsIndexOf138Bytes) {
  Load(fixtures::WorkedExample());
  const std::vector<std::uint8_t> records = CollectPageRecords(document);
  ASSERT_EQ(records.size(), 138u);
  const std::vector<Record> expected = {
      {"Main menu", 3, 41}, {"Getting started", 2, 145}, {"Keys", 1, 220}};
  EXPECT_EQ(Decode(records), expected);
}

TEST_F(LineEndTest, ADocumentWrittenWithLfKeepsEveryCharacter) {
  // Two pages, LF only, no end-of-file mark.
  Load("@Home\nSee <Next>.\n@Next\nhello\n");
  const std::vector<Record> expected = {{"Home", 1, 6}, {"Next", 0, 24}};
  EXPECT_EQ(Decode(CollectPageRecords(document)), expected);
  cursor.Seek(6);
  TextLine line;
  cursor.ReadLine(line);
  const std::vector<LineSegment> segments = {{SegmentKind::PlainText, "See "},
                                             {SegmentKind::PageLink, "Next"},
                                             {SegmentKind::PlainText, "."}};
  EXPECT_EQ(SplitLine(line.View()), segments);
}

}  // namespace
}  // namespace tessary::document
