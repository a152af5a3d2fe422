#include "document/memory_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

using platform::EmulatedMachine;

// Bytes that differ from position to position, so that a misplaced chunk shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

class MemoryFileTest : public ::testing::Test {
 protected:
  bool OpenBytes(std::string_view bytes, std::uint16_t recordSize = 1) {
    machine.WriteFile("file.bin", bytes);
    return static_cast<bool>(file.Open(machine, "file.bin", recordSize));
  }
  std::vector<std::size_t> ChunkSizes() const {
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n < file.ChunkCount(); ++n) sizes.push_back(file.Chunk(n).size);
    return sizes;
  }
  std::string HeldBytes() const {
    std::string bytes;
    for (std::size_t n = 0; n < file.ChunkCount(); ++n) {
      bytes.append(reinterpret_cast<const char*>(file.Chunk(n).data.get()), file.Chunk(n).size);
    }
    return bytes;
  }

  EmulatedMachine machine;
  MemoryFile file;
  LineCursor cursor{file};
};

TEST_F(MemoryFileTest, EmptyFileOpensWithNoChunksAndIsAtEndAtOnce) {
  ASSERT_TRUE(OpenBytes(""));
  EXPECT_EQ(file.RecordCount(), 0);
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_TRUE(cursor.AtEnd());
  TextLine line("stale");
  EXPECT_EQ(cursor.ReadLine(line), 0);
  EXPECT_TRUE(line.Empty());
  EXPECT_EQ(cursor.Position(), 0);
}

struct ChunkCase {
  std::size_t fileSize;
  std::uint16_t recordSize;
  std::int32_t recordCount;
  std::vector<std::size_t> chunkSizes;
};
void PrintTo(const ChunkCase& c, std::ostream* out) {
  *out << c.fileSize << " bytes, records of " << c.recordSize;
}

class ChunkingTest : public MemoryFileTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkingTest, HoldsWholeRecordsInChunksOfAtMostTheCapacity) {
  const ChunkCase& c = GetParam();
  const std::string bytes = Pattern(c.fileSize);
  ASSERT_TRUE(OpenBytes(bytes, c.recordSize));
  EXPECT_EQ(file.RecordCount(), c.recordCount);
  EXPECT_EQ(ChunkSizes(), c.chunkSizes);
  // In file order, without gaps; a trailing partial record is not loaded.
  EXPECT_EQ(HeldBytes(), bytes.substr(0, static_cast<std::size_t>(c.recordCount) * c.recordSize));
}

std::string ChunkName(const ::testing::TestParamInfo<ChunkCase>& chunk) {
  return std::to_string(chunk.param.fileSize) + "BytesInRecordsOf" +
         std::to_string(chunk.param.recordSize);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChunkingTest,
    ::testing::Values(ChunkCase{60000, 1, 60000, {60000}}, ChunkCase{60001, 1, 60001, {60000, 1}},
                      ChunkCase{120001, 1, 120001, {60000, 60000, 1}},
                      // 1305 index records: 1304 fill the first chunk (59984 bytes).
                      ChunkCase{60030, 46, 1305, {59984, 46}},
                      // 100 bytes of 46-byte records: two whole ones, the rest dropped.
                      ChunkCase{100, 46, 2, {92}}, ChunkCase{45, 46, 0, {}}),
    ChunkName);

TEST_F(MemoryFileTest, ReadRecordFindsRecordsOnBothSidesOfAChunkBoundary) {
  // 1305 records, each filled with its own number.
  std::string bytes;
  for (int n = 0; n < 1305; ++n) bytes.append(46, static_cast<char>(n % 251));
  ASSERT_TRUE(OpenBytes(bytes, 46));
  std::vector<std::uint8_t> record(46);
  file.ReadRecord(1303, record);
  EXPECT_EQ(record, std::vector<std::uint8_t>(46, 1303 % 251));
  file.ReadRecord(1304, record);  // the first record of the second chunk
  EXPECT_EQ(record, std::vector<std::uint8_t>(46, 1304 % 251));
  // A record beyond the data leaves the destination as it was.
  std::vector<std::uint8_t> untouched(46, 0xEE);
  file.ReadRecord(1305, untouched);
  file.ReadRecord(65535, untouched);
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(46, 0xEE));
}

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

