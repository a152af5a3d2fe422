/*
 * Checks DOS-style file access on a real directory: first the pattern matching and the packed time
 * stamps, which need no files, then the DosFiles object of an EmulatedMachine. A test lays out
 * files, links and FIFOs through the machine or plain POSIX calls, runs DosFiles operations, and
 * compares results, the last error or fault, and what is on disk. Relative names are looked up in
 * the machine's directory. New files are also entered in the table of cleanup paths, state that
 * lies outside DosFiles, so one test calls RemoveCleanupPaths itself to play a fatal end.
 */
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cleanup_paths.h"
#include "platform/emulated/emulated_machine.h"

namespace tessary::platform {
namespace {

TEST(DosPatternTest, MatchesWildcardsIgnoringCase) {
  // A '*' may stand for nothing, so "*.tsy" takes ".tsy". The whole name must be used up, which
  // rules out "guide.tsyx", and so must the whole pattern: in "a*b*c" against "aXbY" the final c
  // finds no partner.
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.tsy", "guide.tsy", true}, {"*.tsy", "GUIDE.TSY", true}, {"*.tsy", "guide.tsyx", false},
      {"*.tsy", ".tsy", true},      {"*.tsy", "guide.ts", false}, {"g?ide.*", "Guide.txt", true},
      {"*", "anything", true},      {"a*b*c", "aXbYc", true},     {"a*b*c", "aXbY", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(DosStampTest, PacksDateHighAndTimeLowAtTwoSeconds) {
  // 2026-12-22 13:45:59: seconds count in units of two.
  const std::uint32_t stamp = PackDosStamp(2026, 12, 22, 13, 45, 59);
  // The year counts from 1980, so 2026 is 46, from bit 9 up; month 12 starts at bit 5 and day 22
  // fills the low five bits.
  EXPECT_EQ(stamp >> 16, static_cast<std::uint32_t>((46 << 9) | (12 << 5) | 22));
  // Hour 13 starts at bit 11, minute 45 at bit 5, and 59 seconds become 59 / 2 = 29. Second 58
  // gives 29 as well and so the same stamp, while 57 gives 28 and a smaller one.
  EXPECT_EQ(stamp & 0xFFFF, static_cast<std::uint32_t>((13 << 11) | (45 << 5) | 29));
  EXPECT_EQ(PackDosStamp(2026, 12, 22, 13, 45, 58), stamp);
  EXPECT_LT(PackDosStamp(2026, 12, 22, 13, 45, 57), stamp);
  // With the date in the high half, stamps compare in order of time: a late hour on 30 November
  // stays below midnight of 1 December.
  EXPECT_LT(PackDosStamp(2026, 11, 30, 23, 59, 59), PackDosStamp(2026, 12, 1, 0, 0, 0));
}

// GoogleTest builds the fixture anew for each test, so no test sees another's machine. `machine`
// has to be declared before `files`: members are initialised in that order, and the reference is
// bound to an object the machine hands out.
class DosFilesTest : public ::testing::Test {
 protected:
  EmulatedMachine machine;
  DosFiles& files = machine.Files();
};

TEST_F(DosFilesTest, FindsANameThatDiffersOnlyInCaseWhenTheExactOneIsMissing) {
  machine.WriteFile("GUIDE.TSY", "upper");
  const auto handle = files.Open("guide.tsy", DosFiles::Access::Read);
  ASSERT_TRUE(handle.has_value());
  std::uint8_t bytes[5] = {};
  EXPECT_EQ(files.Read(*handle, bytes), 5u);
  EXPECT_TRUE(files.Close(*handle));
  // The exact name wins when both exist.
  machine.WriteFile("guide.tsy", "lower");
  // Both spellings exist at this point, which takes a file system that tells case apart.
  EXPECT_EQ(files.Resolve("guide.tsy"), machine.PathOf("guide.tsy"));
}

TEST_F(DosFilesTest, TrailingBlanksAreNotPartOfAName) {
  machine.WriteFile("manual.tsy", "x");
  EXPECT_TRUE(files.Open("manual.tsy  ", DosFiles::Access::Read).has_value());
}

TEST_F(DosFilesTest, OpenFailsForMissingFilesAndDirectories) {
  std::filesystem::create_directory(machine.PathOf("dir.tsy"));
  EXPECT_FALSE(files.Open("missing.tsy", DosFiles::Access::Read).has_value());
  EXPECT_EQ(files.LastError(), kDosFileNotFound);
  EXPECT_FALSE(files.Open("dir.tsy", DosFiles::Access::Read).has_value());
}

TEST_F(DosFilesTest, ReadOnlyFilesOpenForReadingOnly) {
  machine.WriteFile("ro.tsy", "x");
  ::chmod(machine.PathOf("ro.tsy").c_str(), 0444);
  EXPECT_TRUE(files.Open("ro.tsy", DosFiles::Access::Read).has_value());
  if (::geteuid() != 0) {  // root may write anything
    EXPECT_FALSE(files.Open("ro.tsy", DosFiles::Access::ReadWrite).has_value());
  }
}

TEST_F(DosFilesTest, CreateWriteRenameReplaceInOneStep) {
  machine.WriteFile("doc.ndx", "old");
  const auto handle = files.Create("doc.tmp");
  ASSERT_TRUE(handle.has_value());
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  EXPECT_TRUE(files.Write(*handle, bytes));
  EXPECT_TRUE(files.Close(*handle));
  // A handle is good for one close; the second reports failure.
  EXPECT_FALSE(files.Close(*handle));
  // The target already exists and is replaced: its old content gives way to the new, and the
  // temporary name is gone.
  EXPECT_TRUE(files.Rename("doc.tmp", "doc.ndx"));
  EXPECT_EQ(machine.ReadFile("doc.ndx"), "new");
  EXPECT_FALSE(files.IsRegularFile("doc.tmp"));
}

TEST_F(DosFilesTest, CreateNewNeverTakesAnExistingNameNorFollowsALink) {
  machine.WriteFile("victim", "precious");
  ASSERT_EQ(::symlink("victim", machine.PathOf("doc.ndx-a").c_str()), 0);
  ASSERT_EQ(::symlink("gone", machine.PathOf("doc.ndx-b").c_str()), 0);  // dangling
  machine.WriteFile("doc.ndx-c", "someone's");
  // The first three names are taken in three ways: a link to a real file, a dangling link and a
  // plain file. Opening through "-a" could damage victim, and through "-b" it would create gone,
  // so both are checked afterwards. The fourth name is free, so four suffixes are enough.
  const std::vector<std::string> suffixes = {"-a", "-b", "-c", "-d"};
  std::size_t next = 0;
  files.SetSuffixSource([&] { return suffixes[next++]; });
  std::string created;
  const auto handle = files.CreateNew("doc.ndx", created);
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ(created, "doc.ndx-d");
  EXPECT_TRUE(files.Close(*handle));
  EXPECT_EQ(machine.ReadFile("victim"), "precious");
  EXPECT_FALSE(std::filesystem::exists(machine.PathOf("gone")));
  EXPECT_EQ(machine.ReadFile("doc.ndx-c"), "someone's");
}

TEST_F(DosFilesTest, CreateNewGivesUpWhenEveryNameIsTaken) {
  machine.WriteFile("doc.ndx-x", "taken");
  int tries = 0;
  // The same suffix each time makes every try collide. CreateNew has to limit its tries, or this
  // test would never end; the count shows that it does not stop at the first.
  files.SetSuffixSource([&] {
    ++tries;
    return std::string("-x");
  });
  std::string created;
  EXPECT_FALSE(files.CreateNew("doc.ndx", created).has_value());
  EXPECT_GT(tries, 1);
  EXPECT_EQ(machine.ReadFile("doc.ndx-x"), "taken");
}

// A new file is removed by a fatal end until it is renamed into place or removed;
// after that it is forgotten, so that rebuild after rebuild (more than the table's
// slots) still registers the next one.
TEST_F(DosFilesTest, ANewFileIsRemovedAtAFatalEndUntilRenamedOrRemoved) {
  std::string created;
  std::optional<DosFiles::Handle> handle = files.CreateNew("doc.ndx", created);
  ASSERT_TRUE(handle.has_value());
  files.Close(*handle);
  // Nothing has renamed or removed the file yet, so its path is still in the table and the file
  // goes.
  RemoveCleanupPaths();
  EXPECT_FALSE(std::filesystem::exists(machine.PathOf(created)));

  // Even rounds rename and odd ones remove, nine of each. The table holds 8, so either kind alone
  // would fill it if its entries were not given back.
  for (int round = 0; round < 18; ++round) {
    handle = files.CreateNew("doc.ndx", created);
    ASSERT_TRUE(handle.has_value()) << "round " << round;
    files.Close(*handle);
    if (round % 2 == 0) {
      ASSERT_TRUE(files.Rename(created, "doc.ndx"));
    } else {
      ASSERT_TRUE(files.Remove(created));
    }
  }
  handle = files.CreateNew("doc.ndx", created);
  ASSERT_TRUE(handle.has_value());
  files.Close(*handle);
  // Tells both mistakes apart: a renamed file whose entry was kept would vanish here, and a last
  // file that found no slot would stay.
  RemoveCleanupPaths();
  EXPECT_TRUE(std::filesystem::exists(machine.PathOf("doc.ndx"))) << "a renamed file was removed";
  EXPECT_FALSE(std::filesystem::exists(machine.PathOf(created)))
      << "the last one was not registered";
}

TEST_F(DosFilesTest, RandomNewNamesDiffer) {
  std::string first;
  std::string second;
  // No suffix source is set, so the built-in one supplies what follows "doc.ndx-".
  const auto a = files.CreateNew("doc.ndx", first);
  const auto b = files.CreateNew("doc.ndx", second);
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with("doc.ndx-"));
  files.Close(*a);
  files.Close(*b);
}

TEST_F(DosFilesTest, OnlyRegularFilesOpenAndAFifoDoesNotBlock) {
  ASSERT_EQ(::mkfifo(machine.PathOf("pipe.tsy").c_str(), 0644), 0);
  std::filesystem::create_directory(machine.PathOf("dir.tsy"));
  machine.WriteFile("target.tsy", "x");
  ASSERT_EQ(::symlink("target.tsy", machine.PathOf("link.tsy").c_str()), 0);
  for (const DosFiles::Access access : {DosFiles::Access::Read, DosFiles::Access::ReadWrite}) {
    // A blocking open of a FIFO for reading waits for a writer. There is none here, so an Open
    // that blocked would hang the test instead of failing it.
    EXPECT_FALSE(files.Open("pipe.tsy", access).has_value());
    EXPECT_EQ(files.LastFault(), DosFiles::Fault::NotRegular);
    EXPECT_FALSE(files.Open("dir.tsy", access).has_value());
    EXPECT_EQ(files.LastFault(), DosFiles::Fault::NotRegular);
  }
  EXPECT_FALSE(files.Open("missing.tsy", DosFiles::Access::Read).has_value());
  EXPECT_EQ(files.LastFault(), DosFiles::Fault::Missing);
  // A link is judged by what it leads to, so one to a regular file opens. The handle is a POSIX
  // descriptor, which lets fcntl read its flags.
  const auto handle = files.Open("link.tsy", DosFiles::Access::Read);
  ASSERT_TRUE(handle.has_value());
  // The descriptor blocks again as a regular file's does.
  EXPECT_EQ(::fcntl(*handle, F_GETFL) & O_NONBLOCK, 0);
  files.Close(*handle);
}

TEST_F(DosFilesTest, AnExactNameIsNotMatchedInAnotherCase) {
  machine.WriteFile("Guide.NDX", "other");
  // Match::Exact turns off the search in other cases: Guide.NDX is there, yet the fault is
  // Missing.
  EXPECT_FALSE(files.Open("guide.ndx", DosFiles::Access::Read, DosFiles::Match::Exact));
  EXPECT_EQ(files.LastFault(), DosFiles::Fault::Missing);
  machine.WriteFile("new", "mine");
  // Rename takes its target literally too: it makes guide.ndx beside Guide.NDX instead of
  // replacing that file.
  EXPECT_TRUE(files.Rename("new", "guide.ndx"));
  EXPECT_EQ(machine.ReadFile("Guide.NDX"), "other");
  EXPECT_EQ(machine.ReadFile("guide.ndx"), "mine");
  // Two files differ from this name only in case, and Remove touches neither.
  EXPECT_FALSE(files.Remove("GUIDE.ndx"));
  EXPECT_EQ(machine.ReadFile("Guide.NDX"), "other");
}

TEST_F(DosFilesTest, TimesAreTheFilesModificationAndStatusChangeToTheNanosecond) {
  machine.WriteFile("doc.tsy", "x");
  // utimensat takes the access time first and the modification time second. The second entry
  // becomes 1'000'000'000 * 10^9 + 123'456'789 nanoseconds. The change time cannot be set this
  // way; the system sets it to the present, which is why it comes out later.
  const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, machine.PathOf("doc.tsy").c_str(), times, 0), 0);
  const auto handle = files.Open("doc.tsy", DosFiles::Access::Read);
  ASSERT_TRUE(handle.has_value());
  const std::optional<DosFiles::Times> found = files.TimesOf(*handle);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->modified, 1'000'000'000'123'456'789);
  // Setting the modification time back changed the status now.
  EXPECT_GT(found->changed, found->modified);
  files.Close(*handle);
}

