#include "document/page_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "document/page_record.h"
#include "fixtures/worked_example.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/startup/index_screen.h"

namespace tessary::document {
namespace {

using platform::EmulatedMachine;
using platform::ProgramExit;
using screen::TextConsole;
using viewer::BuildIndex;
using viewer::EnsureIndex;
using viewer::kIndexNotSavedNotice;

using fixtures::WorkedExample;

// One record's 46 bytes, written out field by field.
std::string RecordBytes(std::string_view name, std::uint8_t lineCount, std::uint32_t textOffset) {
  // The layout is a length byte at 0, the name from 1 to 40, the line count at 41 and the text
  // offset at 42 to 45, low byte first. Starting from zeros pads a short name, and the replacement
  // keeps the size at 46. A name may have at most 40 bytes here, or it would run into the line
  // count. Offset 145 becomes 91 00 00 00.
  std::string bytes(46, '\0');
  bytes[0] = static_cast<char>(name.size());
  bytes.replace(1, name.size(), name);
  bytes[41] = static_cast<char>(lineCount);
  for (int i = 0; i < 4; ++i) bytes[42 + i] = static_cast<char>(textOffset >> (8 * i));
  return bytes;
}

// The unpacked form that tests compare, field by field. The line count is an int so that it prints
// as a number, where a byte would stream as a character.
struct Record {
  std::string name;
  int lineCount;
  std::int32_t textOffset;
  bool operator==(const Record&) const = default;
};
// GoogleTest finds this by argument lookup, so a failed comparison shows the record's fields
// instead of its raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << "{\"" << r.name << "\", " << r.lineCount << ", " << r.textOffset << "}";
}

std::vector<Record> Decode(std::string_view bytes) {
  std::vector<Record> records;
  // Only whole records are taken: 92 bytes give two, and 100 bytes also give two, with the last 8
  // ignored. Tests that care about the exact length compare the bytes or their size themselves.
  for (std::size_t at = 0; at + kPageRecordSize <= bytes.size(); at += kPageRecordSize) {
    std::array<std::uint8_t, kPageRecordSize> packed{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kPageRecordSize, packed.begin());
    const PageRecord record = UnpackPageRecord(packed);
    records.push_back({record.name.Str(), record.lineCount, record.textOffset});
  }
  return records;
}

// Views the vector's bytes without copying them. The view lasts only for this call, and the
// Records returned own their names.
std::vector<Record> Decode(const std::vector<std::uint8_t>& bytes) {
  return Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads through the MemoryFile's own record access, so this checks what was loaded for use, while
// Decode(IndexBytes()) checks what is on disk.
std::vector<Record> Decode(const MemoryFile& index) {
  std::vector<Record> records;
  for (std::int32_t n = 0; n < index.RecordCount(); ++n) {
    PackedPageRecord packed{};
    index.ReadRecord(static_cast<std::uint32_t>(n), packed);
    const PageRecord record = UnpackPageRecord(packed);
    records.push_back({record.name.Str(), record.lineCount, record.textOffset});
  }
  return records;
}

// What the 253-byte worked example must give with its end-of-file mark. Each offset is that of the
// first byte after the page line. Without the mark, "Keys" would count 0 lines instead of 1.
const std::vector<Record> kWorkedExampleRecords = {
    {"Main menu", 3, 41}, {"Getting started", 2, 145}, {"Keys", 1, 220}};

void SetModified(const std::string& path, std::time_t seconds) {
  // The first entry is the access time and the second the modification time; both get the same
  // whole second.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// An even second, so that one second later is still the same packed stamp.
constexpr std::time_t kLongAgo = 1'600'000'000;

// Gives each test its own machine, so files, screen and typed keys do not carry over from one test
// to the next.
class PageIndexTest : public ::testing::Test {
 protected:
  // Record size 1 makes the document plain bytes. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void LoadDocument(std::string_view bytes) {
    machine.WriteFile("guide.tsy", bytes);
    ASSERT_TRUE(document.Open(console.Machine(), "guide.tsy", 1));
  }
  // EnsureIndex as the driver calls it, with a key ready for the key wait.
  IndexOutcome Ensure() {
    // The key is queued before the call because a build ends by waiting for one, and the emulated
    // machine throws ProgramExit when its input runs out. When the old index is kept nobody takes
    // the key, so one pending event shows that there was no build.
    machine.Type(' ');
    return EnsureIndex(console, machine.PathOf("guide.ndx"), "GUIDE", document, index);
  }
  // No new index file was left beside the document.
  bool NoTemporaryLeft() const {
    // New index files get a suffix that begins with a dash, so this prefix finds them but not
    // guide.ndx itself.
    for (const auto& entry : std::filesystem::directory_iterator(machine.Directory())) {
      if (entry.path().filename().string().starts_with("guide.ndx-")) return false;
    }
    return true;
  }
  std::string IndexBytes() const { return machine.ReadFile("guide.ndx"); }
  // Every name a new index could take is a directory, as a read-only directory
  // refuses new files (and this holds for the superuser too).
  void BlockNewFiles() {
    // The suffix source below gives "-new" on each try, so each attempt to create a file meets
    // this directory and fails.
    ASSERT_EQ(::mkdir(machine.PathOf("guide.ndx-new").c_str(), 0755), 0);
    machine.Files().SetSuffixSource([] { return std::string("-new"); });
  }
  bool Exists(std::string_view name) const {
    // This follows links, so a link whose target is gone counts as not existing.
    struct stat info {};
    return ::stat(machine.PathOf(name).c_str(), &info) == 0;
  }

  // The machine must stay declared before the console, which is constructed from it; members are
  // built in the order of their declaration.
  EmulatedMachine machine;
  TextConsole console{machine};
  MemoryFile document;
  MemoryFile index;
};

TEST_F(PageIndexTest, TheWorkedExampleGivesItsThreeRecordsByteForByte) {
  const std::string text = WorkedExample(true);
  // The offsets in the expected records hold only for a text of exactly this length.
  ASSERT_EQ(text.size(), 253u);
  LoadDocument(text);
  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.load);
  EXPECT_TRUE(outcome.rebuilt);
  EXPECT_FALSE(outcome.inMemory);  // written, and loaded from the file
  const std::string expected = RecordBytes("Main menu", 3, 41) +
                               RecordBytes("Getting started", 2, 145) + RecordBytes("Keys", 1, 220);
  ASSERT_EQ(expected.size(), 138u);
  EXPECT_EQ(IndexBytes(), expected);
  // Record 0: length byte 09, the name, lineCount 03 at 41, 29 00 00 00 at 42.
  EXPECT_EQ(IndexBytes().substr(0, 10), "\x09Main menu");
  // The length is given because the literal holds zero bytes; without it the string would end
  // after the second byte and the comparison would fail.
  EXPECT_EQ(IndexBytes().substr(41, 5), std::string("\x03\x29\x00\x00\x00", 5));
  EXPECT_TRUE(NoTemporaryLeft());
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
}

struct IndexCase {
  const char* name;
  std::string document;
  std::vector<Record> records;
};
void PrintTo(const IndexCase& c, std::ostream* out) {
  *out << c.name;
}

class CollectPageRecordsTest : public PageIndexTest,
                               public ::testing::WithParamInterface<IndexCase> {};

TEST_P(CollectPageRecordsTest, GivesOneRecordPerPage) {
  LoadDocument(GetParam().document);
  EXPECT_EQ(Decode(CollectPageRecords(document)), GetParam().records);
  // The count that decides whether an index may be built at all agrees.
  EXPECT_EQ(CountPages(document), GetParam().records.size());
}

// Each line takes the length of its text plus 2 bytes, so 300 times "line" is 1800 bytes.
std::string Lines(int count, std::string_view line) {
  std::string text;
  for (int i = 0; i < count; ++i) (text += line) += "\r\n";
  return text;
}

// Used to show the cut to 40 bytes. The offset still counts the full line: 1 for the "@", 45 for
// the name and 2 for the line end make 48.
const std::string kName45 = "A page name of forty-five characters, exactly";

// Offsets count from the document's first byte, a byte-order mark included. In ByteOrderMark, 3
// bytes of mark, the "@", 8 bytes of name and the line feed make 13. The last line is not counted,
// so its "x" leaves the count at 0. With an end-of-file mark the empty line at the mark is the
// last one, and the text before it counts in full, as in SameNameTwice, where "2" gives 1.
INSTANTIATE_TEST_SUITE_P(
    Documents, CollectPageRecordsTest,
    ::testing::Values(
        // Without the mark the last text line goes uncounted.
        IndexCase{"NoEndOfFileMark",
                  WorkedExample(false),
                  {{"Main menu", 3, 41}, {"Getting started", 2, 145}, {"Keys", 0, 220}}},
        IndexCase{"PageLinesInARow", "@A\r\n@B\r\ntext\r\n\x1A", {{"A", 0, 4}, {"B", 1, 8}}},
        // The count is kept to 8 bits: 300 modulo 256.
        IndexCase{"ThreeHundredLines",
                  "@Long\r\n" + Lines(300, "line") + "@Next\r\nx\r\n\x1A",
                  {{"Long", 44, 7}, {"Next", 1, 7 + 300 * 6 + 7}}},
        IndexCase{"Name45", "@" + kName45 + "\r\nx\r\n\x1A", {{kName45.substr(0, 40), 1, 48}}},
        IndexCase{"AtAlone", "@\r\none\r\ntwo\r\n@B\r\n\x1A", {{"", 2, 3}, {"B", 0, 17}}},
        IndexCase{"DoubleAt", "@@Tool\r\nx\r\n\x1A", {{"@Tool", 1, 8}}},
        IndexCase{"SameNameTwice", "@A\r\n1\r\n@A\r\n2\r\n\x1A", {{"A", 1, 4}, {"A", 1, 11}}},
        // A page line that is the last line starts no page ...
        IndexCase{"PageLineLast", "pre\r\n@Only\r\n", {}},
        IndexCase{"SecondPageLineLast", "@A\r\nx\r\n@B\r\n", {{"A", 1, 4}}},
        // ... but the empty line of an end-of-file mark after it is a line.
        IndexCase{"PageLineThenMark", "@Only\r\n\x1A", {{"Only", 0, 7}}},
        IndexCase{"NoPageLine", "just text\r\nmore\r\n\x1A", {}}, IndexCase{"Empty", "", {}},
        // A last line without terminator still ends the document.
        IndexCase{"NoTerminator", "@A\r\nx\r\n@B\r\nlast", {{"A", 1, 4}, {"B", 0, 11}}},
        // A byte-order mark is no text: the page line after it starts the first page.
        IndexCase{"ByteOrderMark",
                  "\xEF\xBB\xBF@R\xC3\xA9sum\xC3\xA9\nx\n",
                  {{"R\xC3\xA9sum\xC3\xA9", 0, 13}}},
        // Only at the very start, and only whole.
        IndexCase{"MarkLater", "pre\n\xEF\xBB\xBF@A\n@B\nx\n", {{"B", 0, 13}}},
        IndexCase{"PartOfAMark", "\xEF\xBB@A\n@B\nx\n", {{"B", 0, 8}}},
        // UTF-8 names are kept as bytes, cut to 40 of them inside a character.
        IndexCase{"Utf8NameOf41Bytes",
                  "@" + std::string(39, 'a') + "\xC3\xA9\nx\n\x1A",
                  {{std::string(39, 'a') + "\xC3", 1, 43}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PageIndexTest, BuildIndexShowsItsProgressAndWaitsForAKey) {
  std::string text;
  // Twelve pages take the count on the screen from one digit to two.
  for (int page = 1; page <= 12; ++page) text += "@Page " + std::to_string(page) + "\r\nx\r\n";
  LoadDocument(text + "\x1A");
  // Set before the build, so that the attribute checks below can tell whether the drawn text
  // follows the console's current attribute.
  console.CurrentAttribute = 0x1E;
  std::vector<std::uint8_t> records;
  machine.Type('q');
  ASSERT_TRUE(BuildIndex(console, machine.PathOf("guide.ndx"), "GUIDE", document, records));

  // The messages start at column 20, and the columns before it must stay blank.
  EXPECT_EQ(machine.RowBytes(7, 1, 19), std::string(19, ' '));
  EXPECT_EQ(machine.RowBytes(7, 20, 34), "Building index for file GUIDE.TSY ");
  // The count only grew, so "12" covers "1" to "9" and nothing is left after it.
  EXPECT_EQ(machine.RowBytes(9, 20, 9), "Keys: 12 ");
  // Row 10 holds the notice that the index was not saved, so it stays blank after a successful
  // build.
  EXPECT_EQ(machine.RowBytes(10), std::string(80, ' '));
  EXPECT_EQ(machine.RowBytes(11, 20, 25), "Press a key to continue  ");
  // The 33 cells are the 24 of "Building index for file " and the 9 of "GUIDE.TSY".
  EXPECT_EQ(machine.RowAttributes(7, 20, 33), std::vector<std::uint8_t>(33, 0x1E));
  EXPECT_EQ(machine.RowAttributes(9, 20, 8), std::vector<std::uint8_t>(8, 0x1E));
  EXPECT_EQ(machine.RowAttributes(11, 20, 24), std::vector<std::uint8_t>(24, 0x1E));
  // The key was taken.
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_TRUE(machine.Keyboard().Empty());
  EXPECT_EQ(Decode(IndexBytes()).size(), 12u);
}

TEST_F(PageIndexTest, TheKeyWaitReallyWaits) {
  LoadDocument(WorkedExample(true));
  std::vector<std::uint8_t> records;
  // No key is typed here, so the wait shows itself as ProgramExit with inputExhausted set. A plain
  // return reaches FAIL instead.
  try {
    BuildIndex(console, machine.PathOf("guide.ndx"), "GUIDE", document, records);
    FAIL() << "BuildIndex returned without a key";
  } catch (const ProgramExit& exit) {
    EXPECT_TRUE(exit.inputExhausted);
  }
  // Everything before the wait is done: the index is in place.
  EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
}

// Having no pages is not a failure: the index file is still created, with 0 bytes, and the key
// wait still comes.
TEST_F(PageIndexTest, ADocumentWithoutPagesWritesAnEmptyIndexAndShowsNoNumber) {
  LoadDocument("no pages here\r\n\x1A");
  EXPECT_FALSE(Ensure().inMemory);
  EXPECT_TRUE(Exists("guide.ndx"));
  EXPECT_EQ(IndexBytes(), "");
  EXPECT_EQ(machine.RowBytes(9, 20, 8), "Keys:   ");
  EXPECT_EQ(machine.RowBytes(11, 20, 24), "Press a key to continue ");
}

TEST_F(PageIndexTest, MoreThan65535PagesAreAllIndexedAndCounted) {
  // More than 16 bits can count: a 16-bit counter would show 70000 as 4464, and record 65536 would
  // fall on record 0.
  constexpr int kPages = 70000;
  std::string text;
  for (int page = 0; page < kPages; ++page) text += "@P" + std::to_string(page) + "\r\n";
  LoadDocument(text + "\x1A");
  EXPECT_FALSE(Ensure().inMemory);
  const std::string bytes = IndexBytes();
  ASSERT_EQ(bytes.size(), std::size_t{kPages} * kPageRecordSize);
  const std::vector<Record> records = Decode(bytes);
  EXPECT_EQ(records[65536].name, "P65536");
  // The last page line ends where the end-of-file mark begins, so its text offset is the length of
  // the text without the mark. Only the empty last line follows, which leaves the line count at 0.
  EXPECT_EQ(records.back(), (Record{"P69999", 0, static_cast<std::int32_t>(text.size())}));
  EXPECT_EQ(machine.RowBytes(9, 20, 12), "Keys: 70000 ");
}

// Sets both times to the nanosecond. The call itself also moves the file's status change time to
// now, which cannot be set to a chosen value; the stamp test builds on this.
void SetTimes(const std::string& path, timespec accessed, timespec modified) {
  const timespec times[2] = {accessed, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Now, by the clock the file system stamps files with.
timespec FileSystemNow(const std::string& directory) {
  // The time is taken from a file just written, because file stamps may come from a coarser clock
  // that lags behind the one a program reads.
  const std::string probe = directory + "/now";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  struct stat info {};
  ::fstat(fd, &info);
  ::close(fd);
  ::unlink(probe.c_str());
  return info.st_mtim;
}

timespec Plus(timespec at, std::int64_t nanoseconds) {
  // Working in one total of nanoseconds lets a negative step borrow from the seconds: 10.2 s less
  // 0.5 s gives 9 s and 700,000,000 ns. The total must not be negative, since the remainder would
  // then be negative too and is no valid nanosecond field.
  std::int64_t total = at.tv_sec * std::int64_t{1'000'000'000} + at.tv_nsec + nanoseconds;
  return {static_cast<std::time_t>(total / 1'000'000'000),
          static_cast<long>(total % 1'000'000'000)};
}

struct StampCase {
  const char* name;
  // The document's modification time and the index's, from the document's last
  // status change (its copy into place), in nanoseconds.
  std::int64_t documentModified;
  std::int64_t indexModified;
  bool rebuilt;
  // A rebuilt index that cannot be dated after its document is held in memory.
  bool saved = true;
};
void PrintTo(const StampCase& c, std::ostream* out) {
  *out << c.name;
}

class IndexStampTest : public PageIndexTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(IndexStampTest, KeepsOnlyAnIndexWrittenAfterTheLastChange) {
  machine.WriteFile("guide.tsy", WorkedExample(true));
  const std::string oldIndex = RecordBytes("Old", 0, 0);
  machine.WriteFile("guide.ndx", oldIndex);
  // The document's status changes now; its modification time may be set anywhere.
  const timespec changed = FileSystemNow(machine.Directory());
  SetTimes(machine.PathOf("guide.tsy"), changed, Plus(changed, GetParam().documentModified));
  struct stat info {};
  ASSERT_EQ(::stat(machine.PathOf("guide.tsy").c_str(), &info), 0);
  SetTimes(machine.PathOf("guide.ndx"), changed, Plus(info.st_ctim, GetParam().indexModified));
  ASSERT_TRUE(document.Open(machine, "guide.tsy", 1));

  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.load);
  EXPECT_EQ(outcome.rebuilt, GetParam().rebuilt);
  if (GetParam().rebuilt) {
    EXPECT_EQ(outcome.inMemory, !GetParam().saved);
    EXPECT_EQ(Decode(index), kWorkedExampleRecords);
    if (GetParam().saved) {
      EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
    } else {
      EXPECT_EQ(IndexBytes(), oldIndex);
    }
    EXPECT_EQ(machine.RowBytes(7, 20, 24), "Building index for file ");
    EXPECT_EQ(machine.PendingEvents(), 0u);
  } else {
    EXPECT_EQ(IndexBytes(), oldIndex);
    EXPECT_EQ(Decode(index), (std::vector<Record>{{"Old", 0, 0}}));
    EXPECT_EQ(machine.RowBytes(7), std::string(80, ' '));
    EXPECT_EQ(machine.PendingEvents(), 1u);  // no key wait
  }
}

constexpr std::int64_t kSecond = 1'000'000'000;

INSTANTIATE_TEST_SUITE_P(
    Stamps, IndexStampTest,
    ::testing::Values(
        StampCase{"WrittenAfterTheLastChange", -kSecond, kSecond, false},
        // The same time: the change may have come after the index in that clock tick.
        StampCase{"WrittenWithTheLastChange", 0, 0, true},
        StampCase{"WrittenANanosecondAfter", 0, 1, false},
        // An edit in the same two seconds as the index: its time is later all the same.
        StampCase{"EditedHalfASecondAfter", 0, -kSecond / 2, true},
        StampCase{"EditedAMillisecondAfter", 0, -kSecond / 1000, true},
        // A copy that keeps an older modification time (cp -p, tar, rsync -t) still
        // changed the document's status when it came.
        StampCase{"OlderCopyCameLater", -86400 * kSecond, -3600 * kSecond, true},
        // An index dated ahead of the clock would pass for newer than every edit to
        // come: a few seconds are a file server's clock, more is not trusted.
        StampCase{"IndexDatedFourSecondsAhead", -kSecond, 4 * kSecond, false},
        StampCase{"IndexDatedSixSecondsAhead", -kSecond, 6 * kSecond, true},
        StampCase{"IndexDatedDecadesAhead", -kSecond, 2'300'000'000 * kSecond, true},
        // A document dated so far ahead has no index that is both later and not in
        // the future: one is built at every start and held in memory.
        StampCase{"DocumentDatedAfter2107", 4'000'000'000 * kSecond, 4'000'000'001 * kSecond, true,
                  false},
        StampCase{"DocumentDatedBefore1980", -1'700'000'000 * kSecond, kSecond, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct DamageCase {
  const char* name;
  std::string index;
};
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedIndexTest : public PageIndexTest, public ::testing::WithParamInterface<DamageCase> {};

// The old index is written after the document, so its content has to give it away.
TEST_P(DamagedIndexTest, AFreshIndexThatDoesNotFitTheDocumentIsRebuilt) {
  LoadDocument(WorkedExample(true));
  machine.WriteFile("guide.ndx", GetParam().index);
  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.load);
  EXPECT_TRUE(outcome.rebuilt);
  EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
}

// The partial case has 46 + 5 = 51 bytes, which is no multiple of 46. Offset 254 is one past the
// document's 253 bytes, and 0x80000000 is negative when read as a signed 32-bit number. In the
// last case 3000 good records come before the bad one, so a check of the first chunk alone would
// miss it.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedIndexTest,
    ::testing::Values(DamageCase{"PartialRecord", RecordBytes("Main menu", 3, 41) + "\x04Keys"},
                      DamageCase{"OffsetBeyondTheDocument",
                                 RecordBytes("Main menu", 3, 41) + RecordBytes("X", 0, 254)},
                      DamageCase{"NegativeOffset", RecordBytes("Main menu", 3, 41) +
                                                       RecordBytes("X", 0, 0x80000000u)},
                      // Past the first chunk of the index's memory.
                      DamageCase{"OffsetBeyondTheDocumentInALaterChunk",
                                 [] {
                                   std::string index;
                                   for (int n = 0; n < 3000; ++n) {
                                     index += RecordBytes("Main menu", 3, 41);
                                   }
                                   return index + RecordBytes("X", 0, 254);
                                 }()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The offsets are checked in every chunk of the index's memory, not the first
// alone: a document large enough for the records leaves the offset the only fault.
TEST_F(PageIndexTest, AnOffsetBeyondTheDocumentInALaterChunkIsFound) {
  constexpr std::int32_t kDocumentSize = 8000;
  std::string records;
  for (int n = 0; n < 3000; ++n) records += RecordBytes("Main menu", 3, 41);
  const auto fits = [&](const std::string& bytes) {
    MemoryFile loaded;
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    EXPECT_TRUE(loaded.Load(machine, view, kPageRecordSize));
    EXPECT_GT(loaded.ChunkCount(), 1u);
    return RecordsFitDocument(loaded, kDocumentSize);
  };
  ASSERT_LE(static_cast<std::int64_t>(records.size() + kPageRecordSize),
            MostIndexBytes(kDocumentSize));
  EXPECT_TRUE(fits(records + RecordBytes("X", 0, kDocumentSize)));
  EXPECT_FALSE(fits(records + RecordBytes("X", 0, kDocumentSize + 1)));
}

// The upper limit for an offset is the document's size itself: 253 is accepted, and the damage
// case with 254 is not.
TEST_F(PageIndexTest, AnIndexPointingAtTheDocumentsEndIsKept) {
  LoadDocument(WorkedExample(true));
  const std::string kept = RecordBytes("Main menu", 3, 41) + RecordBytes("End", 0, 253);
  machine.WriteFile("guide.ndx", kept);
  EXPECT_FALSE(Ensure().rebuilt);
  EXPECT_EQ(IndexBytes(), kept);
}

// This needs a file system that tells letter case apart, where Guide.NDX and guide.ndx can stand
// side by side.
TEST_F(PageIndexTest, AnIndexWhoseNameDiffersInCaseIsNeitherReadNorReplaced) {
  LoadDocument(WorkedExample(true));
  const std::string other = RecordBytes("Another document", 0, 0);
  machine.WriteFile("Guide.NDX", other);
  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.rebuilt);
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
  EXPECT_EQ(machine.ReadFile("Guide.NDX"), other);
  EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
}

struct NotAFileCase {
  const char* name;
  int (*make)(const char* path);
  bool (*stillThere)(const struct stat& info);
};
void PrintTo(const NotAFileCase& c, std::ostream* out) {
  *out << c.name;
}

class NotAFileIndexTest : public PageIndexTest,
                          public ::testing::WithParamInterface<NotAFileCase> {};

// Anyone who can write the directory can put one there: the document is shown all
// the same, from an index in memory, and what is there is neither read nor replaced.
TEST_P(NotAFileIndexTest, InTheIndexsPlaceIsLeftAndTheIndexHeldInMemory) {
  LoadDocument(WorkedExample(true));
  ASSERT_EQ(GetParam().make(machine.PathOf("guide.ndx").c_str()), 0);
  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.load);
  EXPECT_TRUE(outcome.rebuilt);
  EXPECT_TRUE(outcome.inMemory);
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
  EXPECT_EQ(machine.RowBytes(10, 20, kIndexNotSavedNotice.size()), kIndexNotSavedNotice);
  struct stat info {};
  ASSERT_EQ(::lstat(machine.PathOf("guide.ndx").c_str(), &info), 0);
  EXPECT_TRUE(GetParam().stillThere(info));
  EXPECT_TRUE(NoTemporaryLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFileIndexTest,
    ::testing::Values(
        NotAFileCase{"Fifo", [](const char* path) { return ::mkfifo(path, 0644); },
                     [](const struct stat& found) { return S_ISFIFO(found.st_mode); }},
        NotAFileCase{"Directory", [](const char* path) { return ::mkdir(path, 0755); },
                     [](const struct stat& found) { return S_ISDIR(found.st_mode); }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct NameCase {
  const char* document;
  const char* index;
};
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.document;
}

class IndexNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IndexNameTest, FollowsTheDocumentsRealName) {
  EXPECT_EQ(IndexFileName(GetParam().document), GetParam().index);
}

// An extension in capitals gives "NDX", while one in mixed case gives "ndx". Without an extension
// ".ndx" is added, and the dot in "dir.v2" is not mistaken for the start of one.
INSTANTIATE_TEST_SUITE_P(
    Names, IndexNameTest,
    ::testing::Values(NameCase{"guide.tsy", "guide.ndx"}, NameCase{"Guide.tsy", "Guide.ndx"},
                      NameCase{"MANUAL.TSY", "MANUAL.NDX"}, NameCase{"Mixed.Tsy", "Mixed.ndx"},
                      NameCase{"dir.v2/doc.tsy", "dir.v2/doc.ndx"},
                      NameCase{"dir.v2/noextension", "dir.v2/noextension.ndx"}),
    [](const auto& testCase) {
      // GoogleTest takes only letters, digits and underscores in these names, so "dir.v2/doc.tsy"
      // becomes "dir_v2_doc_tsy". The cast matters because isalnum is undefined for negative char
      // values.
      std::string name = testCase.param.document;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(PageIndexTest, AMissingIndexIsBuilt) {
  LoadDocument(WorkedExample(true));
  EXPECT_FALSE(Exists("guide.ndx"));
  EXPECT_TRUE(Ensure().rebuilt);
  EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
}

TEST_F(PageIndexTest, AFreshlyBuiltIndexIsKeptAtTheNextStart) {
  LoadDocument(WorkedExample(true));
  EXPECT_TRUE(Ensure().rebuilt);
  MemoryFile again;
  ASSERT_TRUE(again.Open(machine, "guide.ndx", kPageRecordSize));
  EXPECT_TRUE(IndexFitsDocument(again, document, IndexTrustNow(machine.Files(), {})));
}

TEST_F(PageIndexTest, APlantedLinkAtAnyNewIndexNameIsNeverWrittenThrough) {
  // The first names tried are taken by links to a file that must stay as it is.
  LoadDocument(WorkedExample(true));
  machine.WriteFile("victim", "precious");
  ASSERT_EQ(::symlink("victim", machine.PathOf("guide.ndx-new").c_str()), 0);
  ASSERT_EQ(::symlink("victim", machine.PathOf("guide.ndx-one").c_str()), 0);
  const std::vector<std::string> suffixes = {"-new", "-one", "-two"};
  std::size_t next = 0;
  // Hands out the suffixes in turn and repeats the last one if asked again, while next counts the
  // requests.
  machine.Files().SetSuffixSource([&] { return suffixes[std::min(next++, suffixes.size() - 1)]; });
  const IndexOutcome outcome = Ensure();
  EXPECT_FALSE(outcome.inMemory);
  EXPECT_EQ(machine.ReadFile("victim"), "precious");
  EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
  EXPECT_FALSE(Exists("guide.ndx-two"));  // renamed into place
  // Two names were taken by links and the third one worked, so exactly three were asked for.
  EXPECT_EQ(next, 3u);
}

// Lowers the size a file of this process may reach, so that a write fails half way
// as on a full disk. Writing past it fails with EFBIG instead of a signal.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered, so the process may raise it again without special rights. The
  // signal is ignored before the new limit takes effect, so no write can meet the limit with the
  // default action, which ends the process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the two steps in reverse: the limit is lifted before the signal gets its old handler
  // back.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(PageIndexTest, ABuildFailingHalfWayLeavesTheOldIndexAndShowsTheDocumentFromMemory) {
  LoadDocument(WorkedExample(true));
  const std::string oldIndex = RecordBytes("Old", 0, 0);
  machine.WriteFile("guide.ndx", oldIndex);
  SetModified(machine.PathOf("guide.ndx"), kLongAgo);
  IndexOutcome outcome;
  {
    const FileSizeLimit limit(100);  // the new index has 138 bytes
    outcome = Ensure();
  }
  EXPECT_TRUE(outcome.inMemory);
  EXPECT_EQ(IndexBytes(), oldIndex);
  EXPECT_TRUE(NoTemporaryLeft());
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
  EXPECT_EQ(machine.RowBytes(10, 20, kIndexNotSavedNotice.size()), kIndexNotSavedNotice);
  EXPECT_EQ(machine.RowBytes(11, 20, 24), "Press a key to continue ");
  // The old index is still older than the document: the next start tries again.
  MemoryFile old;
  ASSERT_TRUE(old.Open(machine, "guide.ndx", kPageRecordSize));
  EXPECT_FALSE(IndexFitsDocument(old, document, IndexTrustNow(machine.Files(), {})));
}

TEST_F(PageIndexTest, AnIndexThatCannotBeCreatedIsBuiltInMemoryAndSaidSo) {
  LoadDocument(WorkedExample(true));
  BlockNewFiles();
  console.CurrentAttribute = 0x1E;
  EXPECT_TRUE(Ensure().inMemory);
  EXPECT_FALSE(Exists("guide.ndx"));
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
  // An index built in memory must look like one loaded from a file, with the same record size and
  // all 3 x 46 = 138 bytes in its first chunk.
  EXPECT_EQ(index.RecordSize(), kPageRecordSize);
  ASSERT_NE(index.FirstChunk(), nullptr);
  EXPECT_EQ(index.FirstChunk()->size, 138);
  EXPECT_EQ(machine.RowBytes(10, 20, kIndexNotSavedNotice.size()), kIndexNotSavedNotice);
  EXPECT_EQ(machine.RowAttributes(10, 20, kIndexNotSavedNotice.size()),
            std::vector<std::uint8_t>(kIndexNotSavedNotice.size(), 0x1E));
  EXPECT_EQ(machine.PendingEvents(), 0u);
}

// Here a stale index is already present and no new file can be created beside it. The old one must
// not be overwritten in place as a way out; the new records are used from memory only.
TEST_F(PageIndexTest, AStaleIndexThatCannotBeReplacedStaysAsItWas) {
  LoadDocument(WorkedExample(true));
  const std::string oldIndex = RecordBytes("Old", 0, 0);
  machine.WriteFile("guide.ndx", oldIndex);
  SetModified(machine.PathOf("guide.ndx"), kLongAgo);
  BlockNewFiles();
  EXPECT_TRUE(Ensure().inMemory);
  EXPECT_EQ(IndexBytes(), oldIndex);
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
}

// --- Whose index it is ---

constexpr uid_t kCoUser = 65534;  // "nobody"

struct OwnerCase {
  const char* name;
  uid_t documentOwner;
  uid_t indexOwner;
  bool rebuilt;
};
void PrintTo(const OwnerCase& c, std::ostream* out) {
  *out << c.name;
}

class IndexOwnerTest : public PageIndexTest, public ::testing::WithParamInterface<OwnerCase> {};

// The viewer runs as root here: the co-user is "nobody".
TEST_P(IndexOwnerTest, OnlyTheUsersOrTheDocumentOwnersIndexIsTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  machine.WriteFile("guide.tsy", WorkedExample(true));
  const std::string planted = RecordBytes("Keys", 1, 220) + RecordBytes("Main menu", 3, 41);
  machine.WriteFile("guide.ndx", planted);
  ASSERT_EQ(::chown(machine.PathOf("guide.tsy").c_str(), GetParam().documentOwner, 0), 0);
  ASSERT_EQ(::chown(machine.PathOf("guide.ndx").c_str(), GetParam().indexOwner, 0), 0);
  // A change of owner is a status change: the index is dated after the document's.
  platform::DosFiles& files = machine.Files();
  const auto documentHandle = files.Open("guide.tsy", platform::DosFiles::Access::Read);
  const auto indexHandle = files.Open("guide.ndx", platform::DosFiles::Access::Read);
  ASSERT_TRUE(documentHandle && indexHandle);
  ASSERT_TRUE(files.StampAfter(*indexHandle, *files.TimesOf(*documentHandle)));
  files.Close(*documentHandle);
  files.Close(*indexHandle);
  ASSERT_TRUE(document.Open(machine, "guide.tsy", 1));
  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.load);
  EXPECT_EQ(outcome.rebuilt, GetParam().rebuilt);
  if (GetParam().rebuilt) {
    // Replaced: this directory lets the user do so.
    EXPECT_FALSE(outcome.inMemory);
    EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
    EXPECT_EQ(Decode(index), kWorkedExampleRecords);
  } else {
    EXPECT_EQ(IndexBytes(), planted);
  }
}

INSTANTIATE_TEST_SUITE_P(Owners, IndexOwnerTest,
                         ::testing::Values(OwnerCase{"TheUsersOwn", 0, 0, false},
                                           OwnerCase{"TheDocumentOwners", kCoUser, kCoUser, false},
                                           OwnerCase{"TheUsersBesideAnothersDocument", kCoUser, 0,
                                                     false},
                                           OwnerCase{"AnotherUsers", 0, kCoUser, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Links on the way to the document ---

struct LinkCase {
  const char* name;
  // The link that is switched, its target before the index was written and after.
  const char* link;
  const char* firstTarget;
  const char* secondTarget;
  // The document's name as the viewer is given it, and where that leads when it is
  // a link of its own that stays as it is (nullptr: it is `link`).
  const char* document;
  const char* documentTarget;
};
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

class SwitchedLinkTest : public PageIndexTest, public ::testing::WithParamInterface<LinkCase> {};

// Both documents are older than the index; only a link changed after it.
TEST_P(SwitchedLinkTest, ALinkSwitchedAfterTheIndexWasWrittenHasItRebuilt) {
  const LinkCase& c = GetParam();
  std::filesystem::create_directories(machine.PathOf("v1"));
  std::filesystem::create_directories(machine.PathOf("v2"));
  machine.WriteFile("v1/guide.tsy", "@Old home\r\nold text\r\n\x1A");
  machine.WriteFile("v2/guide.tsy", WorkedExample(true));
  SetModified(machine.PathOf("v1/guide.tsy"), kLongAgo);
  SetModified(machine.PathOf("v2/guide.tsy"), kLongAgo);
  ASSERT_EQ(::symlink(c.firstTarget, machine.PathOf(c.link).c_str()), 0);
  if (c.documentTarget != nullptr) {
    ASSERT_EQ(::symlink(c.documentTarget, machine.PathOf(c.document).c_str()), 0);
  }
  const std::string documentFile = machine.PathOf(c.document);
  const std::string indexName = IndexFileName(documentFile);
  ASSERT_TRUE(document.Open(machine, documentFile, 1));
  machine.Type(' ');
  ASSERT_TRUE(EnsureIndex(console, indexName, "GUIDE", document, index, documentFile).rebuilt);
  // Kept while nothing changes.
  machine.Type(' ');
  ASSERT_FALSE(EnsureIndex(console, indexName, "GUIDE", document, index, documentFile).rebuilt);

  // Switched as ln -sfn does it: a new link renamed over the old one.
  const std::string fresh = machine.PathOf(std::string(c.link) + ".new");
  ASSERT_EQ(::symlink(c.secondTarget, fresh.c_str()), 0);
  ASSERT_EQ(::rename(fresh.c_str(), machine.PathOf(c.link).c_str()), 0);
  ASSERT_TRUE(document.Open(machine, documentFile, 1));
  // The document's own times would let the old index pass.
  MemoryFile old;
  ASSERT_TRUE(old.Open(machine, indexName, kPageRecordSize));
  EXPECT_TRUE(IndexFitsDocument(old, document, IndexTrustNow(machine.Files(), {})));
  EXPECT_FALSE(IndexFitsDocument(old, document, IndexTrustNow(machine.Files(), documentFile)));
  machine.Type(' ');
  const IndexOutcome outcome =
      EnsureIndex(console, indexName, "GUIDE", document, index, documentFile);
  EXPECT_TRUE(outcome.rebuilt);
  EXPECT_FALSE(outcome.inMemory);
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SwitchedLinkTest,
    ::testing::Values(LinkCase{"TheDocumentItself", "guide.tsy", "v1/guide.tsy", "v2/guide.tsy",
                               "guide.tsy", nullptr},
                      LinkCase{"ADirectoryOnTheWay", "current", "v1", "v2", "guide.tsy",
                               "current/guide.tsy"},
                      LinkCase{"ALinkThatALinkLeadsTo", "latest", "v1/guide.tsy", "v2/guide.tsy",
                               "guide.tsy", "latest"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- How many records an index can have ---

// A page line takes two bytes: the worked example's 253 bytes have 126 pages at most.
struct CountCase {
  const char* name;
  int records;
  bool rebuilt;
};
void PrintTo(const CountCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordCountTest : public PageIndexTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RecordCountTest, MoreRecordsThanHalfTheDocumentsBytesAreDamage) {
  LoadDocument(WorkedExample(true));
  std::string kept;
  for (int n = 0; n < GetParam().records; ++n) kept += RecordBytes("Main menu", 3, 41);
  machine.WriteFile("guide.ndx", kept);
  EXPECT_EQ(Ensure().rebuilt, GetParam().rebuilt);
  EXPECT_EQ(Decode(index).size(), GetParam().rebuilt ? 3u : std::size_t(GetParam().records));
}

INSTANTIATE_TEST_SUITE_P(Counts, RecordCountTest,
                         ::testing::Values(CountCase{"HalfTheBytes", 126, false},
                                           CountCase{"OneMore", 127, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PageIndexTest, AHugeSparseIndexIsRefusedByItsSizeWithoutBeingRead) {
  LoadDocument(WorkedExample(true));
  // 2 GB of nothing: had it been taken for loading, a megabyte of memory could not
  // have held it, and the start would have stopped for want of memory.
  const std::string path = machine.PathOf("guide.ndx");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 2'000'000'000), 0);
  ::close(fd);
  machine.SetLargestFreeBlock(std::size_t{1} << 20);
  const IndexOutcome outcome = Ensure();
  EXPECT_TRUE(outcome.load);
  EXPECT_TRUE(outcome.rebuilt);
  EXPECT_EQ(Decode(index), kWorkedExampleRecords);
  EXPECT_EQ(Decode(IndexBytes()), kWorkedExampleRecords);
}

TEST_F(PageIndexTest, AnIndexLargerThanAllowedIsNotLoadedAtAll) {
  machine.WriteFile("big.ndx", std::string(46 * 4, 'x'));
  MemoryFile file;
  EXPECT_EQ(
      file.Open(machine, "big.ndx", kPageRecordSize, platform::DosFiles::Match::Exact, 46 * 3 + 45)
          .error,
      LoadError::TooLarge);
  EXPECT_EQ(file.ChunkCount(), 0u);
  EXPECT_TRUE(
      file.Open(machine, "big.ndx", kPageRecordSize, platform::DosFiles::Match::Exact, 46 * 4));
}

// --- Too many pages for an index (the most bytes lowered, as 2 GiB would be) ---

struct PageLimitCase {
  const char* name;
  std::int64_t mostBytes;
  bool refused;
};
void PrintTo(const PageLimitCase& c, std::ostream* out) {
  *out << c.name;
}

class PageLimitTest : public PageIndexTest, public ::testing::WithParamInterface<PageLimitCase> {};

// 20 pages of two bytes each, then a text line: an index of 920 bytes.
TEST_P(PageLimitTest, AnIndexOverTheMostBytesIsRefusedBeforeAnythingIsWritten) {
  std::string text;
  for (int n = 0; n < 20; ++n) text += "@\n";
  LoadDocument(text + "x\n");
  machine.Type(' ');
  const IndexOutcome outcome = EnsureIndex(console, machine.PathOf("guide.ndx"), "GUIDE", document,
                                           index, {}, GetParam().mostBytes);
  if (GetParam().refused) {
    EXPECT_EQ(outcome.load.error, LoadError::TooManyPages);
    EXPECT_FALSE(outcome.rebuilt);
    EXPECT_FALSE(Exists("guide.ndx"));
    EXPECT_TRUE(NoTemporaryLeft());
    EXPECT_EQ(index.ChunkCount(), 0u);
    EXPECT_EQ(machine.RowBytes(7), std::string(80, ' '));  // no building screen
    EXPECT_EQ(machine.PendingEvents(), 1u);                // no key wait
  } else {
    EXPECT_TRUE(outcome.load);
    EXPECT_EQ(index.RecordCount(), 20);
    EXPECT_EQ(IndexBytes().size(), 920u);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, PageLimitTest,
                         ::testing::Values(PageLimitCase{"JustEnough", 920, false},
                                           PageLimitCase{"OneByteShort", 919, true},
                                           PageLimitCase{"FarShort", 46, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- The build attends to the machine ---

// A termination while the index is written, as the terminal machine ends the
// program there: the old index stays, and no new file is left.
TEST_F(PageIndexTest, AnEndInTheMiddleOfTheBuildLeavesTheOldIndexAndNoNewFile) {
  std::string text;
  for (int n = 0; n < 20000; ++n) text += "@P\r\n";
  LoadDocument(text + "\x1A");
  const std::string oldIndex = RecordBytes("Old", 0, 0);
  machine.WriteFile("guide.ndx", oldIndex);
  SetModified(machine.PathOf("guide.ndx"), kLongAgo);
  int recordsShownAtEnd = -1;
  machine.OnAttend([&](EmulatedMachine& m, int count) {
    if (count < 5) return;
    recordsShownAtEnd = std::stoi(m.RowBytes(9, 26, 6));
    throw ProgramExit{128 + SIGTERM, false, {}};
  });
  try {
    Ensure();
    FAIL() << "the build did not look for the end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 128 + SIGTERM);
  }
  EXPECT_GT(recordsShownAtEnd, 0);
  EXPECT_LT(recordsShownAtEnd, 20000) << "looked only once the build was over";
  EXPECT_EQ(IndexBytes(), oldIndex);
  EXPECT_TRUE(NoTemporaryLeft());
}

// A document of one page and many lines: the scan itself attends, and so does the
// count of pages that decides whether the index may be built.
TEST_F(PageIndexTest, TheScanOfOneLongPageAndTheCountOfPagesAttendToo) {
  LoadDocument("@Long\n" + Lines(800000, "text") + "\x1A");
  EXPECT_EQ(CountPages(document, [&] { machine.AttendDuringWork(); }), 1u);
  EXPECT_GT(machine.Attendances(), 0);
  const int afterCount = machine.Attendances();
  EXPECT_FALSE(Ensure().inMemory);
  EXPECT_GT(machine.Attendances(), afterCount);
}

}  // namespace
}  // namespace tessary::document