struct LineCase {
  const char* name;
  std::string bytes;
  std::int32_t start;       // where reading begins
  std::vector<Line> lines;  // every line read until AtEnd
  std::int32_t endPosition;
};
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineTest : public MemoryFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, DeliversEachLineAndMovesJustPastItsEnd) {
  const LineCase& c = GetParam();
  ASSERT_TRUE(OpenBytes(c.bytes));
  cursor.Seek(c.start);
  std::vector<Line> lines;
  TextLine text;
  while (!cursor.AtEnd() && lines.size() < c.lines.size() + 1) {
    const std::int32_t before = cursor.Position();
    const std::int32_t moved = cursor.ReadLine(text);
    EXPECT_EQ(cursor.Position(), before + moved);
    lines.push_back({text.Str(), moved});
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(cursor.Position(), c.endPosition);
}

const std::string kLong100(100, 'x');
const std::string kLong300(300, 'y');
const std::string kFiller(59994, 'p');
const std::string kMark = "\x1A";  // the end-of-file mark

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLineTest,
    ::testing::Values(
        LineCase{"CrLf", "abc\r\n", 0, {{"abc", 5}}, 5},
        LineCase{"TwoCrLfLines", "ab\r\ncd\r\n", 0, {{"ab", 4}, {"cd", 4}}, 8},
        // Only a CR before the line feed is dropped: a bare LF keeps the line whole.
        LineCase{"BareLf", "abc\n", 0, {{"abc", 4}}, 4},
        LineCase{"TwoLfLines", "ab\ncd\n", 0, {{"ab", 3}, {"cd", 3}}, 6},
        // An empty bare-LF line moves by 1, so the next line keeps its first byte.
        LineCase{"EmptyBareLf", "\nxyz\r\n", 0, {{"", 1}, {"xyz", 5}}, 6},
        LineCase{"EmptyLfLines", "\n\nab\n", 0, {{"", 1}, {"", 1}, {"ab", 3}}, 5},
        LineCase{"EmptyCrLfLine", "\r\nab\n", 0, {{"", 2}, {"ab", 3}}, 5},
        LineCase{"Mixed", "ab\ncd\r\n\nef\r\n", 0, {{"ab", 3}, {"cd", 4}, {"", 1}, {"ef", 4}}, 12},
        // Only the one byte before the line feed is dropped, and only when a CR.
        LineCase{"CrAloneInsideLine", "a\rb\n", 0, {{"a\rb", 4}}, 4},
        LineCase{"TwoCrsBeforeLf", "ab\r\r\n", 0, {{"ab\r", 5}}, 5},
        LineCase{"EndOfFileMark", "ab\x1A", 0, {{"ab", 3}}, 3},
        LineCase{"MarkAfterCr", "ab\r\x1A", 0, {{"ab", 4}}, 4},
        // A mark that begins its line still passes the byte after it: after a final
        // mark the position is one past the size, as the index counts on.
        LineCase{"MarkAlone", "\x1A", 0, {{"", 2}}, 2},
        LineCase{"LfThenMark", "ab\n\x1A", 0, {{"ab", 3}, {"", 2}}, 5},
        LineCase{"MarkAtLineStart", kMark + "ab\n", 0, {{"", 2}, {"b", 2}}, 4},
        // A document ending in CR LF and the mark: the mark is one more, empty line,
        // after which the position is one past the size.
        LineCase{"CrLfThenMark", "abc\r\n\x1A", 0, {{"abc", 5}, {"", 2}}, 7},
        // A mark inside a line ends it; the byte before it stays, not being a CR.
        LineCase{"MarkInsideLine", "ab" + kMark + "cd\r\n", 0, {{"ab", 3}, {"cd", 4}}, 7},
        LineCase{"MarkAfterText", "ab" + kMark + "cd\n", 0, {{"ab", 3}, {"cd", 3}}, 6},
        // No terminator: the line ends with the data, and a final CR is dropped.
        LineCase{"NoTerminator", "one\r\ntwo", 0, {{"one", 5}, {"two", 3}}, 8},
        LineCase{"NoTerminatorAfterCr", "two\r", 0, {{"two", 4}}, 4},
        // Longer than the destination: cut to 80, but the move counts every byte.
        LineCase{
            "Line100", kLong100 + "\r\nend\r\n", 0, {{std::string(80, 'x'), 102}, {"end", 5}}, 107},
        LineCase{
            "Line300", kLong300 + "\r\nend\r\n", 0, {{std::string(80, 'y'), 302}, {"end", 5}}, 307},
        LineCase{"Line300NoTerminator", kLong300, 0, {{std::string(80, 'y'), 300}}, 300},
        LineCase{"LfLineOverBuffer",
                 std::string(100, 'x') + "\nend\n",
                 0,
                 {{std::string(80, 'x'), 101}, {"end", 4}},
                 105},
        LineCase{"LfLineOneOverBuffer",
                 std::string(81, 'x') + "\n",
                 0,
                 {{std::string(80, 'x'), 82}},
                 82},
        // The first chunk ends at 60000: a line feed on either side of it.
        LineCase{"LfAtByte60000",
                 kFiller + "\nabcde\nnext\n",
                 59995,
                 {{"abcde", 6}, {"next", 5}},
                 60006},
        LineCase{
            "LfAtByte59999", kFiller + "\nabcd\nnext\n", 59995, {{"abcd", 5}, {"next", 5}}, 60005},
        LineCase{"EmptyLfLineAtByte60000",
                 kFiller + "\nabcd\n\nx\n",
                 60000,
                 {{"", 1}, {"x", 2}},
                 60003}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MemoryFileTest, ALineCrossingTheChunkBoundaryComesBackWhole) {
  // CR at byte 59999, LF at byte 60000.
  std::string bytes(59990, 'p');
  bytes += "\r\n";  // the padding line ends at 59992
  bytes += "abcdefg\r\n";
  bytes += "next\r\n";
  ASSERT_EQ(bytes[59999], '\r');
  ASSERT_EQ(bytes[60000], '\n');
  ASSERT_TRUE(OpenBytes(bytes));
  ASSERT_EQ(ChunkSizes().size(), 2u);
  TextLine line;
  cursor.Seek(59992);
  EXPECT_EQ(cursor.ReadLine(line), 9);
  EXPECT_EQ(line, "abcdefg");
  EXPECT_EQ(cursor.Position(), 60001);
  cursor.ReadLine(line);
  EXPECT_EQ(line, "next");

  // A line whose text itself runs across the boundary.
  cursor.Seek(59995);
  cursor.ReadLine(line);
  EXPECT_EQ(line, "defg");
}

TEST_F(MemoryFileTest, ALineAtByte60000IsReadFromTheSecondChunk) {
  std::string bytes(59998, 'p');
  bytes += "\r\nsecond\r\n";
  ASSERT_TRUE(OpenBytes(bytes));
  TextLine line;
  // The very long first line is cut to the destination and still ends at 60000.
  EXPECT_EQ(cursor.ReadLine(line), 60000);
  EXPECT_EQ(line.Length(), 80u);
  EXPECT_EQ(cursor.Position(), 60000);
  cursor.ReadLine(line);
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(cursor.AtEnd());
}

TEST_F(MemoryFileTest, ReadingOutsideTheDataGivesAnEmptyLineAndEndsAnyReadingLoop) {
  ASSERT_TRUE(OpenBytes("abc\r\n"));
  TextLine line("stale");
  cursor.Seek(1000);
  EXPECT_EQ(cursor.ReadLine(line), 0);
  EXPECT_TRUE(line.Empty());
  EXPECT_EQ(cursor.Position(), 1000);
  EXPECT_TRUE(cursor.AtEnd());

  // A negative position is not at the end by the signed comparison; reading there
  // takes it to the end instead of going round for ever.
  cursor.Seek(-1);
  EXPECT_FALSE(cursor.AtEnd());
  line.Assign("stale");
  cursor.ReadLine(line);
  EXPECT_TRUE(line.Empty());
  EXPECT_TRUE(cursor.AtEnd());
}

TEST_F(MemoryFileTest, TheMemoryTestComparesTheFileSizeWithTheLargestFreeBlock) {
  const std::string bytes = Pattern(1000);
  machine.SetLargestFreeBlock(999);
  EXPECT_FALSE(OpenBytes(bytes));
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_EQ(file.RecordCount(), 0);
  machine.SetLargestFreeBlock(1000);  // equal is enough
  EXPECT_TRUE(OpenBytes(bytes));
  EXPECT_EQ(HeldBytes(), bytes);
}

TEST_F(MemoryFileTest, EachCursorKeepsItsOwnPosition) {
  ASSERT_TRUE(OpenBytes("one\r\ntwo\r\nthree\r\n"));
  LineCursor other(file, 5);
  TextLine line;
  cursor.ReadLine(line);
  EXPECT_EQ(line.View(), "one");
  other.ReadLine(line);
  EXPECT_EQ(line.View(), "two");
  other.ReadLine(line);
  EXPECT_EQ(line.View(), "three");
  // The first reader goes on where it was, whatever the other read meanwhile.
  cursor.ReadLine(line);
  EXPECT_EQ(line.View(), "two");
  EXPECT_EQ(cursor.Position(), 10);
  EXPECT_TRUE(other.AtEnd());
}

TEST_F(MemoryFileTest, AnAllocationFailingAfterTheMemoryTestIsOutOfMemory) {
  // The first block is given, the second refused.
  int blocks = 0;
  file.SetBlockAllocator([&blocks](std::size_t bytes) -> std::uint8_t* {
    return blocks++ == 0 ? new std::uint8_t[bytes] : nullptr;
  });
  machine.WriteFile("big.tsy", Pattern(70000));
  EXPECT_EQ(file.Open(machine, "big.tsy", 1).error, LoadError::OutOfMemory);
  EXPECT_EQ(file.FirstChunk(), nullptr);
  // The memory file writes nothing: the viewer decides what the user sees.
  EXPECT_EQ(machine.RowBytes(1), std::string(80, ' '));
}

struct RefusalCase {
  const char* name;
  LoadError error;
};
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusedFileTest : public MemoryFileTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // Makes "refused.tsy" a file that must not load, for the reason of the case.
  void Plant() {
    const std::string path = machine.PathOf("refused.tsy");
    switch (GetParam().error) {
      case LoadError::Missing:
        break;
      case LoadError::NotRegular:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
      case LoadError::NoRoom:
        machine.WriteFile("refused.tsy", Pattern(1000));
        machine.SetLargestFreeBlock(999);
        break;
      default:
        FAIL() << "no way to plant this case";
    }
  }
};

