/*
 * Checks that WriteWholeNewFile puts a new regular file in place of whatever stands at a name, or
 * fails and leaves that name as it was. Each test prepares the directory of an EmulatedMachine,
 * makes one write and then compares both the contents and the list of names, so that a temporary
 * file left behind shows up. The parameterized cases cover writes that succeed; the two tests
 * after them cover failures before and during the write or at the rename.
 */
#include "platform/whole_new_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"

namespace tessary::platform {
namespace {

// The names in the machine's directory, sorted.
std::vector<std::string> Entries(const EmulatedMachine& machine) {
  std::vector<std::string> names;
  // Does not descend: a directory counts as one name, whatever it holds.
  for (const auto& entry : std::filesystem::directory_iterator(machine.Directory())) {
    names.push_back(entry.path().filename().string());
  }
  // The order of a directory listing is unspecified, so without sorting the comparisons could fail
  // by chance.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRegularNotLink(const std::string& path) {
  struct stat info {};
  // lstat looks at the name itself. With stat, a link to a regular file would pass as one.
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct StandingCase {
  const char* name;
  // What stands at "out.html" before the write.
  std::function<void(EmulatedMachine&)> plant;
  // Must be sorted, as Entries returns it, and must include "victim", which the test makes in
  // every case.
  std::vector<std::string> entriesAfter;
};

class WholeNewFileTest : public testing::TestWithParam<StandingCase> {};

TEST_P(WholeNewFileTest, TheNameBecomesANewRegularFileAndNothingIsWrittenThrough) {
  EmulatedMachine machine;
  // Written before the planting, so that a planted link has a real file to point to and a write
  // through it would show.
  machine.WriteFile("victim", "precious");
  GetParam().plant(machine);
  ASSERT_TRUE(WriteWholeNewFile(machine.Files(), "out.html", "<p>new</p>\n"));
  EXPECT_TRUE(IsRegularNotLink(machine.PathOf("out.html")));
  EXPECT_EQ(machine.ReadFile("out.html"), "<p>new</p>\n");
  EXPECT_EQ(machine.ReadFile("victim"), "precious");
  // No temporary file is left, and a dangling link's target is never made.
  EXPECT_EQ(Entries(machine), GetParam().entriesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, WholeNewFileTest,
    testing::Values(StandingCase{"Nothing", [](EmulatedMachine&) {}, {"out.html", "victim"}},
                    StandingCase{
                        "OldFile",
                        [](EmulatedMachine& m) { m.WriteFile("out.html", "old and longer text"); },
                        {"out.html", "victim"}},
                    StandingCase{"LinkToAFile",
                                 [](EmulatedMachine& m) {
                                   // The target is relative and resolves in the link's own
                                   // directory, so this points to the "victim" beside it.
                                   ASSERT_EQ(::symlink("victim", m.PathOf("out.html").c_str()), 0);
                                 },
                                 {"out.html", "victim"}},
                    StandingCase{"DanglingLink",
                                 [](EmulatedMachine& m) {
                                   // Nothing named "made" exists; opening the link to create a
                                   // file would make it, and the list of names would show it.
                                   ASSERT_EQ(::symlink("made", m.PathOf("out.html").c_str()), 0);
                                 },
                                 {"out.html", "victim"}},
                    // The first names the new file would take are planted too.
                    StandingCase{"TemporaryNamesPlanted",
                                 [](EmulatedMachine& m) {
                                   ASSERT_EQ(::symlink("victim", m.PathOf("out.html-a").c_str()),
                                             0);
                                   m.WriteFile("out.html-b", "someone's");
                                   int next = 0;
                                   // Gives "-a", "-b", "-c" in turn, the captured counter moving
                                   // on with each call. The first two names are taken, so
                                   // "out.html-c" is the first free one; it is gone afterwards
                                   // because it was renamed, while the planted two stay.
                                   m.Files().SetSuffixSource([next]() mutable {
                                     return std::string("-") + static_cast<char>('a' + next++);
                                   });
                                 },
                                 {"out.html", "out.html-a", "out.html-b", "victim"}}),
    [](const testing::TestParamInfo<StandingCase>& each) { return std::string(each.param.name); });

TEST(WholeNewFile, AFailedStepRemovesTheNewFileAndLeavesTheNameAsItWas) {
  {
    // A directory of that name that holds something: the rename cannot replace it.
    EmulatedMachine machine;
    std::filesystem::create_directory(machine.PathOf("out.html"));
    machine.WriteFile("out.html/inside", "kept");
    EXPECT_FALSE(WriteWholeNewFile(machine.Files(), "out.html", "text"));
    EXPECT_EQ(Entries(machine), std::vector<std::string>{"out.html"});
    EXPECT_EQ(machine.ReadFile("out.html/inside"), "kept");
  }
  {
    // Every name the new file could take is taken.
    EmulatedMachine machine;
    machine.WriteFile("out.html-x", "taken");
    // The same suffix every time, so each attempt meets the taken name and the call has to give up
    // instead of trying for ever.
    machine.Files().SetSuffixSource([] { return std::string("-x"); });
    EXPECT_FALSE(WriteWholeNewFile(machine.Files(), "out.html", "text"));
    EXPECT_EQ(Entries(machine), std::vector<std::string>{"out.html-x"});
  }
}

TEST(WholeNewFile, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  EmulatedMachine machine;
  machine.WriteFile("out.html", "old");
  // A file-size limit stops the write part way, as a full disk would; in a child,
  // so that the limit ends with it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Far below the 4096 bytes written next, so the limit is hit after the write has begun.
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The result travels to the parent as an exit status, 3 for a failed write. _exit runs no
    // destructors or exit handlers, so the child does not clean up what the parent still uses.
    const bool written = WriteWholeNewFile(machine.Files(), "out.html", std::string(4096, 'x'));
    ::_exit(written ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Going past the limit raises SIGXFSZ, which by default kills the process; a normal exit shows
  // that the failure came back as an error instead.
  ASSERT_TRUE(WIFEXITED(status)) << "the limit must fail the write, not end the process";
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(machine.ReadFile("out.html"), "old");
  EXPECT_EQ(Entries(machine), std::vector<std::string>{"out.html"});
}

}  // namespace
}  // namespace tessary::platform