// Two files written in one clock tick of the file system carry the same time; the
// later one is stamped past the earlier's times, and a file already later is left.
TEST_F(DosFilesTest, StampAfterMakesAFileLaterThanTimesOfTheSameTick) {
  const std::string path = machine.PathOf("doc.ndx");
  // Writes through POSIX, not through DosFiles. The ASSERT macros return from the enclosing
  // function, so they leave only this lambda, which must therefore return void.
  const auto write = [&path] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
  };
  write();
  const auto handle = files.Open("doc.ndx", DosFiles::Access::Read);
  ASSERT_TRUE(handle.has_value());
  const DosFiles::Times own = *files.TimesOf(*handle);
  // The file's own times are the closest case of a shared tick: the new stamp has to pass both the
  // modification and the change time just read.
  ASSERT_TRUE(files.StampAfter(*handle, own));
  const DosFiles::Times stamped = *files.TimesOf(*handle);
  EXPECT_GT(stamped.modified, std::max(own.modified, own.changed));
  // Already later than long-past times: nothing to do, the time stays.
  const DosFiles::Times past{1'000'000'000, 1'000'000'000};
  ASSERT_TRUE(files.StampAfter(*handle, past));
  EXPECT_EQ(files.TimesOf(*handle)->modified, stamped.modified);
  files.Close(*handle);
}

