/*
 * Builds small trees of files, directories and links with chosen modes and owners, and checks the
 * verdict JudgeRunnable gives for a path in them. The table test makes a new Tree for each case it
 * runs, lets the case's `make` fill it, then judges one path. Cases that give something to another
 * user run only as root. A second test judges relative paths by moving the process's current
 * directory for a moment.
 */
#include "platform/file_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/emulated/emulated_machine.h"

namespace tessary::platform {
namespace {

namespace fs = std::filesystem;

// Another user's uid for the files a co-user plants; only root can give them away.
constexpr uid_t kOtherUser = 65534;

// Files below a private directory of the test's own; `chmod` and `chown` set
// what each case needs.
class Tree {
 public:
  std::string PathOf(const std::string& name) const { return machine_.PathOf(name); }

  void File(const std::string& name, mode_t mode = 0755) const {
    fs::create_directories(fs::path(PathOf(name)).parent_path());
    std::ofstream(PathOf(name)) << "#!/bin/sh\n";
    ::chmod(PathOf(name).c_str(), mode);
  }
  // Also used on a directory that File has already made: creating it again does nothing, and chmod
  // then sets the exact mode, which the umask does not reduce and which may include the sticky
  // bit.
  void Directory(const std::string& name, mode_t mode) const {
    fs::create_directories(PathOf(name));
    ::chmod(PathOf(name).c_str(), mode);
  }
  // A symbolic link at `name` to `target` ("@" at its start: below the tree).
  void Link(const std::string& name, const std::string& target) const {
    fs::create_directories(fs::path(PathOf(name)).parent_path());
    // "@bin/tool" becomes an absolute path in the tree. Without the "@" the text is stored as it
    // is, so "tool" is resolved beside the link and "/usr/bin/rm" names the system's file.
    const std::string to = target.starts_with('@') ? PathOf(target.substr(1)) : target;
    fs::create_symlink(to, PathOf(name));
  }
  void GiveAway(const std::string& name) const {
    // lchown changes a link itself and not its target, which the link cases depend on. A group of
    // -1 leaves the group as it was.
    ASSERT_EQ(::lchown(PathOf(name).c_str(), kOtherUser, static_cast<gid_t>(-1)), 0) << name;
  }

