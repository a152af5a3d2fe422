// What a large document's start leaves to work behind the first screen: the guess
// of the encoding from the first screen's bytes, the scan of the whole document that
// decides it, the check of a kept index's records in the page lookup's build, and
// the index load that leaves those records to it. The scans hold no more of a
// mapped file than they look at.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/document_encoding.h"
#include "document/encoding_scan.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_lookup.h"
#include "document/page_record.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

using platform::EmulatedMachine;
using text::TextEncoding;

// The process's peak of memory held (VmHWM) from now on: the peak is set back to what
// is held now. nullopt where the system cannot.
class PeakSinceNow {
 public:
  PeakSinceNow() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    reset_ = static_cast<bool>(clear);
    held_ = Field("VmRSS:");
  }
  // How far the peak rose above what was held when this began, in KiB.
  std::optional<std::size_t> RiseKiB() const {
    const std::optional<std::size_t> peak = Field("VmHWM:");
    if (!reset_ || !peak || !held_) return std::nullopt;
    return *peak > *held_ ? *peak - *held_ : 0;
  }

 private:
  static std::optional<std::size_t> Field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(name, 0) == 0) return std::stoul(line.substr(name.size()));
    }
    return std::nullopt;
  }
  bool reset_ = false;
  std::optional<std::size_t> held_;
};

// Plain lines of at least `bytes` bytes.
std::string PlainLines(std::size_t bytes) {
  const std::string line = "plain words of a line that reads alike in either encoding\r\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

// --- The guess from the first screen's bytes ----------------------------------------

struct GuessCase {
  const char* name;
  std::string text;
  std::int32_t offset;  // where the first screen's text begins
  TextEncoding encoding;
  bool final;
};
void PrintTo(const GuessCase& c, std::ostream* out) {
  *out << c.name;
}

class EncodingGuessTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(EncodingGuessTest, JudgesByTheStartAndTheFirstScreen) {
  const GuessCase& c = GetParam();
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", c.text);
  MemoryFile document;
  ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  const EncodingGuess guess = GuessEncodingAround(document, c.offset);
  EXPECT_EQ(guess.encoding, c.encoding);
  EXPECT_EQ(guess.final, c.final);
  // A final guess is what the whole document reads as.
  if (guess.final) {
    EXPECT_EQ(guess.encoding, DocumentEncodingOf(document));
  }
}

const std::string kFar = PlainLines(std::size_t{1} << 20);
const std::int32_t kFarOffset = static_cast<std::int32_t>(kFar.size());

INSTANTIATE_TEST_SUITE_P(
    Documents, EncodingGuessTest,
    ::testing::Values(
        GuessCase{"Mark", "\xEF\xBB\xBF" + kFar + "\xFF", 0, TextEncoding::Utf8, true},
        GuessCase{"PlainSoFar", kFar + kFar + "caf\xC3\xA9", 0, TextEncoding::Cp437, false},
        GuessCase{"Utf8AtTheStart", "caf\xC3\xA9" + kFar + "\xFF", 0, TextEncoding::Utf8, false},
        GuessCase{"IllFormedAtTheStart", "caf\xC3(" + kFar, 0, TextEncoding::Cp437, true},
        // The screen 1 MiB on: its bytes count, the start's too.
        GuessCase{"Utf8OnTheScreen", kFar + "caf\xC3\xA9" + kFar, kFarOffset, TextEncoding::Utf8,
                  false},
        GuessCase{"IllFormedOnTheScreen", kFar + "box \xC9\xCD\xBB" + kFar, kFarOffset,
                  TextEncoding::Cp437, true},
        GuessCase{"IllFormedJustBeforeTheScreen", kFar + "\xFF" + std::string(100, 'x'),
                  kFarOffset + 100, TextEncoding::Cp437, true},
        // Continuation bytes that begin the stretch belong to a sequence before it:
        // passed over, not taken for ill-formed.
        GuessCase{"StretchBeginsInsideASequence",
                  kFar.substr(0, kFar.size() - 4096 - 1) + "\xE2\x82\xAC" + kFar, kFarOffset,
                  TextEncoding::Cp437, false},
        // The screen's stretch ends inside a sequence: not ill-formed for that.
        GuessCase{"StretchEndsInsideASequence",
                  kFar + std::string((64u << 10) - 1, 'x') + "\xE2\x82\xAC" + kFar, kFarOffset,
                  TextEncoding::Cp437, false},
        // Far past the screen nothing is looked at.
        GuessCase{"IllFormedFarPastTheScreen", "caf\xC3\xA9" + kFar + "\xFF", 0, TextEncoding::Utf8,
                  false},
        // A document no longer than the first stretch is read whole.
        GuessCase{"ShortPlain", "plain\r\n", 0, TextEncoding::Cp437, true},
        GuessCase{"ShortUtf8", "caf\xC3\xA9\r\n", 0, TextEncoding::Utf8, true}),
    [](const auto& each) { return std::string(each.param.name); });

// --- The scan of the whole document -------------------------------------------------

struct ScanCase {
  const char* name;
  std::string text;
};
void PrintTo(const ScanCase& c, std::ostream* out) {
  *out << c.name;
}

class EncodingScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(EncodingScanTest, DecidesAsTheWholeDocumentReadsAndTellsItsEnd) {
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", GetParam().text);
  MemoryFile document;
  ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  int started = 0;
  int ended = 0;
  EncodingScan scan;
  scan.Start(document, {[&] { ++started; }, [&] { ++ended; }});
  EXPECT_TRUE(scan.Pending());
  std::optional<TextEncoding> result;
  while (!(result = scan.TakeResult())) std::this_thread::yield();
  EXPECT_EQ(*result, DocumentEncodingOf(document));
  EXPECT_FALSE(scan.Pending());
  EXPECT_EQ(scan.TakeResult(), std::nullopt) << "the result is taken once";
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);
}