TEST_P(RefusedFileTest, SaysWhyAndKeepsNothing) {
  Plant();
  EXPECT_EQ(file.Open(machine, "refused.tsy", 1).error, GetParam().error);
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_EQ(file.RecordCount(), 0);
  EXPECT_FALSE(file.Times().has_value());
}

INSTANTIATE_TEST_SUITE_P(Reasons, RefusedFileTest,
                         ::testing::Values(RefusalCase{"Missing", LoadError::Missing},
                                           // A FIFO would block an open without a writer.
                                           RefusalCase{"Fifo", LoadError::NotRegular},
                                           RefusalCase{"BeyondFreeMemory", LoadError::NoRoom}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MemoryFileTest, ADirectoryIsNotARegularFile) {
  ASSERT_EQ(::mkdir(machine.PathOf("dir.tsy").c_str(), 0755), 0);
  EXPECT_EQ(file.Open(machine, "dir.tsy", 1).error, LoadError::NotRegular);
}

TEST_F(MemoryFileTest, ALinkToARegularFileOpens) {
  machine.WriteFile("target.tsy", "@Home\r\n");
  ASSERT_EQ(::symlink("target.tsy", machine.PathOf("link.tsy").c_str()), 0);
  EXPECT_TRUE(file.Open(machine, "link.tsy", 1));
  EXPECT_EQ(file.RecordCount(), 7);
}

TEST_F(MemoryFileTest, AShortReadInALaterPartFailsTheLoad) {
  // Large enough to be read in parts, by several threads where there are several
  // processors; the part that holds the last byte comes back short.
  constexpr std::size_t kBytes = std::size_t{24} << 20;
  std::vector<std::size_t> offsets;
  std::mutex lock;
  const LoadOutcome outcome = file.LoadFrom(
      kBytes, static_cast<std::int64_t>(kBytes),
      [&](std::size_t offset, std::span<std::uint8_t> bytes) {
        const std::lock_guard<std::mutex> hold(lock);
        offsets.push_back(offset);
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0x41});
        return offset + bytes.size() < kBytes;
      },
      1);
  EXPECT_EQ(outcome.error, LoadError::ShortRead);
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_EQ(file.RecordCount(), 0);
  // The same reads, all whole, load.
  EXPECT_TRUE(file.LoadFrom(
      kBytes, static_cast<std::int64_t>(kBytes),
      [](std::size_t, std::span<std::uint8_t>) { return true; }, 1));
  EXPECT_EQ(file.Size(), static_cast<std::int32_t>(kBytes));
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(offsets.size(), 1u);
  }
}

