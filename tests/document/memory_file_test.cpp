#include "document/memory_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"

namespace tessary::document {
namespace {

using platform::EmulatedMachine;
using platform::ProgramExit;
using screen::TextConsole;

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
    return file.Open(console, "file.bin", recordSize);
  }
  std::vector<std::size_t> ChunkSizes() const {
    std::vector<std::size_t> sizes;
    for (const MemoryChunk* chunk = file.FirstChunk(); chunk != nullptr; chunk = chunk->next.get())
      sizes.push_back(chunk->size);
    return sizes;
  }
  std::string HeldBytes() const {
    std::string bytes;
    for (const MemoryChunk* chunk = file.FirstChunk(); chunk != nullptr; chunk = chunk->next.get())
      bytes.append(reinterpret_cast<const char*>(chunk->data.get()), chunk->size);
    return bytes;
  }

  EmulatedMachine machine;
  TextConsole console{machine};
  MemoryFile file;
};

TEST_F(MemoryFileTest, EmptyFileOpensWithNoChunksAndIsAtEndAtOnce) {
  ASSERT_TRUE(OpenBytes(""));
  EXPECT_EQ(file.RecordCount(), 0);
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_TRUE(file.AtEnd());
  TextLine line("stale");
  EXPECT_EQ(file.ReadLine(line), 0);
  EXPECT_TRUE(line.Empty());
  EXPECT_EQ(file.Position(), 0);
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
  EXPECT_EQ(file.Position(), 0);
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
  *out << "{\"" << line.text << "\", " << line.moved << "}";
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<Line> lines;  // every line read until AtEnd
  std::int32_t endPosition;
};
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineTest : public MemoryFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, DeliversEachLineAndMovesByItsFullLengthPlusTwo) {
  const LineCase& c = GetParam();
  ASSERT_TRUE(OpenBytes(c.bytes));
  std::vector<Line> lines;
  TextLine text;
  while (!file.AtEnd() && lines.size() < c.lines.size() + 1) {
    const std::int32_t before = file.Position();
    const std::int32_t moved = file.ReadLine(text);
    EXPECT_EQ(file.Position(), before + moved);
    lines.push_back({text.Str(), moved});
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(file.Position(), c.endPosition);
}

const std::string kLong100(100, 'x');
const std::string kLong300(300, 'y');

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLineTest,
    ::testing::Values(
        LineCase{"CrLf", "abc\r\n", {{"abc", 5}}, 5},
        // The byte before a bare LF is dropped as if it were the CR.
        LineCase{"BareLf", "abc\n", {{"ab", 4}}, 4},
        // An empty bare-LF line moves by 2 and so skips the next line's first byte.
        LineCase{"EmptyBareLf", "\nxyz\r\n", {{"", 2}, {"yz", 4}}, 6},
        LineCase{"EndOfFileMark", "ab\x1A", {{"a", 3}}, 3},
        LineCase{"MarkAtPosition", "\x1A", {{"", 2}}, 2},
        // A document ending in CR LF and the mark: the mark is one more, empty line,
        // after which the position is one past the size.
        LineCase{"CrLfThenMark", "abc\r\n\x1A", {{"abc", 5}, {"", 2}}, 7},
        // A mark inside a line ends it, dropping the byte before it.
        LineCase{"MarkInsideLine",
                 "ab\x1A"
                 "cd\r\n",
                 {{"a", 3}, {"cd", 4}},
                 7},
        // No terminator: the line ends with the data, and a final CR is dropped.
        LineCase{"NoTerminator", "one\r\ntwo", {{"one", 5}, {"two", 3}}, 8},
        LineCase{"NoTerminatorAfterCr", "two\r", {{"two", 4}}, 4},
        // Longer than the destination: cut to 80, but the move counts every byte.
        LineCase{
            "Line100", kLong100 + "\r\nend\r\n", {{std::string(80, 'x'), 102}, {"end", 5}}, 107},
        LineCase{
            "Line300", kLong300 + "\r\nend\r\n", {{std::string(80, 'y'), 302}, {"end", 5}}, 307},
        LineCase{"Line300NoTerminator", kLong300, {{std::string(80, 'y'), 300}}, 300}),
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
  file.Seek(59992);
  EXPECT_EQ(file.ReadLine(line), 9);
  EXPECT_EQ(line, "abcdefg");
  EXPECT_EQ(file.Position(), 60001);
  file.ReadLine(line);
  EXPECT_EQ(line, "next");

  // A line whose text itself runs across the boundary.
  file.Seek(59995);
  file.ReadLine(line);
  EXPECT_EQ(line, "defg");
}