const std::string kLarge = PlainLines(std::size_t{24} << 20);

INSTANTIATE_TEST_SUITE_P(
    Documents, EncodingScanTest,
    ::testing::Values(ScanCase{"Plain", kLarge}, ScanCase{"Utf8AtTheEnd", kLarge + "caf\xC3\xA9"},
                      ScanCase{"IllFormedAtTheEnd", "caf\xC3\xA9" + kLarge + "\xFF"},
                      // A sequence across two of the scan's windows.
                      ScanCase{
                          "SequenceAcrossWindows",
                          kLarge.substr(0, (std::size_t{4} << 20) - 1) + "\xE2\x82\xAC" + kLarge},
                      ScanCase{"EndsInsideASequence", kLarge + "caf\xC3\xA9\xE2\x82"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(EncodingScanMemoryTest, HoldsNoMoreOfAMappedDocumentThanAFewWindows) {
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", PlainLines(std::size_t{64} << 20) + "caf\xC3\xA9");
  MemoryFile document;
  ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  const PeakSinceNow peak;
  EncodingScan scan;
  scan.Start(document);
  std::optional<TextEncoding> result;
  while (!(result = scan.TakeResult())) std::this_thread::yield();
  EXPECT_EQ(*result, TextEncoding::Utf8);
  const std::optional<std::size_t> rise = peak.RiseKiB();
  if (!rise) GTEST_SKIP() << "no peak to set back here";
  // The whole document is 64 MiB; a window 4.
  EXPECT_LE(*rise, std::size_t{16} << 10);
}

TEST(EncodingScanStopTest, AStoppedScanGivesNothingAndStillTellsItsEnd) {
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", kLarge);
  MemoryFile document;
  ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  int ended = 0;
  EncodingScan scan;
  scan.Start(document, {{}, [&] { ++ended; }});
  scan.Stop();
  EXPECT_EQ(scan.TakeResult(), std::nullopt);
  EXPECT_FALSE(scan.Pending());
  EXPECT_EQ(ended, 1);
  // Started again, it runs to its end.
  scan.Start(document);
  std::optional<TextEncoding> result;
  while (!(result = scan.TakeResult())) std::this_thread::yield();
  EXPECT_EQ(*result, TextEncoding::Cp437);
}

// --- A kept index's records, checked by the page lookup ---------------------------

// `count` records "p0", "p1", ..., record n at text offset n.
std::vector<std::uint8_t> IndexBytes(std::uint32_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t n = 0; n < count; ++n) {
    PageRecord record;
    record.name.Assign("p" + std::to_string(n));
    record.textOffset = static_cast<std::int32_t>(n);
    const PackedPageRecord packed = PackPageRecord(record);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
  }
  return bytes;
}

void SetOffset(std::vector<std::uint8_t>& bytes, std::uint32_t record, std::int32_t offset) {
  for (int i = 0; i < 4; ++i) {
    bytes[record * kPageRecordSize + 42 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(offset) >> (8 * i));
  }
}

struct RecordCheckCase {
  const char* name;
  std::uint32_t records;  // above 8192 the build has a thread of its own
  std::optional<std::uint32_t> damaged;
  std::int32_t offset;  // the damaged record's offset
  bool fit;
};
void PrintTo(const RecordCheckCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordCheckTest : public ::testing::TestWithParam<RecordCheckCase> {};

// The document is taken as 100000 bytes: every offset up to that fits.
constexpr std::int32_t kDocumentSize = 100000;

TEST_P(RecordCheckTest, TheBuildFindsARecordOutsideTheDocumentAndStillFindsEveryName) {
  const RecordCheckCase& c = GetParam();
  EmulatedMachine machine;
  std::vector<std::uint8_t> bytes = IndexBytes(c.records);
  if (c.damaged) SetOffset(bytes, *c.damaged, c.offset);
  machine.WriteFile("doc.ndx", std::string(bytes.begin(), bytes.end()));
  MemoryFile index;  // mapped: the build lets its pages go
  ASSERT_TRUE(index.Open(machine, "doc.ndx", kPageRecordSize));
  int started = 0;
  std::atomic<int> ended{0};
  PageLookup lookup;
  lookup.BuildInBackground(index, kDocumentSize, {[&] { ++started; }, [&] { ++ended; }});
  const bool threaded = c.records >= 8192;
  if (threaded) {
    while (!lookup.BuildEnded()) std::this_thread::yield();
  }
  EXPECT_TRUE(lookup.BuildEnded());
  EXPECT_EQ(lookup.RecordsFit(), c.fit);
  EXPECT_EQ(started, threaded ? 1 : 0);
  EXPECT_EQ(ended.load(), threaded ? 1 : 0);
  for (std::uint32_t n = 0; n < c.records; n += 97) {
    EXPECT_EQ(lookup.Find("p" + std::to_string(n)), n);
  }
  EXPECT_EQ(lookup.Find("p" + std::to_string(c.records - 1)), c.records - 1);
  // Built without a size, nothing is checked.
  lookup.BuildInBackground(index);
  EXPECT_TRUE(lookup.RecordsFit());
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, RecordCheckTest,
    ::testing::Values(RecordCheckCase{"SmallSound", 50, std::nullopt, 0, true},
                      RecordCheckCase{"SmallPastTheEnd", 50, 49, kDocumentSize + 1, false},
                      RecordCheckCase{"SmallAtTheEnd", 50, 49, kDocumentSize, true},
                      RecordCheckCase{"ManySound", 30000, std::nullopt, 0, true},
                      RecordCheckCase{"ManyFirstPastTheEnd", 30000, 0, kDocumentSize + 1, false},
                      RecordCheckCase{"ManyInALaterChunk", 30000, 20001, 0x7FFFFFFF, false},
                      RecordCheckCase{"ManyBeforeTheDocument", 30000, 29999, -1, false}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(RecordCheckMemoryTest, TheBuildHoldsNoMoreOfAMappedIndexThanAFewBlocks) {
  EmulatedMachine machine;
  const std::vector<std::uint8_t> bytes = IndexBytes(600000);  // 27.6 MB
  machine.WriteFile("doc.ndx", std::string(bytes.begin(), bytes.end()));
  MemoryFile index;
  ASSERT_TRUE(index.Open(machine, "doc.ndx", kPageRecordSize));
  const PeakSinceNow peak;
  PageLookup lookup;
  lookup.BuildInBackground(index, 600000);
  EXPECT_TRUE(lookup.RecordsFit());
  const std::optional<std::size_t> rise = peak.RiseKiB();
  if (!rise) GTEST_SKIP() << "no peak to set back here";
  // The table and a few blocks of the index, which is 27 MiB.
  const std::size_t table = lookup.TableBytes() >> 10;
  EXPECT_LE(*rise, table + (std::size_t{8} << 10)) << "the table takes " << table << " KiB";
  EXPECT_EQ(lookup.Find("p599999"), 599999u);
  EXPECT_EQ(lookup.Find("p0"), 0u);
}

// --- The load that leaves the records to the lookup --------------------------------

struct KeptIndexCase {
  const char* name;
  std::string indexBytes;
  RecordCheck check;
  bool rebuilt;
};
void PrintTo(const KeptIndexCase& c, std::ostream* out) {
  *out << c.name;
}

class KeptIndexLoadTest : public ::testing::TestWithParam<KeptIndexCase> {};

const std::string kDocument = "@A\r\none\r\n@B\r\ntwo\r\n";

std::string RecordsOf(std::initializer_list<std::pair<const char*, std::int32_t>> pages) {
  std::string bytes;
  for (const auto& [name, offset] : pages) {
    PageRecord record;
    record.name.Assign(name);
    record.lineCount = 1;
    record.textOffset = offset;
    const PackedPageRecord packed = PackPageRecord(record);
    bytes.append(packed.begin(), packed.end());
  }
  return bytes;
}

TEST_P(KeptIndexLoadTest, LeavesOnlyTheOffsetsToTheCheckWhereUsed) {
  const KeptIndexCase& c = GetParam();
  EmulatedMachine machine;
  machine.WriteFile("doc.tsy", kDocument);
  machine.WriteFile("doc.ndx", c.indexBytes);  // later than the document: kept
  MemoryFile document;
  ASSERT_TRUE(document.Open(machine, "doc.tsy", 1));
  MemoryFile index;
  int builds = 0;
  const IndexOutcome outcome = LoadOrBuildIndex(
      machine, machine.PathOf("doc.ndx"), document, index,
      [&](std::vector<std::uint8_t>& records, std::int64_t) {
        ++builds;
        records = CollectPageRecords(document);
        return false;
      },
      {}, kLargestFileSize, c.check);
  ASSERT_TRUE(outcome.load);
  EXPECT_EQ(outcome.rebuilt, c.rebuilt);
  EXPECT_EQ(builds, c.rebuilt ? 1 : 0);
  const std::vector<std::uint8_t> own = CollectPageRecords(document);
  EXPECT_EQ(index.RecordCount(),
            static_cast<std::int32_t>(c.rebuilt ? own.size() / kPageRecordSize
                                                : c.indexBytes.size() / kPageRecordSize));
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, KeptIndexLoadTest,
    ::testing::Values(
        KeptIndexCase{"SoundWhole", RecordsOf({{"A", 4}, {"B", 15}}), RecordCheck::Whole, false},
        KeptIndexCase{"SoundWhereUsed", RecordsOf({{"A", 4}, {"B", 15}}), RecordCheck::WhereUsed,
                      false},
        KeptIndexCase{"PastTheEndWhole", RecordsOf({{"A", 4}, {"B", 9999}}), RecordCheck::Whole,
                      true},
        KeptIndexCase{"PastTheEndWhereUsed", RecordsOf({{"A", 4}, {"B", 9999}}),
                      RecordCheck::WhereUsed, false},
        // A partial record needs no look at the records: refused either way.
        KeptIndexCase{"PartialWhole", RecordsOf({{"A", 4}}) + "xy", RecordCheck::Whole, true},
        KeptIndexCase{"PartialWhereUsed", RecordsOf({{"A", 4}}) + "xy", RecordCheck::WhereUsed,
                      true},
        // So is one of more records than the document could have pages.
        KeptIndexCase{"TooManyWhereUsed", std::string(20 * kPageRecordSize, '\0'),
                      RecordCheck::WhereUsed, true}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace tessary::document
