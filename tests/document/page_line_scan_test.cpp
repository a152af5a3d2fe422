#include "document/page_line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/document_format.h"
#include "document/index_reference.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::document {

std::string NameOf(LineScanWay way) {
  switch (way) {
    case LineScanWay::Portable:
      return "Portable";
    case LineScanWay::Sse2:
      return "Sse2";
    case LineScanWay::Wide:
      return "Wide";
  }
  return "Unknown";
}
// Found by argument lookup, so it lives beside the type.
void PrintTo(LineScanWay way, std::ostream* out) {
  *out << NameOf(way);
}

namespace {

using platform::EmulatedMachine;

// Every test runs with each way of counting that this build and processor have;
// the portable one is there on every machine.
class PageLineScanTest : public ::testing::TestWithParam<LineScanWay> {
 protected:
  void SetUp() override {
    if (!PageLineScan::UseScan(GetParam())) GTEST_SKIP() << "this processor lacks that scan";
  }
  void TearDown() override { PageLineScan::UseFastestScan(); }

  void Load(const std::string& bytes) {
    machine.WriteFile("doc.tsy", bytes);
    ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  }
  // Both ways over the loaded document, and where each leaves its position.
  void ExpectSameAsReadLine(const std::string& what) {
    std::int32_t expectedEnd = 0;
    const std::vector<std::uint8_t> expected = IndexByReadLine(document, expectedEnd);
    std::vector<std::uint8_t> records;
    const std::int32_t end = ForEachPageRecord(document, [&](const PackedPageRecord& packed) {
      records.insert(records.end(), packed.begin(), packed.end());
    });
    EXPECT_EQ(records, expected) << what;
    EXPECT_EQ(end, expectedEnd) << what;
  }

  EmulatedMachine machine;
  MemoryFile document;
};

// Lines at the places where the scan changes its way of reading: the 64-byte
// blocks, the chunk end at 60000, and the bytes that make ReadLine skip one.
TEST_P(PageLineScanTest, LinesAtBlockAndChunkEdgesGiveTheRecordsOfReadLine) {
  struct Edge {
    const char* name;
    std::string tail;  // placed so that it begins at `at`
  };
  const std::vector<Edge> edges = {
      {"page line", "@Page\r\nx\r\n"},
      {"page line of @ alone", "@\r\nx\r\n"},
      {"@ then bare line feed", "@\nx\r\n"},
      {"two line feeds", "\n\n@Skipped\r\n@Kept\r\n"},
      {"end-of-file mark", "\x1A@Next\r\n"},
      {"mark after line feed", "x\n\x1A@After\r\n"},
      {"carriage return then line feed", "\r\n@P\r\n"},
      {"line feed lines", "a\n\n@L\nb\n"},
      {"mark after text", "ab\x1A@M\n"},
      {"mark after carriage return", "ab\r\x1A\x1A@R\n"},
      {"carriage return inside a line", "a\rb\n\r@C\n"},
  };
  for (const std::size_t at :
       {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{127}, std::size_t{59935},
        std::size_t{59998}, std::size_t{59999}, std::size_t{60000}, std::size_t{60001}}) {
    for (const Edge& edge : edges) {
      // A page, filler lines of 9 bytes, then the edge case at its byte.
      std::string text = "@Home\r\n";
      while (text.size() + 9 <= at) text += "filler\r\n" + std::string(1, 'f');
      text += std::string(at - text.size(), 'y');
      text += edge.tail;
      text += "last line\r\n@End\r\nend\r\n\x1A";
      Load(text);
      ExpectSameAsReadLine(std::string(edge.name) + " at " + std::to_string(at));
    }
  }
}

// Random bytes with many line ends, marks and "@", over several chunks, in CR LF,
// LF and mixed documents: whatever they hold, the scan gives what ReadLine gives.
TEST_P(PageLineScanTest, RandomDocumentsGiveTheRecordsOfReadLine) {
  const std::string alphabet = "ab <>|@@\r\r\n\n\n\x1A";
  enum class Ends { CrLf, Lf, Mixed };
  for (unsigned seed = 1; seed <= 36; ++seed) {
    const auto ends = static_cast<Ends>(seed % 3);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> lineLength(0, seed % 4 == 0 ? 300 : 90);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> anyByte(0, alphabet.size() - 1);
    std::string text;
    const std::size_t size = 150'000 + seed * 997;
    while (text.size() < size) {
      const int roll = percent(random);
      if (roll < 10) text += '@';
      const int length = lineLength(random);
      for (int i = 0; i < length; ++i) {
        // Mostly plain text; now and then any byte, line ends and marks included.
        text += percent(random) < 3 ? alphabet[anyByte(random)] : static_cast<char>('a' + i % 26);
      }
      switch (ends) {
        case Ends::CrLf:
          text += roll < 97 ? "\r\n" : "\x1A";
          break;
        case Ends::Lf:
          text += roll < 85 ? "\n" : roll < 97 ? "\n\n" : "\x1A";
          break;
        case Ends::Mixed:
          text += roll < 50 ? "\r\n" : roll < 80 ? "\n" : roll < 90 ? "\n\n" : "\x1A";
          break;
      }
    }
    if (seed % 2 == 0) text += ends == Ends::Lf ? "\n\x1A" : "\r\n\x1A";
    Load(text);
    ExpectSameAsReadLine("seed " + std::to_string(seed));
  }
}

TEST_P(PageLineScanTest, ChunksInBlocksOfTheirOwnAreScannedTheSame) {
  // Each chunk in a block of its own, wherever the allocator puts it.
  document.SetBlockAllocator([](std::size_t bytes) { return new std::uint8_t[bytes]; });
  std::string text;
  for (int page = 0; text.size() < 200'000; ++page) {
    text += "@Page " + std::to_string(page) + "\r\n";
    for (int line = 0; line < 30; ++line) text += "a line of text with a <link>\r\n";
  }
  Load(text + "\x1A");
  ASSERT_GE(document.ChunkCount(), 4u);
  ExpectSameAsReadLine("blocks of their own");
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The viewer asks the processor itself (the compiler's check costs every start a
// dozen questions); a wrong answer would pass the tests above by skipping them.
TEST(PageLineScan, TheWideScanIsThereExactlyWhereTheProcessorTakesIt) {
  const bool takes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  EXPECT_EQ(PageLineScan::UseScan(LineScanWay::Wide), takes);
  PageLineScan::UseFastestScan();
}
#endif

INSTANTIATE_TEST_SUITE_P(Scans, PageLineScanTest,
                         ::testing::Values(LineScanWay::Portable, LineScanWay::Sse2,
                                           LineScanWay::Wide),
                         [](const ::testing::TestParamInfo<LineScanWay>& scan) {
                           return NameOf(scan.param);
                         });

}  // namespace
}  // namespace tessary::document