TEST_F(MemoryFileTest, AFileOf2GiBIsRefusedBecausePositionsAre32BitSigned) {
  const std::string path = machine.PathOf("huge.tsy");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 31), 0);  // sparse: takes no disk
  ::close(fd);
  EXPECT_EQ(file.Open(machine, "huge.tsy", 1).error, LoadError::TooLarge);
  EXPECT_EQ(file.FirstChunk(), nullptr);
}

// A machine that counts how often the screen was to be shown before a long read.
class ProgressMachine : public EmulatedMachine {
 public:
  void PresentBeforeLongWork() override { ++presented; }
  int presented = 0;
};

// A file read into memory (here by blocks of its own) may take long from a cold
// disk; a mapped one reads nothing until it is used, whatever its size.
TEST(MemoryFileProgressTest, TheScreenIsShownBeforeALargeFileIsReadAndNotBeforeASmallOne) {
  struct Case {
    std::int64_t bytes;
    bool mapped;
    int presented;
  };
  for (const Case c :
       {Case{1 << 20, false, 0}, Case{(std::int64_t{8} << 20) - 1, false, 0},
        Case{std::int64_t{8} << 20, false, 1}, Case{std::int64_t{40} << 20, false, 1},
        Case{std::int64_t{8} << 20, true, 0}, Case{std::int64_t{40} << 20, true, 0}}) {
    ProgressMachine machine;
    const std::string path = machine.PathOf("large.tsy");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, c.bytes), 0);  // sparse: takes no disk
    ::close(fd);
    MemoryFile file;
    if (!c.mapped) file.SetBlockAllocator([](std::size_t n) { return new std::uint8_t[n]; });
    ASSERT_TRUE(file.Open(machine, "large.tsy", 1)) << c.bytes;
    EXPECT_EQ(machine.presented, c.presented) << c.bytes << (c.mapped ? " mapped" : " read");
  }
}