 private:
  EmulatedMachine machine_;
};

TEST(FileTrustTest, RunsOnlyWhatNobodyButTheUserOrRootCouldHavePutThere) {
  const struct {
    const char* what;
    std::function<void(const Tree&)> make;
    const char* path;
    Distrust expected;
    bool asRoot = false;  // gives files to another user
  } cases[] = {
      {"the user's own program in a private directory", [](const Tree& t) { t.File("bin/tool"); },
       "bin/tool", Distrust::None},
      {"a file that is not executable is still judged by its owner and mode",
       [](const Tree& t) { t.File("bin/tool.bat", 0644); }, "bin/tool.bat", Distrust::None},
      {"writable by the group", [](const Tree& t) { t.File("bin/tool", 0775); }, "bin/tool",
       Distrust::WritableByOthers},
      {"writable by others", [](const Tree& t) { t.File("bin/tool", 0757); }, "bin/tool",
       Distrust::WritableByOthers},
      {"in a directory everyone can write to",
       [](const Tree& t) {
         t.File("open/tool");
         t.Directory("open", 0777);
       },
       "open/tool", Distrust::DirectoryWritable},
      {"in a directory the group can write to",
       [](const Tree& t) {
         t.File("team/tool");
         t.Directory("team", 0775);
       },
       "team/tool", Distrust::DirectoryWritable},
      {"below a directory others can write to",
       [](const Tree& t) {
         // Only the grandparent is opened up. Whoever can write there can rename `sub` and put
         // another in its place, so checking the file's own directory would not be enough.
         t.File("open/sub/tool");
         t.Directory("open", 0777);
       },
       "open/sub/tool", Distrust::DirectoryWritable},
      {"the user's own file in a sticky shared directory",
       [](const Tree& t) {
         t.File("shared/tool");
         // With the sticky bit, an entry can be renamed or removed only by its owner, the
         // directory's owner or root, so write access for everyone does not let others replace the
         // user's file.
         t.Directory("shared", 01777);
       },
       "shared/tool", Distrust::None},
      {"the user's own link to the user's own file",
       [](const Tree& t) {
         t.File("bin/tool");
         t.Link("here/tool", "@bin/tool");
       },
       "here/tool", Distrust::None},
      {"a relative link, resolved beside it",
       [](const Tree& t) {
         t.File("bin/tool");
         t.Link("bin/alias", "tool");
       },
       "bin/alias", Distrust::None},
      {"a link whose target lies in a directory others can write to",
       [](const Tree& t) {
         t.File("open/tool");
         t.Directory("open", 0777);
         // The link sits in a private directory, so the verdict has to come from the directory of
         // its target.
         t.Link("bin/tool", "@open/tool");
       },
       "bin/tool", Distrust::DirectoryWritable},
      {"a linked directory that leads to one others can write to",
       [](const Tree& t) {
         t.File("open/tool");
         t.Directory("open", 0777);
         t.Link("bin", "@open");
       },
       "bin/tool", Distrust::DirectoryWritable},
      {"\"..\" after a linked directory leaves the link's target",
       [](const Tree& t) {
         t.File("open/tool");
         t.Directory("open/sub", 0755);
         t.Directory("open", 0777);
         // A decoy: cutting "bin/.." out of the text would lead to this harmless file. Followed
         // through the link, the path is open/sub/../tool, which is open/tool in the writable
         // directory.
         t.File("tool");
         t.Link("bin", "@open/sub");
       },
       "bin/../tool", Distrust::DirectoryWritable},
      {"a directory is no program", [](const Tree& t) { t.Directory("bin/tool", 0755); },
       "bin/tool", Distrust::NotRegular},
      {"nothing there", [](const Tree& t) { t.Directory("bin", 0755); }, "bin/tool",
       Distrust::Missing},
      {"a loop of links",
       [](const Tree& t) {
         t.Link("bin/a", "b");
         t.Link("bin/b", "a");
       },
       "bin/a", Distrust::TooManyLinks},
      {"a co-user's file in a sticky shared directory",
       [](const Tree& t) {
         t.File("shared/DATE.BAT", 0644);
         // Mode 0644 and the sticky directory would both pass, which leaves the owner as the one
         // reason for distrust.
         t.GiveAway("shared/DATE.BAT");
         t.Directory("shared", 01777);
       },
       "shared/DATE.BAT", Distrust::OwnedByOther, true},
      {"a co-user's link to a system program",
       [](const Tree& t) {
         t.Link("shared/date", "/usr/bin/rm");
         t.GiveAway("shared/date");
         t.Directory("shared", 01777);
       },
       "shared/date", Distrust::LinkOwnedByOther, true},
      {"the user's link through a co-user's linked directory",
       [](const Tree& t) {
         t.File("bin/tool");
         t.Link("shared/dir", "@bin");
         // Here the foreign link is in the middle of the path; the file it leads to is the user's
         // own.
         t.GiveAway("shared/dir");
         t.Directory("shared", 01777);
       },
       "shared/dir/tool", Distrust::LinkOwnedByOther, true},
      {"the user's file in a directory a co-user owns",
       [](const Tree& t) {
         t.File("theirs/tool");
         t.GiveAway("theirs");
       },
       "theirs/tool", Distrust::DirectoryOwnedByOther, true},
      {"the user's file in a sticky directory a co-user owns",
       [](const Tree& t) {
         t.File("theirs/tool");
         // The sticky bit does not bind the directory's owner, who may still replace entries, so
         // this differs from the sticky case that is accepted.
         t.Directory("theirs", 01777);
         t.GiveAway("theirs");
       },
       "theirs/tool", Distrust::DirectoryOwnedByOther, true},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    if (c.asRoot && !root) {
      std::printf("skipped without root (needs a file of another user): %s\n", c.what);
      continue;
    }
    const Tree tree;
    c.make(tree);
    EXPECT_EQ(JudgeRunnable(tree.PathOf(c.path)), c.expected) << c.what;
  }
  // Skipping comes after the loop so that the other cases have run by then; a failure among them
  // still fails the test.
  if (!root) GTEST_SKIP() << "the cases of another user's files need root";
}

TEST(FileTrustTest, ARelativePathIsJudgedFromTheCurrentDirectory) {
  const Tree tree;
  tree.File("open/tool");
  tree.Directory("open", 0777);
  tree.File("mine/tool");
  const fs::path before = fs::current_path();
  fs::current_path(tree.PathOf("open"));
  const Distrust open = JudgeRunnable("tool");
  // Starting in the writable directory does not count against this path, since it climbs out and
  // ends in `mine`.
  const Distrust dotted = JudgeRunnable("./../mine/tool");
  // The current directory belongs to the whole process, so it is put back before the verdicts are
  // compared.
  fs::current_path(before);
  EXPECT_EQ(open, Distrust::DirectoryWritable);
  EXPECT_EQ(dotted, Distrust::None);
  // The length of 10 keeps the NUL and the "/x" after it. A C call given this path would stop at
  // the NUL and find /bin/sh, so the string must be refused as a whole.
  EXPECT_EQ(JudgeRunnable(std::string("/bin/sh\0/x", 10)), Distrust::Missing);
  EXPECT_EQ(JudgeRunnable(""), Distrust::Missing);
}

}  // namespace
}  // namespace tessary::platform