TEST_F(DosFilesTest, SearchListsMatchingRegularFilesSortedWithHiddenOnesAndNoDirectories) {
  machine.WriteFile("b.tsy", "");
  machine.WriteFile("A.TSY", "");
  machine.WriteFile(".hidden.tsy", "");
  machine.WriteFile("notes.txt", "");
  std::filesystem::create_directory(machine.PathOf("sub.tsy"));
  std::filesystem::create_symlink(machine.PathOf("b.tsy"), machine.PathOf("link.tsy"));
  std::filesystem::create_symlink(machine.PathOf("sub.tsy"), machine.PathOf("dirlink.tsy"));
  // The order is by byte: '.' comes before 'A', and 'A' before 'b'. A link counts as what it leads
  // to, so link.tsy is listed and dirlink.tsy is not.
  EXPECT_EQ(files.Search("*.tsy"),
            (std::vector<std::string>{".hidden.tsy", "A.TSY", "b.tsy", "link.tsy"}));
  // A directory that does not exist gives an empty list.
  EXPECT_TRUE(files.Search("nowhere/*.tsy").empty());
}

TEST_F(DosFilesTest, StampsFollowTheModificationTime) {
  machine.WriteFile("doc.tsy", "");
  const auto before = files.PackedStamp("doc.tsy");
  ASSERT_TRUE(before.has_value());
  const auto when = std::filesystem::last_write_time(machine.PathOf("doc.tsy"));
  // Four seconds are two units of the stamp, so the difference survives the rounding; a single
  // second could leave the stamp as it was.
  std::filesystem::last_write_time(machine.PathOf("doc.tsy"), when + std::chrono::seconds(4));
  EXPECT_GT(*files.PackedStamp("doc.tsy"), *before);
  EXPECT_FALSE(files.PackedStamp("missing").has_value());
}