TEST_F(MemoryFileTest, ALineAtByte60000IsReadFromTheSecondChunk) {
  std::string bytes(59998, 'p');
  bytes += "\r\nsecond\r\n";
  ASSERT_TRUE(OpenBytes(bytes));
  TextLine line;
  // The very long first line is cut to the destination and still ends at 60000.
  EXPECT_EQ(file.ReadLine(line), 60000);
  EXPECT_EQ(line.Length(), 80u);
  EXPECT_EQ(file.Position(), 60000);
  file.ReadLine(line);
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(MemoryFileTest, ReadingOutsideTheDataGivesAnEmptyLineAndEndsAnyReadingLoop) {
  ASSERT_TRUE(OpenBytes("abc\r\n"));
  TextLine line("stale");
  file.Seek(1000);
  EXPECT_EQ(file.ReadLine(line), 0);
  EXPECT_TRUE(line.Empty());
  EXPECT_EQ(file.Position(), 1000);
  EXPECT_TRUE(file.AtEnd());

  // A negative position is not at the end by the signed comparison; reading there
  // takes it to the end instead of going round for ever.
  file.Seek(-1);
  EXPECT_FALSE(file.AtEnd());
  line.Assign("stale");
  file.ReadLine(line);
  EXPECT_TRUE(line.Empty());
  EXPECT_TRUE(file.AtEnd());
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

TEST_F(MemoryFileTest, AnAllocationFailingAfterTheMemoryTestIsRunTimeError203) {
  // The first block is given, the second refused.
  int blocks = 0;
  file.SetBlockAllocator([&blocks](std::size_t bytes) -> std::uint8_t* {
    return blocks++ == 0 ? new std::uint8_t[bytes] : nullptr;
  });
  machine.WriteFile("big.tsy", Pattern(70000));
  try {
    file.Open(console, "big.tsy", 1);
    FAIL() << "Open returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 203);
    EXPECT_FALSE(exit.inputExhausted);
  }
  EXPECT_EQ(machine.RowBytes(1, 1, 30), "Runtime error 203 at 0001:0001");
  EXPECT_EQ(file.FirstChunk(), nullptr);
}

TEST_F(MemoryFileTest, AMissingFileStopsWithItsNameAtColumn20Row7AndExitCode0) {
  console.CurrentAttribute = 0x1E;
  try {
    OpenDocumentOrStop(console, "MANUAL", file, ".tsy", 1);
    FAIL() << "OpenDocumentOrStop returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(exit.inputExhausted);
  }
  const std::string message = "Unable to open MANUAL.tsy";
  EXPECT_EQ(machine.RowBytes(7, 1, 19), std::string(19, ' '));
  EXPECT_EQ(machine.RowBytes(7, 20, 26), message + " ");
  EXPECT_EQ(machine.RowAttributes(7, 20, 25), std::vector<std::uint8_t>(25, 0x1E));
  // The line was ended.
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 8);
}

TEST_F(MemoryFileTest, AFileTooLargeForMemoryStopsWithTheSameMessage) {
  machine.WriteFile("MANUAL.ndx", Pattern(460));
  machine.SetLargestFreeBlock(459);
  EXPECT_THROW(OpenDocumentOrStop(console, "MANUAL", file, ".ndx", 46), ProgramExit);
  EXPECT_EQ(machine.RowBytes(7, 20, 25), "Unable to open MANUAL.ndx");
}

TEST_F(MemoryFileTest, AnExistingFileOpensThroughOpenDocumentOrStop) {
  machine.WriteFile("MANUAL.tsy", "@Home\r\n");
  OpenDocumentOrStop(console, "MANUAL", file, ".tsy", 1);
  EXPECT_EQ(file.RecordCount(), 7);
}

TEST_F(MemoryFileTest, AFileOf2GiBIsRefusedBecausePositionsAre32BitSigned) {
  const std::string path = machine.PathOf("huge.tsy");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 31), 0);  // sparse: takes no disk
  ::close(fd);
  EXPECT_FALSE(file.Open(console, "huge.tsy", 1));
  EXPECT_EQ(file.FirstChunk(), nullptr);
  EXPECT_THROW(OpenDocumentOrStop(console, "huge", file, ".tsy", 1), ProgramExit);
  EXPECT_EQ(machine.RowBytes(7, 20, 23), "Unable to open huge.tsy");
}

TEST_F(MemoryFileTest, AFileThatCannotBeWrittenStillOpens) {
  // A running program cannot be opened for writing, not even by the superuser
  // (ETXTBSY), so this holds wherever the tests run.
  EXPECT_TRUE(file.Open(console, "/proc/self/exe", 1));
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
  EXPECT_FALSE(file.Open(console, path, 1));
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
}

TEST_F(MemoryFileTest, LoadFromBytesChunksLikeAFile) {
  std::vector<std::uint8_t> bytes(60030);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 46);
  ASSERT_TRUE(file.Load(console, bytes, 46));
  EXPECT_EQ(ChunkSizes(), (std::vector<std::size_t>{59984, 46}));
  std::vector<std::uint8_t> record(46);
  file.ReadRecord(1304, record);
  EXPECT_EQ(record, std::vector<std::uint8_t>(46, 1304 % 256));
  machine.SetLargestFreeBlock(60029);
  EXPECT_FALSE(file.Load(console, bytes, 46));
  EXPECT_EQ(file.FirstChunk(), nullptr);
}

}  // namespace
}  // namespace tessary::document
