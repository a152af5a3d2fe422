// The viewer binary and an index it cannot trust or should not write: an index a
// co-user planted in a shared sticky directory is not used and, as it cannot be
// replaced, the document is shown from an index in memory; a document with too
// many pages for an index is refused at once, with nothing written; a termination
// during the build ends the viewer at once, the terminal restored and nothing left;
// Ctrl-Z during the build stops it, and after fg the build goes on.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBinary = TESSARY_BINARY;
constexpr uid_t kCoUser = 65534;  // "nobody"

// One record's 46 bytes.
std::string RecordBytes(std::string_view name, std::uint32_t textOffset) {
  std::string bytes(46, '\0');
  bytes[0] = static_cast<char>(name.size());
  bytes.replace(1, name.size(), name);
  for (int i = 0; i < 4; ++i) bytes[42 + i] = static_cast<char>(textOffset >> (8 * i));
  return bytes;
}

// `pages` pages of one "@" line each, then a text line: an index of pages x 46 bytes.
void WriteTinyPages(const std::string& path, std::size_t pages) {
  std::string text(pages * 2, '\n');
  for (std::size_t at = 0; at < text.size(); at += 2) text[at] = '@';
  std::ofstream(path, std::ios::binary) << text << "x\n";
}

// Names beside the document that a new index took and left.
std::vector<std::string> LeftNewIndexes(const TempDirectory& directory) {
  std::vector<std::string> left;
  for (const std::string& name : directory.Names()) {
    if (name.starts_with("doc.ndx-")) left.push_back(name);
  }
  return left;
}

// Whether the process has a new index open: a file of the system's without a name
// in `directory` ("#inode (deleted)"), or one of the names a new index takes.
bool WritesANewIndex(pid_t pid, const TempDirectory& directory) {
  if (!LeftNewIndexes(directory).empty()) return true;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    char target[4096];
    const std::string link = fds + "/" + entry->d_name;
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string_view to(target, static_cast<std::size_t>(length));
    if (to.starts_with(directory.Path() + "/#") && to.ends_with("(deleted)")) found = true;
  }
  ::closedir(dir);
  return found;
}

// Waits until the viewer writes its new index, then stops it there with SIGSTOP;
// true when it is stopped in the middle of the build.
bool StopInTheBuild(PtyTerminal& terminal, const TempDirectory& directory) {
  const std::time_t until = std::time(nullptr) + 20;
  while (!WritesANewIndex(terminal.Pid(), directory)) {
    if (std::time(nullptr) > until || !terminal.Running()) return false;
    terminal.Drain(1);
  }
  terminal.Signal(SIGSTOP);
  if (!terminal.WaitStopped()) return false;
  return WritesANewIndex(terminal.Pid(), directory) && !fs::exists(directory.PathOf("doc.ndx"));
}

// Pages enough that building their index takes a good part of a second (a 184 MB
// index once whole).
constexpr std::size_t kPagesOfLongBuild = 4'000'000;

// The viewer started on a document of that many pages in the directory, held with
// SIGSTOP in the middle of its index build; null (with a failure) where it was not.
std::unique_ptr<PtyTerminal> HeldInALongBuild(const TempDirectory& scratch) {
  WriteTinyPages(scratch.PathOf("doc.tsy"), kPagesOfLongBuild);
  PtyOptions options;
  options.directory = scratch.Path();
  auto terminal = std::make_unique<PtyTerminal>(std::vector<std::string>{kBinary, "doc"}, options);
  if (StopInTheBuild(*terminal, scratch)) return terminal;
  ADD_FAILURE() << "not held in the build\n" << terminal->ScreenText();
  return nullptr;
}

class IndexTrustTerminationE2ETest : public testing::TestWithParam<int> {};

TEST_P(IndexTrustTerminationE2ETest, EndsAtOnceRestoredAndLeavesNoIndexNorNewFile) {
  TempDirectory scratch;
  const std::unique_ptr<PtyTerminal> held = HeldInALongBuild(scratch);
  ASSERT_TRUE(held);
  PtyTerminal& terminal = *held;
  // The signal waits while the viewer is stopped, and is taken as soon as it goes on.
  terminal.Signal(GetParam());
  terminal.Signal(SIGCONT);
  const std::optional<ExitStatus> status = terminal.WaitExit(5000);
  ASSERT_TRUE(status) << "still running\n" << terminal.ScreenText();
  ExpectRestored(terminal);
  EXPECT_EQ(status->code, 128 + GetParam());
  // Not whole: no index took the name, and no new file is left.
  EXPECT_FALSE(fs::exists(scratch.PathOf("doc.ndx")));
  EXPECT_TRUE(LeftNewIndexes(scratch).empty());
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"doc.tsy"});
}

INSTANTIATE_TEST_SUITE_P(Signals, IndexTrustTerminationE2ETest,
                         testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

// A key typed during the build waits for the screens after it; a Ctrl-Z typed behind
// it still stops the build at once.
TEST(IndexTrustE2ETest, CtrlZBehindATypedKeyStillStopsTheBuild) {
  TempDirectory scratch;
  const std::unique_ptr<PtyTerminal> held = HeldInALongBuild(scratch);
  ASSERT_TRUE(held);
  PtyTerminal& terminal = *held;
  terminal.Type("x\x1a");
  terminal.Signal(SIGCONT);
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.AlternateScreen(); }))
      << "not suspended\n"
      << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitStopped());
  EXPECT_FALSE(fs::exists(scratch.PathOf("doc.ndx"))) << "stopped only after the build";
  terminal.Signal(SIGCONT);
  // The key typed first answers the index screen: the page screen follows.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Contains("<ENTER> choose page"); }, 20000))
      << terminal.ScreenText();
  EXPECT_EQ(fs::file_size(scratch.PathOf("doc.ndx")), kPagesOfLongBuild * 46);
  terminal.Type(keys::kEsc);
  ASSERT_TRUE(terminal.WaitForText("Press any key")) << terminal.ScreenText();
  terminal.Type(" ");
  const std::optional<ExitStatus> status = terminal.WaitExit(5000);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
}

