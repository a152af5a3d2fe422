/*
 * Checks how file events become one settled change. ChangeSettle is tested alone on a timeline of
 * given milliseconds: a noted change is due after 50 ms of quiet and can be taken once. FileWatch
 * is tested on real files: Watch comes first, then an edit, then ReadEvents with the time to count
 * from, and last MsUntilSettled and TakeSettled. The times are plain arguments, so no test sleeps.
 */
#include "platform/file_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_directory.h"

namespace tessary::platform {
namespace {

namespace fs = std::filesystem;
using test_support::TempDirectory;

TEST(ChangeSettle, AChangeCountsOnceAfterQuietAndAWriteInProgressHoldsItBack) {
  struct Step {
    char what;  // n: Note, p: Postpone, t: Take
    std::int64_t at;
    // -1 means that no change is pending. A change that is overdue reads 0 and not a negative
    // number, as at 60 when it was due at 50.
    int msLeft;  // after the step (for t: before it)
    bool taken;
  };
  const struct {
    const char* name;
    // Both Note and Postpone move the due time to 50 ms after themselves: a change at 0 with a
    // write at 45 is due at 95, so 35 ms are left at 60. Postpone with nothing pending starts
    // nothing.
    std::vector<Step> steps;
  } cases[] = {
      {"settles 50 ms after", {{'n', 100, 50, false}, {'t', 149, 1, false}, {'t', 150, 0, true}}},
      {"taken once", {{'n', 0, 50, false}, {'t', 60, 0, true}, {'t', 200, -1, false}}},
      {"a later event waits again",
       {{'n', 0, 50, false}, {'n', 40, 50, false}, {'t', 60, 30, false}, {'t', 90, 0, true}}},
      {"a write holds a change back",
       {{'n', 0, 50, false}, {'p', 45, 50, false}, {'t', 60, 35, false}, {'t', 95, 0, true}}},
      {"a write alone is no change", {{'p', 0, -1, false}, {'t', 500, -1, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeSettle settle;
    for (const Step& step : c.steps) {
      if (step.what == 't') {
        // Read before Take, because a successful Take clears the change and MsLeft would then give
        // -1.
        EXPECT_EQ(settle.MsLeft(step.at), step.msLeft) << "at " << step.at;
        EXPECT_EQ(settle.Take(step.at), step.taken) << "at " << step.at;
      } else {
        step.what == 'n' ? settle.Note(step.at) : settle.Postpone(step.at);
        EXPECT_EQ(settle.MsLeft(step.at), step.msLeft) << "at " << step.at;
      }
    }
  }
}

// The events that reach the watch are read at once: the kernel queues them as the
// call that makes them returns. Times are given, so nothing waits.
TEST(FileWatch, SeesWritesRenamesAndRemovalsOfTheFileAndNothingElse) {
  const struct {
    const char* name;
    // The edit; a descriptor it leaves open until the look is over, or -1.
    std::function<int(const TempDirectory&)> edit;
    bool changed;
  } cases[] = {
      {"written in place", [](const TempDirectory& d) { return d.Write("doc.tsy", "new"), -1; },
       true},
      {"renamed over",
       [](const TempDirectory& d) {
         // Writing the neighbour does not count by itself; the rename onto the watched name does.
         d.Write("doc.tsy.new", "new");
         fs::rename(d.PathOf("doc.tsy.new"), d.PathOf("doc.tsy"));
         return -1;
       },
       true},
      {"removed", [](const TempDirectory& d) { return fs::remove(d.PathOf("doc.tsy")), -1; }, true},
      {"its mode changed",
       [](const TempDirectory& d) {
         fs::permissions(d.PathOf("doc.tsy"), fs::perms::owner_read);
         return -1;
       },
       true},
      {"another file written", [](const TempDirectory& d) { return d.Write("doc.ndx", "x"), -1; },
       false},
      {"a file whose name begins alike",
       [](const TempDirectory& d) { return d.Write("doc.tsy~", "x"), -1; }, false},
      {"a write not yet closed",
       [](const TempDirectory& d) {
         const int fd = ::open(d.PathOf("doc.tsy").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         EXPECT_EQ(::write(fd, "more", 4), 4);
         // Returned open, since closing it would end the write and make it a change before the
         // checks are done.
         return fd;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDirectory directory;
    // Written before the watch begins, so that creating the file is not among the events.
    directory.Write("doc.tsy", "old");
    FileWatch watch;
    ASSERT_TRUE(watch.Watch(directory.PathOf("doc.tsy"))) << watch.Error();
    EXPECT_EQ(watch.MsUntilSettled(0), -1);
    const int open = c.edit(directory);
    watch.ReadEvents(1000);
    EXPECT_EQ(watch.MsUntilSettled(1000), c.changed ? 50 : -1);
    // One millisecond short of 1000 + 50.
    EXPECT_FALSE(watch.TakeSettled(1049));
    EXPECT_EQ(watch.TakeSettled(1050), c.changed);
    EXPECT_FALSE(watch.TakeSettled(2000)) << "once";
    if (open >= 0) ::close(open);
  }
}

TEST(FileWatch, FollowsADocumentThroughItsLinkIntoTheTargetsDirectory) {
  const TempDirectory directory;
  fs::create_directories(directory.PathOf("real"));
  directory.Write("real/doc.tsy", "old");
  fs::create_symlink("real/doc.tsy", directory.PathOf("doc.tsy"));
  FileWatch watch;
  ASSERT_TRUE(watch.Watch(directory.PathOf("doc.tsy"))) << watch.Error();
  // Written by its real path, so the event arises in `real` and not in the directory that holds
  // the link.
  directory.Write("real/doc.tsy", "new");
  watch.ReadEvents(0);
  EXPECT_TRUE(watch.TakeSettled(50));
  // The link switched to another file is a change too.
  directory.Write("real/other.tsy", "other");
  // create_symlink fails on a name that exists, so the old link has to go first. Both steps are
  // read in one batch and settle together at 150.
  fs::remove(directory.PathOf("doc.tsy"));
  fs::create_symlink("real/other.tsy", directory.PathOf("doc.tsy"));
  watch.ReadEvents(100);
  EXPECT_TRUE(watch.TakeSettled(150));
}

TEST(FileWatch, ADirectoryThatCannotBeWatchedIsARefusal) {
  FileWatch watch;
  EXPECT_FALSE(watch.Watch("/nonexistent-directory-of-tessary/doc.tsy"));
  EXPECT_FALSE(watch.Error().empty());
  // A refused watch leaves no descriptor for a caller to poll.
  EXPECT_EQ(watch.Descriptor(), -1);
}

}  // namespace
}  // namespace tessary::platform