// The change time of a link itself, as lstat gives it.
std::int64_t LinkChanged(const std::string& path) {
  // Zeroed first, so a failed lstat yields 0 along with the recorded failure.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  // Whole nanoseconds, the unit in which LinksChangedOnTheWay answers.
  return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
}

TEST_F(DosFilesTest, LinksOnTheWayGiveTheLatestChangeOfThoseResolved) {
  std::filesystem::create_directories(machine.PathOf("v1"));
  machine.WriteFile("v1/doc.tsy", "text");
  EXPECT_EQ(files.LinksChangedOnTheWay("v1/doc.tsy"), 0);  // no link at all
  // Four links that lead to v1/doc.tsy: dir through a directory, doc.tsy by way of dir, up.tsy
  // with a ".." and whole.tsy by an absolute path to doc.tsy.
  ASSERT_EQ(::symlink("v1", machine.PathOf("dir").c_str()), 0);
  ASSERT_EQ(::symlink("dir/doc.tsy", machine.PathOf("doc.tsy").c_str()), 0);
  ASSERT_EQ(::symlink("../v1/doc.tsy", machine.PathOf("v1/up.tsy").c_str()), 0);
  ASSERT_EQ(::symlink(machine.PathOf("doc.tsy").c_str(), machine.PathOf("whole.tsy").c_str()), 0);
  const std::int64_t dir = LinkChanged(machine.PathOf("dir"));
  const std::int64_t doc = LinkChanged(machine.PathOf("doc.tsy"));
  const std::int64_t up = LinkChanged(machine.PathOf("v1/up.tsy"));
  const std::int64_t whole = LinkChanged(machine.PathOf("whole.tsy"));
  EXPECT_EQ(files.LinksChangedOnTheWay("dir/doc.tsy"), dir);
  // The way goes from doc.tsy to dir/doc.tsy and then through dir to v1, so two links count and
  // the later change wins. For whole.tsy there is one more in front.
  EXPECT_EQ(files.LinksChangedOnTheWay("doc.tsy"), std::max(dir, doc));
  EXPECT_EQ(files.LinksChangedOnTheWay("dir/up.tsy"), std::max(dir, up));  // ".." after a link
  EXPECT_EQ(files.LinksChangedOnTheWay(machine.PathOf("whole.tsy")), std::max({dir, doc, whole}));
  // A way that cannot be resolved trusts nothing.
  ASSERT_EQ(::symlink("loop", machine.PathOf("loop").c_str()), 0);
  // The link leads to itself and so never ends. The answer is nullopt, not 0, since 0 means that
  // the way was resolved and holds no link. A missing last part is treated like the loop.
  EXPECT_EQ(files.LinksChangedOnTheWay("loop"), std::nullopt);
  EXPECT_EQ(files.LinksChangedOnTheWay("dir/missing.tsy"), std::nullopt);
}

