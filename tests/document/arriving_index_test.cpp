// A document that grows while it is read (a pipe): the growing memory file, its
// index kept up to date as the lines come, and the page lookup that follows it.
#include "document/arriving_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/page_index.h"
#include "document/page_lookup.h"
#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

// Writes `bytes` into the growth room, as a read would, and holds them.
void Arrive(MemoryFile& document, std::string_view bytes) {
  const std::span<std::uint8_t> room = document.GrowthRoom(bytes.size());
  ASSERT_EQ(room.size(), bytes.size());
  std::memcpy(room.data(), bytes.data(), bytes.size());
  HoldArrivedBytes(document, bytes.size());
}

std::vector<std::uint8_t> IndexBytes(const MemoryFile& index) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(index.Size()));
  for (std::int32_t n = 0; n < index.RecordCount(); ++n) {
    index.ReadRecord(static_cast<std::uint32_t>(n),
                     std::span(bytes).subspan(static_cast<std::size_t>(n) * kPageRecordSize));
  }
  return bytes;
}

std::string Shown(const MemoryFile& file) {
  std::string text;
  for (std::size_t c = 0; c < file.ChunkCount(); ++c) {
    text.append(reinterpret_cast<const char*>(file.Chunk(c).data.get()), file.Chunk(c).size);
  }
  return text;
}

TEST(GrowingMemoryFileTest, ReadersSeeOnlyWholeLinesAndNothingMovesAsItGrows) {
  MemoryFile file;
  ASSERT_TRUE(file.BeginGrowing(1));
  EXPECT_EQ(file.Size(), 0);
  // Chunks of 60000 bytes: lines of 100 bytes, the fourth chunk reached.
  const std::string line = std::string(99, 'x') + "\n";
  std::string all;
  for (int n = 0; n < 2000; ++n) all += line;
  Arrive(file, std::string_view(all).substr(0, 150));  // one line and a half
  EXPECT_EQ(file.Size(), 100);
  EXPECT_EQ(file.Held(), 150);
  ASSERT_EQ(file.ChunkCount(), 1u);
  const std::uint8_t* first = file.Chunk(0).data.get();
  Arrive(file, std::string_view(all).substr(150));
  EXPECT_EQ(file.Size(), 200000);
  ASSERT_EQ(file.ChunkCount(), 4u);
  EXPECT_EQ(file.Chunk(0).data.get(), first) << "the first chunk moved";
  EXPECT_EQ(file.Chunk(3).size, 20000);
  EXPECT_EQ(Shown(file), all);
  // A line across two chunks reads whole.
  std::int32_t position = 59950;
  TextLine text;
  EXPECT_EQ(file.ReadLine(position, text), 50);
  // The end shows a last line without its line feed once revealed.
  Arrive(file, "tail");
  EXPECT_EQ(file.Size(), 200000);
  file.Reveal(file.Held());
  EXPECT_EQ(file.Size(), 200004);
  EXPECT_EQ(Shown(file), all + "tail");
}

TEST(GrowingMemoryFileTest, AFullReserveTakesNoMoreAndRecordsShowWhole) {
  MemoryFile index;
  ASSERT_TRUE(index.BeginGrowing(kPageRecordSize, 2 * kPageRecordSize));
  const std::vector<std::uint8_t> record(kPageRecordSize, 7);
  EXPECT_TRUE(index.Append(record));
  EXPECT_TRUE(index.Append(record));
  EXPECT_FALSE(index.Append(record)) << "a third record went past the reserve";
  index.Reveal(kPageRecordSize + 10);
  EXPECT_EQ(index.RecordCount(), 1);
  index.Reveal(index.Held());
  EXPECT_EQ(index.RecordCount(), 2);
  EXPECT_FALSE(MemoryFile().BeginGrowing(0)) << "a record size of 0";
}

