/*
 * Exercises FileMapping on real files: what a mapping shows, who sees writes to it, what happens
 * when the file shrinks under it, and how many can live at once. The fixture writes a file whose
 * bytes name their page, opens it read-only and keeps the descriptor until TearDown closes it.
 * Tests pass that descriptor and a length to Map, then look through Data.
 */
#include "platform/file_mapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace tessary::platform {
namespace {

class FileMappingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const int fd : open) ::close(fd);
  }
  // A file of `bytes` bytes that differ from page to page, open for reading.
  int OpenFile(std::size_t bytes, const std::string& name = "file") {
    const std::string path = Path(name);
    std::string content(bytes, '\0');
    // The letter follows the page number: offset 2 * 4096 gives 'c', and 3 * 4096 + 99 still lies
    // in page 3, so 'd'.
    for (std::size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>('a' + i / 4096 % 26);
    // The temporary stream closes at the end of this statement, so the content is flushed before
    // the file is opened again.
    std::ofstream(path, std::ios::binary) << content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) open.push_back(fd);
    return fd;
  }
  std::string Path(const std::string& name = "file") const { return directory.PathOf(name); }

  test_support::TempDirectory directory;
  std::vector<int> open;
};

TEST_F(FileMappingTest, HoldsTheFileAndWhatIsWrittenToItStaysOurs) {
  const int fd = OpenFile(3 * 4096 + 100);
  FileMapping mapping;
  ASSERT_TRUE(mapping.Map(fd, 3 * 4096 + 100));
  ASSERT_EQ(mapping.Size(), 3u * 4096 + 100);
  EXPECT_EQ(mapping.Data()[0], 'a');
  EXPECT_EQ(mapping.Data()[2 * 4096], 'c');
  EXPECT_EQ(mapping.Data()[3 * 4096 + 99], 'd');
  // The descriptor was opened O_RDONLY, yet the mapping must take writes.
  mapping.Data()[0] = 'Z';
  std::ifstream in(Path(), std::ios::binary);
  EXPECT_EQ(in.get(), 'a') << "a write to the mapping reached the file";
}

TEST_F(FileMappingTest, PagesAFileLostWhileMappedReadAsZeroBytes) {
  const int fd = OpenFile(4 * 4096);
  FileMapping mapping;
  ASSERT_TRUE(mapping.Map(fd, 4 * 4096));
  // Another program shortens the file to a page and a half.
  ASSERT_EQ(::truncate(Path().c_str(), 4096 + 2048), 0);
  // The file now ends at 6144, so offset 4196 is still backed, while pages 2 and 3 lie wholly
  // beyond the end.
  EXPECT_EQ(mapping.Data()[0], 'a');
  EXPECT_EQ(mapping.Data()[4096 + 100], 'b');  // the page the file still reaches into
  EXPECT_EQ(mapping.Data()[2 * 4096], 0);      // lost: read as a zero, not a crash
  EXPECT_EQ(mapping.Data()[4 * 4096 - 1], 0);
  mapping.Data()[3 * 4096] = 'Q';  // and what replaced them takes writes
  EXPECT_EQ(mapping.Data()[3 * 4096], 'Q');
}

TEST_F(FileMappingTest, APipeOrNothingIsNotMapped) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  open.push_back(ends[0]);
  open.push_back(ends[1]);
  FileMapping mapping;
  EXPECT_FALSE(mapping.Map(ends[0], 4096));
  EXPECT_EQ(mapping.Data(), nullptr);
  EXPECT_FALSE(mapping.Map(OpenFile(100), 0));
}

TEST_F(FileMappingTest, EveryEntryIsGivenBackWhenItsMappingGoes) {
  const int fd = OpenFile(4096);
  std::vector<FileMapping> held;
  for (;;) {
    FileMapping mapping;
    if (!mapping.Map(fd, 4096)) break;
    held.push_back(std::move(mapping));
    ASSERT_LT(held.size(), 1000u) << "no bound on the mappings";
  }
  ASSERT_FALSE(held.empty());
  const std::size_t most = held.size();
  held.pop_back();
  FileMapping again;
  EXPECT_TRUE(again.Map(fd, 4096));
  // A moved mapping keeps its entry: the lost-page guard still covers it.
  FileMapping moved = std::move(held.front());
  EXPECT_EQ(held.front().Data(), nullptr);
  held.clear();
  std::vector<FileMapping> refilled;
  // Two entries are still in use, by `again` and `moved`. If 8 was the most, clearing `held` freed
  // 6, so 6 maps succeed here and the next is refused.
  for (std::size_t n = 0; n + 2 < most; ++n) {
    refilled.emplace_back();
    EXPECT_TRUE(refilled.back().Map(fd, 4096)) << "an entry was not given back";
  }
  FileMapping over;
  EXPECT_FALSE(over.Map(fd, 4096));
}

}  // namespace
}  // namespace tessary::platform
