#include "platform/directory_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos_files.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::platform {
namespace {

// Kept listings answer as a fresh read of the directory does, and read each
// directory once however many names are asked for in it.
TEST(DirectoryListingsTest, AnswersAsAFreshReadAndReadsEachDirectoryOnce) {
  EmulatedMachine machine;
  machine.WriteFile("Tool.COM", "");
  machine.WriteFile("tool.com", "");  // of the two, the first in byte order
  machine.WriteFile("Run.Bat", "");
  std::filesystem::create_directory(machine.PathOf("sub"));
  machine.WriteFile("sub/DATE", "");
  const std::string top = machine.Directory();
  const std::string sub = machine.PathOf("sub");
  const struct {
    std::string directory;
    const char* leaf;
    const char* entry;
  } cases[] = {
      {top, "TOOL.com", "Tool.COM"}, {top, "run.bat", "Run.Bat"}, {top, "RUN.BAT", "Run.Bat"},
      {top, "run.ba", ""},           {top, "date", ""},           {sub, "date", "DATE"},
      {sub, "date.com", ""},         {top + "/none", "x", ""},
  };
  DirectoryListings listings;
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : cases) {
      EXPECT_EQ(FindEntryIgnoringCase(c.directory, c.leaf), c.entry) << c.leaf;
      EXPECT_EQ(listings.EntryLike(c.directory, c.leaf), c.entry) << c.leaf;
    }
  }
  EXPECT_EQ(listings.DirectoriesRead(), 3u);  // top, sub and the one that is not there
}

TEST(DirectoryListingsTest, DosFilesThatShareListingsReadADirectoryOnceForAllOfThem) {
  EmulatedMachine machine;
  std::filesystem::create_directory(machine.PathOf("bin"));
  machine.WriteFile("bin/Clock.Exe", "");
  const auto listings = std::make_shared<DirectoryListings>();
  DosFiles first(machine.Directory());
  DosFiles second(machine.Directory());
  first.RememberListings(listings);
  second.RememberListings(listings);
  for (int n = 0; n < 50; ++n) {
    EXPECT_FALSE(first.IsRegularFile("bin/tool" + std::to_string(n) + ".com"));
  }
  EXPECT_TRUE(first.IsRegularFile("bin/CLOCK.EXE"));
  EXPECT_EQ(second.Resolve("bin/clock.exe"), machine.PathOf("bin/Clock.Exe"));
  EXPECT_EQ(listings->DirectoriesRead(), 1u);
  // An exact name is found without any listing, as without kept listings.
  EXPECT_EQ(second.Resolve("bin/Clock.Exe"), machine.PathOf("bin/Clock.Exe"));
  EXPECT_EQ(listings->DirectoriesRead(), 1u);
}

}  // namespace
}  // namespace tessary::platform