// Documents whose page records a scan in pieces must give exactly as the whole
// document's: a preamble, CR LF and LF lines, a byte-order mark before the first
// page line, a page line as the last line, an end-of-file mark, a page longer
// than 255 lines, names of more than 40 characters, and no page line at all.
std::vector<std::string> Documents() {
  std::string longPage = "@Long\r\n";
  for (int n = 0; n < 300; ++n) longPage += "line " + std::to_string(n) + "\r\n";
  return {
      "Preamble\r\n@Home\r\nText <Second>\r\n@Second\r\nMore\r\nand more\r\n",
      "\xEF\xBB\xBF@Home\nText\n@Next\n",
      "@Home\r\ntext\r\n@" + std::string(60, 'N') + "\r\nx\r\n@Last line alone",
      "@Home\r\nA\r\n\x1A",
      "@Home\r\nA\r\n@Two\r\n\x1A@Three\r\nB",
      longPage + "@After\r\nlast",
      "no page line\r\nat all\r\n",
      "@Only\r\n",
  };
}

TEST(ArrivingPageIndexTest, RecordsInAnyPiecesAreThoseOfTheWholeDocument) {
  const std::size_t pieces[] = {1, 2, 3, 5, 7, 13, 64, 1000, 100000};
  for (const std::string& text : Documents()) {
    MemoryFile whole;
    platform::EmulatedMachine machine;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ASSERT_TRUE(whole.Load(machine, bytes, 1));
    const std::vector<std::uint8_t> expected = CollectPageRecords(whole);
    for (const std::size_t piece : pieces) {
      SCOPED_TRACE(::testing::Message() << "piece " << piece << " of " << text.substr(0, 30));
      MemoryFile document;
      MemoryFile index;
      ASSERT_TRUE(document.BeginGrowing(1));
      ASSERT_TRUE(index.BeginGrowing(kPageRecordSize));
      ArrivingPageIndex arriving;
      std::vector<std::uint8_t> before;
      for (std::size_t at = 0; at < text.size(); at += piece) {
        Arrive(document, std::string_view(text).substr(at, piece));
        ASSERT_TRUE(arriving.TakeNewLines(document, index));
        // What came so far: the final records, but for the line count of the last.
        const std::vector<std::uint8_t> now = IndexBytes(index);
        ASSERT_LE(now.size(), expected.size());
        ASSERT_GE(now.size(), before.size()) << "a record went away";
        for (std::size_t b = 0; b < now.size(); ++b) {
          const bool lastLineCount = b == now.size() - kPageRecordSize + 41;
          if (!lastLineCount) {
            ASSERT_EQ(now[b], expected[b]) << "byte " << b;
          }
        }
        before = now;
      }
      document.Reveal(document.Held());
      ASSERT_TRUE(arriving.TakeNewLines(document, index));
      EXPECT_EQ(IndexBytes(index), expected);
      EXPECT_EQ(arriving.Pages(), expected.size() / kPageRecordSize);
    }
  }
}

TEST(ArrivingPageIndexTest, AFullIndexSaysSo) {
  MemoryFile document;
  MemoryFile index;
  ASSERT_TRUE(document.BeginGrowing(1));
  ASSERT_TRUE(index.BeginGrowing(kPageRecordSize, 2 * kPageRecordSize));
  ArrivingPageIndex arriving;
  Arrive(document, "@One\nx\n@Two\nx\n");
  EXPECT_TRUE(arriving.TakeNewLines(document, index));
  Arrive(document, "@Three\nx\n");
  EXPECT_FALSE(arriving.TakeNewLines(document, index));
  EXPECT_EQ(index.RecordCount(), 2);
}

// The lookup follows a growing index: every name that came is found, the first of
// a repeated name stays the one found, also after the table grew (200 records take
// it through several sizes).
TEST(ArrivingPageIndexTest, TheLookupFindsEveryPageThatCame) {
  MemoryFile index;
  ASSERT_TRUE(index.BeginGrowing(kPageRecordSize));
  PageLookup lookup;
  for (std::uint32_t n = 0; n < 200; ++n) {
    PageRecord record;
    record.name.Assign(n == 150 ? "p3" : "p" + std::to_string(n));
    ASSERT_TRUE(index.Append(PackPageRecord(record)));
    index.Reveal(index.Held());
    lookup.AddNewRecords(index);
    EXPECT_EQ(lookup.Find(record.name.View()), n == 150 ? 3u : n) << n;
    EXPECT_EQ(lookup.Find("p" + std::to_string(n + 1)), std::nullopt) << n;
  }
  for (std::uint32_t n = 0; n < 200; ++n) {
    if (n == 150) continue;
    EXPECT_EQ(lookup.Find("p" + std::to_string(n)), n);
  }
}

}  // namespace
}  // namespace tessary::document