TEST_F(MemoryFileTest, AFileThatCannotBeWrittenStillOpens) {
  // A running program cannot be opened for writing, not even by the superuser
  // (ETXTBSY), so this holds wherever the tests run.
  EXPECT_TRUE(file.Open(machine, "/proc/self/exe", 1));
  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/exe", &info), 0);
  EXPECT_EQ(file.RecordCount(), info.st_size);
}

TEST_F(MemoryFileTest, AShortReadWhileLoadingFailsAndKeepsNothing) {
  // Kernel attribute files claim a size of a page and deliver only their text.
  const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat info {};
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (::stat(path, &info) != 0 || static_cast<std::size_t>(info.st_size) <= content.size()) {
    GTEST_SKIP() << "no file here whose size exceeds what it delivers";
  }
  EXPECT_EQ(file.Open(machine, path, 1).error, LoadError::ShortRead);
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_EQ(file.RecordCount(), 0);
}

TEST_F(MemoryFileTest, ALargeFileReadByPartsAtOnceIsHeldWholeInOrder) {
  // Large enough to be read by several threads, each into its part of the block;
  // the parts do not fall on chunk boundaries.
  const std::string bytes = Pattern((std::size_t{33} << 20) + 12345);
  ASSERT_TRUE(OpenBytes(bytes));
  const std::vector<std::size_t> sizes = ChunkSizes();
  ASSERT_EQ(sizes.size(), bytes.size() / 60000 + 1);
  EXPECT_EQ(sizes.back(), bytes.size() % 60000);
  EXPECT_TRUE(HeldBytes() == bytes);
  // A file is mapped where it can be; bytes in memory are read by parts all the same.
  ASSERT_TRUE(file.Load(
      machine, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 1));
  EXPECT_EQ(ChunkSizes(), sizes);
  EXPECT_TRUE(HeldBytes() == bytes);
}

