// Where the viewer binary looks for the programs it starts, in a real terminal:
// a command interpreter named without a directory, paths far longer than the 80
// characters of the original buffers, and a directory name that looks like a
// batch file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

class LaunchPathsE2ETest : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return directory_.PathOf(name); }

  // A shell script that appends its own name ($0) to the file `marker`.
  void WriteScript(const std::string& name, const std::string& marker) const {
    fs::create_directories(fs::path(PathOf(name)).parent_path());
    std::ofstream(PathOf(name)) << "#!/bin/sh\necho \"$0\" >> '" << PathOf(marker) << "'\n";
    ::chmod(PathOf(name).c_str(), 0755);
  }

  // Starts the viewer in `directory` (below the test's own) on the document given
  // by `document`, with that environment; leaves the home page showing `shown`.
  void Start(const std::string& directory, const std::string& document,
             std::vector<std::pair<std::string, std::optional<std::string>>> environment,
             const std::string& shown) {
    PtyOptions options;
    options.directory = PathOf(directory);
    options.environment = std::move(environment);
    terminal_ =
        std::make_unique<PtyTerminal>(std::vector<std::string>{TESSARY_BINARY, document}, options);
    ASSERT_TRUE(terminal_->WaitForText("Press a key")) << terminal_->ScreenText();
    terminal_->Type(" ");
    ASSERT_TRUE(terminal_->WaitForText(shown)) << terminal_->ScreenText();
    ASSERT_TRUE(terminal_->WaitQuiet(100));
    shown_ = shown;
  }

  // Waits for the file the child leaves, then for the viewer to draw again.
  bool WaitForMarker(const std::string& name) {
    return terminal_->WaitUntil([&] { return fs::exists(PathOf(name)); }) &&
           terminal_->WaitUntil([&] { return terminal_->Contains(shown_); }) &&
           terminal_->WaitQuiet(100);
  }

  void Quit() {
    terminal_->Type("\x1b");
    ASSERT_TRUE(terminal_->WaitUntil([&] { return !terminal_->Contains(shown_); }))
        << terminal_->ScreenText();
    terminal_->Type(" ");  // the closing notice waits for a key
    const std::optional<ExitStatus> status = terminal_->WaitExit();
    ASSERT_TRUE(status) << terminal_->ScreenText();
    EXPECT_EQ(status->code, 0);
  }

  TempDirectory directory_;
  std::unique_ptr<PtyTerminal> terminal_;
  std::string shown_;
};