TEST_F(DosFilesTest, AnUnnamedFileShowsNowhereUntilItIsNamedAndThenNeverOverAnotherName) {
  const auto handle = files.CreateUnnamed("doc.ndx");
  if (!handle) GTEST_SKIP() << "this file system makes no unnamed files";
  // Lists all entries of the directory, sorted because directory_iterator promises no order.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Directory())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::uint8_t bytes[] = {'i', 'n', 'd', 'e', 'x'};
  ASSERT_TRUE(files.Write(*handle, bytes));
  // The data is written, yet the directory has no entry for it. This relies on the machine
  // starting with an empty directory.
  EXPECT_TRUE(names().empty());
  machine.WriteFile("doc.ndx-taken", "someone's");
  const std::vector<std::string> suffixes = {"-taken", "-mine"};
  std::size_t next = 0;
  // The index stops at the last suffix, so further calls would repeat "-mine" and not run past the
  // list.
  files.SetSuffixSource([&] { return suffixes[std::min(next++, suffixes.size() - 1)]; });
  std::string created;
  // The first try meets doc.ndx-taken and must leave it alone; the second name is free.
  ASSERT_TRUE(files.NameUnnamed(*handle, "doc.ndx", created));
  EXPECT_EQ(created, "doc.ndx-mine");
  EXPECT_TRUE(files.Close(*handle));
  EXPECT_EQ(machine.ReadFile("doc.ndx-taken"), "someone's");
  EXPECT_EQ(machine.ReadFile("doc.ndx-mine"), "index");
  EXPECT_EQ(names(), (std::vector<std::string>{"doc.ndx-mine", "doc.ndx-taken"}));
}

TEST_F(DosFilesTest, RenameOverFileReplacesFilesAndLinksButNothingElse) {
  machine.WriteFile("old", "old");
  ASSERT_EQ(::symlink("old", machine.PathOf("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(machine.PathOf("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(machine.PathOf("dir").c_str(), 0755), 0);
  for (const char* target : {"old", "link", "missing"}) {
    // Written anew in each round, as the rename uses the file up. Its content is the target's
    // name, so reading the target shows whether this round's file arrived. With "missing" there is
    // nothing to replace, and that succeeds too.
    machine.WriteFile("new", target);
    EXPECT_TRUE(files.RenameOverFile("new", target)) << target;
    EXPECT_EQ(machine.ReadFile(target), target);
  }
  machine.WriteFile("new", "new");
  for (const char* target : {"fifo", "dir"}) {
    // POSIX rename would replace a FIFO without complaint, so that refusal has to come from
    // RenameOverFile itself. After a refusal the source must still be there, whole.
    EXPECT_FALSE(files.RenameOverFile("new", target)) << target;
    EXPECT_EQ(machine.ReadFile("new"), "new");
  }
  struct stat info {};
  // lstat looks at the names themselves and confirms that both targets kept their type.
  ASSERT_EQ(::lstat(machine.PathOf("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::lstat(machine.PathOf("dir").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

}  // namespace
}  // namespace tessary::platform