TEST_F(MemoryFileTest, ADocumentShortenedWhileHeldReadsAsEmptyLinesWhereItWas) {
  // Lines of 60 bytes and CR LF, 300 KB: more than one chunk and many pages.
  std::string bytes;
  for (int n = 0; bytes.size() < 300000; ++n)
    bytes += std::string(60, static_cast<char>('a' + n % 26)) + "\r\n";
  ASSERT_TRUE(OpenBytes(bytes));
  ASSERT_EQ(::truncate(machine.PathOf("file.bin").c_str(), 1000), 0);
  TextLine line;
  cursor.Seek(0);
  cursor.ReadLine(line);
  EXPECT_EQ(line.View(), std::string(60, 'a'));
  // Far past the new end: the bytes there read as zeros, never as a crash.
  cursor.Seek(200000);
  EXPECT_GT(cursor.ReadLine(line), 0);
  EXPECT_EQ(line.View().find_first_not_of('\0'), std::string_view::npos);
}

// The stretches an observer is shown, read by several threads at once or chunk by
// chunk into blocks of their own: each already holds its bytes, none is larger than
// 512 KiB, and together they cover the file once.
TEST_F(MemoryFileTest, EveryStretchReadIsShownOnceItHoldsItsBytes) {
  const std::string bytes = Pattern((std::size_t{24} << 20) + 777);
  for (const bool ownBlocks : {false, true}) {
    SCOPED_TRACE(ownBlocks ? "a block per chunk" : "one block");
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    std::mutex lock;
    bool held = true;
    file.SetReadObserver([&](std::size_t offset, std::span<const std::uint8_t> read) {
      const bool same =
          std::equal(read.begin(), read.end(), bytes.begin() + offset,
                     [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
      const std::lock_guard<std::mutex> hold(lock);
      held = held && same;
      stretches.emplace_back(offset, read.size());
    });
    if (ownBlocks) {
      file.SetBlockAllocator([](std::size_t n) { return new std::uint8_t[n]; });
    }
    ASSERT_TRUE(OpenBytes(bytes));
    file.SetReadObserver(nullptr);
    file.SetBlockAllocator(nullptr);
    EXPECT_TRUE(held);
    std::sort(stretches.begin(), stretches.end());
    std::size_t covered = 0;
    for (const auto& [offset, size] : stretches) {
      EXPECT_EQ(offset, covered);
      covered = offset + size;
    }
    EXPECT_EQ(covered, bytes.size());
    // Small enough to be looked at while in the cache.
    for (const auto& [offset, size] : stretches) EXPECT_LE(size, std::size_t{512} << 10) << offset;
  }
}

TEST_F(MemoryFileTest, LoadFromBytesChunksLikeAFile) {
  std::vector<std::uint8_t> bytes(60030);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 46);
  ASSERT_TRUE(file.Load(machine, bytes, 46));
  EXPECT_EQ(ChunkSizes(), (std::vector<std::size_t>{59984, 46}));
  std::vector<std::uint8_t> record(46);
  file.ReadRecord(1304, record);
  EXPECT_EQ(record, std::vector<std::uint8_t>(46, 1304 % 256));
  machine.SetLargestFreeBlock(60029);
  EXPECT_FALSE(file.Load(machine, bytes, 46));
  EXPECT_EQ(file.FirstChunk(), nullptr);
}

// A stream read whole: however it comes (a byte at a time, a pipe's pieces, one
// piece, with its size said before or not, said wrongly), the chunks hold it as
// Open holds a file, including as its memory grows from the heap to a mapping.
struct StreamCase {
  const char* name;
  std::size_t size;
  std::size_t piece;
  std::optional<std::int64_t> saidSize;
  std::uint16_t recordSize = 1;
};

TEST_F(MemoryFileTest, AStreamReadWholeIsChunkedLikeAFileOfItsBytes) {
  const std::size_t large = (std::size_t{3} << 20) + 17;  // past a heap block and a huge page
  const StreamCase cases[] = {
      {"empty", 0, 4096, std::nullopt},
      {"empty, said", 0, 4096, 0},
      {"one byte at a time", 120001, 1, std::nullopt},
      {"a pipe's pieces", 120001, 65536, std::nullopt},
      {"large, in a pipe's pieces", large, 65536, std::nullopt},
      {"large, in one piece, size said", large, large, static_cast<std::int64_t>(large)},
      {"more than said", large, 65536, 1000},
      {"less than said", 5000, 4096, 1 << 20},
      {"index records with a partial one", 60030 + 45, 4096, std::nullopt, 46},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Pattern(c.size);
    platform::ScriptedInput input(bytes);
    input.InPiecesOf(c.piece);
    if (c.saidSize) input.SayingSize(*c.saidSize);
    ASSERT_TRUE(file.ReadAll(input, std::size_t{1} << 32, c.recordSize));

    MemoryFile opened;
    machine.WriteFile("same.bin", bytes);
    ASSERT_TRUE(opened.Open(machine, "same.bin", c.recordSize));
    EXPECT_EQ(file.RecordCount(), opened.RecordCount());
    EXPECT_EQ(file.FileSize(), static_cast<std::int64_t>(c.size));
    std::vector<std::size_t> openedSizes;
    for (std::size_t n = 0; n < opened.ChunkCount(); ++n)
      openedSizes.push_back(opened.Chunk(n).size);
    EXPECT_EQ(ChunkSizes(), openedSizes);
    EXPECT_TRUE(HeldBytes() == bytes.substr(0, static_cast<std::size_t>(opened.Size())));
    EXPECT_FALSE(file.Times().has_value());  // nothing on disk to compare an index with
  }
}

// The limits of a stream, at a small limit so that no test holds 2 GiB: one byte
// more than allowed is refused as it comes, or before any reading when the size is
// said; refused input keeps nothing.
TEST_F(MemoryFileTest, AStreamOverItsLimitsIsRefusedAndKeepsNothing) {
  const struct {
    const char* name;
    std::size_t size;
    std::optional<std::int64_t> saidSize;
    std::size_t largestFreeBlock;
    std::optional<std::size_t> failAt;
    LoadError error;
    bool readsNothing;
  } cases[] = {
      {"at the limit", 1000, std::nullopt, 1 << 20, std::nullopt, LoadError::None, false},
      {"one byte over", 1001, std::nullopt, 1 << 20, std::nullopt, LoadError::TooLarge, false},
      {"said to be over", 1001, 1001, 1 << 20, std::nullopt, LoadError::TooLarge, true},
      {"just fits the memory", 900, std::nullopt, 900, std::nullopt, LoadError::None, false},
      {"more than the memory", 901, std::nullopt, 900, std::nullopt, LoadError::NoRoom, false},
      {"said to be more than the memory", 901, 901, 900, std::nullopt, LoadError::NoRoom, true},
      {"a read that fails", 900, std::nullopt, 1 << 20, 500, LoadError::ShortRead, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScriptedInput input(Pattern(c.size));
    input.InPiecesOf(100);
    if (c.saidSize) input.SayingSize(*c.saidSize);
    if (c.failAt) input.FailingAt(*c.failAt);
    EXPECT_EQ(file.ReadAll(input, c.largestFreeBlock, 1, {}, 1000).error, c.error);
    if (c.readsNothing) {
      EXPECT_EQ(input.Reads(), 0);
    }
    if (c.error != LoadError::None) {
      EXPECT_EQ(file.ChunkCount(), 0u);
      EXPECT_EQ(file.RecordCount(), 0);
    } else {
      EXPECT_EQ(file.RecordCount(), static_cast<std::int32_t>(c.size));
    }
  }
}

TEST_F(MemoryFileTest, AStreamSaidToBe2GiBIsRefusedWithoutReadingIt) {
  platform::ScriptedInput over;
  over.SayingSize(kLargestFileSize + 1);
  EXPECT_EQ(file.ReadAll(over, std::size_t{1} << 40, 1).error, LoadError::TooLarge);
  EXPECT_EQ(over.Reads(), 0);
  // The largest size that positions can address is not too large: only memory lacks.
  platform::ScriptedInput largest;
  largest.SayingSize(kLargestFileSize);
  EXPECT_EQ(file.ReadAll(largest, 1 << 20, 1).error, LoadError::NoRoom);
}

TEST_F(MemoryFileTest, AStreamTellsItsProgressAfterEveryReadAndReplacesAFileHeld) {
  ASSERT_TRUE(OpenBytes("an earlier file"));
  platform::ScriptedInput input(Pattern(250));
  input.InPiecesOf(100);
  std::vector<std::int64_t> counts;
  ASSERT_TRUE(file.ReadAll(input, 1 << 20, 1, [&](std::int64_t read) { counts.push_back(read); }));
  EXPECT_EQ(counts, (std::vector<std::int64_t>{100, 200, 250}));
  EXPECT_EQ(HeldBytes(), Pattern(250));
}

}  // namespace
}  // namespace tessary::document