TEST(IndexTrustE2ETest, CtrlZInTheBuildStopsItAndAfterFgTheBuildGoesOn) {
  TempDirectory scratch;
  const std::unique_ptr<PtyTerminal> held = HeldInALongBuild(scratch);
  ASSERT_TRUE(held);
  PtyTerminal& terminal = *held;
  // Typed while it was held: read as soon as it goes on, in the middle of the build.
  terminal.Type("\x1a");
  terminal.Signal(SIGCONT);
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.AlternateScreen(); }))
      << "not suspended\n"
      << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitStopped());
  ExpectRestored(terminal);
  EXPECT_FALSE(fs::exists(scratch.PathOf("doc.ndx"))) << "stopped only after the build";
  EXPECT_TRUE(WritesANewIndex(terminal.Pid(), scratch));

  terminal.Signal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForText("Press a key to continue", 20000)) << terminal.ScreenText();
  EXPECT_TRUE(terminal.AlternateScreen());
  EXPECT_TRUE(terminal.Contains("Keys: " + std::to_string(kPagesOfLongBuild)))
      << terminal.ScreenText();
  EXPECT_EQ(fs::file_size(scratch.PathOf("doc.ndx")), kPagesOfLongBuild * 46);
  EXPECT_TRUE(LeftNewIndexes(scratch).empty());
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return !terminal.Contains("Press a key to continue"); }))
      << terminal.ScreenText();
  terminal.Type(keys::kEsc);
  ASSERT_TRUE(terminal.WaitForText("Press any key")) << terminal.ScreenText();
  terminal.Type(" ");
  const std::optional<ExitStatus> status = terminal.WaitExit(5000);
  ASSERT_TRUE(status);
  ExpectRestored(terminal);
  EXPECT_EQ(status->code, 0);
}

TEST(IndexTrustE2ETest, TooManyPagesForAnIndexAreRefusedAtOnceWithNothingWritten) {
  TempDirectory scratch;
  // 47 million pages of two bytes: their index would be 2162 MB, past 2 GiB.
  WriteTinyPages(scratch.PathOf("doc.tsy"), 47'000'000);
  PtyOptions options;
  options.directory = scratch.Path();
  PtyTerminal terminal({kBinary, "doc"}, options);
  const std::optional<ExitStatus> status = terminal.WaitExit(60000);
  ASSERT_TRUE(status) << "still running\n" << terminal.ScreenText();
  ExpectRestored(terminal);
  EXPECT_EQ(status->code, 1);
  EXPECT_FALSE(terminal.Contains("Building index")) << terminal.ScreenText();
  EXPECT_TRUE(terminal.Contains("Unable to open doc.ndx")) << terminal.ScreenText();
  EXPECT_TRUE(
      terminal.Contains("tessary: doc.ndx: too many pages: the index would be 2 GiB or more"))
      << terminal.ScreenText();
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"doc.tsy"});
}

// A co-user plants an index of the document's pages in another order, dated far
// ahead, in a shared directory with the sticky bit: the viewer, run as the
// document's owner, does not trust it, cannot replace it, and shows the document
// from an index of its own in memory.
TEST(IndexTrustE2ETest, AnIndexAnotherUserPlantedInAStickyDirectoryIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the viewer as another user";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to run it as another user";
  TempDirectory scratch;
  fs::permissions(scratch.Path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  const std::string shared = scratch.PathOf("shared");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string text = "@Home\nThe real home page.\n@Other\nAnother page.\n";
  std::ofstream(shared + "/doc.tsy", std::ios::binary) << text;
  ASSERT_EQ(::chown((shared + "/doc.tsy").c_str(), kCoUser, kCoUser), 0);
  // Swapped: the home page's record names the other page's text.
  const std::string planted = RecordBytes("Other", 0) + RecordBytes("Home", 6);
  std::ofstream(shared + "/doc.ndx", std::ios::binary) << planted;
  const timespec times[2] = {{4'070'908'800, 0}, {4'070'908'800, 0}};  // 2099
  ASSERT_EQ(::utimensat(AT_FDCWD, (shared + "/doc.ndx").c_str(), times, 0), 0);

  PtyOptions options;
  options.directory = shared;
  {
    ViewerRun run(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kBinary, "doc"},
        options);
    ASSERT_TRUE(run.PassIndexScreen(ViewerRun::IndexKept::InMemory));
    ASSERT_TRUE(run.WaitForHeading("Home"));
    EXPECT_TRUE(run.T().Contains("The real home page.")) << run.T().ScreenText();
    run.Quit();
  }
  // The planted file is as it was, and nothing else was left beside it.
  std::ifstream in(shared + "/doc.ndx", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), planted);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(shared)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"doc.ndx", "doc.tsy"}));
}

}  // namespace
}  // namespace tessary::e2e