// SHELL=bash runs the bash of PATH, never a file of that name that lies in the
// document's directory, where the viewer runs.
TEST_F(LaunchPathsE2ETest, ARelativeShellIsLookedUpOnPathNeverInTheCurrentDirectory) {
  fs::create_directories(PathOf("docs"));
  directory_.Write("docs/doc.tsy", Document({"@home", "Press F10"}, EndMark::Absent));
  WriteScript("docs/bash", "planted-ran");
  WriteScript("bin/bash", "path-ran");
  Start("docs", "doc",
        {{"SHELL", "bash"}, {"COMSPEC", std::nullopt}, {"PATH", PathOf("bin") + ":/usr/bin:/bin"}},
        "Press F10");
  terminal_->Type("\x1b[21~");  // F10
  ASSERT_TRUE(WaitForMarker("path-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("path-ran"), PathOf("bin/bash") + "\n");
  EXPECT_FALSE(fs::exists(PathOf("planted-ran")));
  Quit();
}

// The viewer runs in a directory whose path is far past 80 characters, on a
// document named by its whole path, with a PATH whose directory of programs lies
// past its 80th character: a program found along PATH, one in the current
// directory, and one in a directory whose name holds ".bat", which is no batch
// file and so never goes to the shell.
TEST_F(LaunchPathsE2ETest, ProgramsRunFromLongPathsAndADottedDirectoryIsNoBatchFile) {
  const std::string deep =
      std::string(40, 'd') + "/" + std::string(40, 'e') + "/" + std::string(40, 'f');
  fs::create_directories(PathOf(deep));
  ASSERT_GT(PathOf(deep).size(), 120u);
  directory_.Write(deep + "/doc.tsy",
                   Document({"@home", "Run |far| |near| |x.bat.d/tool|"}, EndMark::Absent));
  WriteScript("programs/far", "far-ran");
  WriteScript(deep + "/near", "near-ran");
  WriteScript(deep + "/x.bat.d/tool", "tool-ran");
  WriteScript("quick-shell", "shell-ran");
  std::string path;
  while (path.size() < 100) path += "/nonexistent/" + std::string(20, 'p') + ":";
  path += PathOf("programs") + ":/usr/bin:/bin";
  Start(deep, PathOf(deep) + "/doc.tsy",
        {{"SHELL", PathOf("quick-shell")}, {"COMSPEC", std::nullopt}, {"PATH", path}},
        "Run far near x.bat.d/tool");
  EXPECT_TRUE(fs::exists(PathOf(deep) + "/doc.ndx"));

  terminal_->Type("\r");  // far
  ASSERT_TRUE(WaitForMarker("far-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("far-ran"), PathOf("programs/far") + "\n");

  terminal_->Type("\x1b[C\r");  // near
  ASSERT_TRUE(WaitForMarker("near-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("near-ran"), PathOf(deep + "/near") + "\n");

  terminal_->Type("\x1b[C\x1b[C\r");  // x.bat.d/tool
  ASSERT_TRUE(WaitForMarker("tool-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("tool-ran"), PathOf(deep + "/x.bat.d/tool") + "\n");
  EXPECT_FALSE(fs::exists(PathOf("shell-ran")));
  Quit();
}

// In a shared directory (sticky, everyone may write to it) another user planted
// DATE.BAT and date: following |date| runs the system's date, which writes the
// date to the terminal, and neither planted file nor the shell runs.
TEST_F(LaunchPathsE2ETest, APlantedBatchFileInASharedDirectoryLeavesTheLinkToTheSystemsDate) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant files of another user";
  const std::string system = fs::exists("/usr/bin/date") ? "/usr/bin" : "/bin";
  ASSERT_TRUE(fs::exists(system + "/date"));
  fs::create_directories(PathOf("shared"));
  directory_.Write("shared/doc.tsy", Document({"@home", "Run |date| now"}, EndMark::Absent));
  WriteScript("shared/DATE.BAT", "batch-ran");
  WriteScript("shared/date", "planted-ran");
  for (const char* planted : {"shared/DATE.BAT", "shared/date"}) {
    ASSERT_EQ(::chown(PathOf(planted).c_str(), 65534, static_cast<gid_t>(-1)), 0);
  }
  ASSERT_EQ(::chmod(PathOf("shared").c_str(), 01777), 0);
  WriteScript("quick-shell", "shell-ran");
  Start("shared", "doc",
        {{"SHELL", PathOf("quick-shell")},
         {"COMSPEC", std::nullopt},
         {"PATH", system},
         {"TZ", "UTC"},
         {"LC_ALL", "C"}},
        "Run date now");
  const std::size_t before = terminal_->Output().size();
  terminal_->Type("\r");
  // The date the system's program prints: the zone and the year.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  const std::string printed = "UTC " + std::to_string(utc.tm_year + 1900);
  ASSERT_TRUE(terminal_->WaitUntil([&] {
    return terminal_->Output().find(printed, before) != std::string::npos;
  })) << terminal_->Output().substr(before);
  // The date stays on the screen until a key.
  ASSERT_TRUE(terminal_->WaitForText("Press a key to return to doc")) << terminal_->ScreenText();
  terminal_->Type(" ");
  ASSERT_TRUE(terminal_->WaitUntil([&] { return terminal_->Contains(shown_); }))
      << terminal_->ScreenText();
  ASSERT_TRUE(terminal_->WaitQuiet(100));
  EXPECT_FALSE(fs::exists(PathOf("batch-ran")));
  EXPECT_FALSE(fs::exists(PathOf("planted-ran")));
  EXPECT_FALSE(fs::exists(PathOf("shell-ran")));
  Quit();
}

}  // namespace
}  // namespace tessary::e2e
