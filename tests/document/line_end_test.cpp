// Where lines end: documents with CR LF, LF alone and mixed ends read alike, and
// the index records each page where the reader really left its page line.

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
