// Program links and the command shell of the viewer binary in a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

namespace fs = std::filesystem;

// A program link in bars whose file name a shell would take apart: were it ever
// parsed, "injected" files would appear.
constexpr const char* kOddName = "odd;touch injected `touch injected2`$(x)";

class ProgramLaunchE2ETest : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return directory_.PathOf(name); }

  // A shell script that appends its own name ($0) to the file `marker`.
  void WriteScript(const std::string& name, const std::string& marker) const {
    std::ofstream(PathOf(name)) << "#!/bin/sh\necho \"$0\" >> '" << PathOf(marker) << "'\n";
    ::chmod(PathOf(name).c_str(), 0755);
  }

  // Starts the viewer on a document of three program links, one to a line, with
  // SHELL set to a script that ends at once and COMSPEC unset.
  void Start() {
    WriteScript("mark", "mark-ran");
    WriteScript(kOddName, "odd-ran");
    WriteScript("quick-shell", "shell-ran");
    std::ofstream(PathOf("doc.tsy"), std::ios::binary)
        << "@home\r\nRun |mark| here\r\nRun |missing| here\r\nRun |" << kOddName << "| here\r\n";
    PtyOptions options;
    options.directory = directory_.Path();
    options.environment = {{"SHELL", PathOf("quick-shell")}, {"COMSPEC", std::nullopt}};
    terminal_ =
        std::make_unique<PtyTerminal>(std::vector<std::string>{TESSARY_BINARY, "doc"}, options);
    // The first run builds the index and waits for a key.
    ASSERT_TRUE(terminal_->WaitForText("Press a key")) << terminal_->ScreenText();
    terminal_->Type(" ");
    ASSERT_TRUE(terminal_->WaitForText("Run mark here")) << terminal_->ScreenText();
    ASSERT_TRUE(terminal_->WaitQuiet(100));
    home_ = terminal_->ScreenText();
  }

  // Waits for the file the child leaves, then for the viewer to draw again.
  bool WaitForMarker(const std::string& name) {
    return terminal_->WaitUntil([&] { return fs::exists(PathOf(name)); }) &&
           terminal_->WaitUntil([&] { return terminal_->Contains("Run mark here"); }) &&
           terminal_->WaitQuiet(100);
  }

  void ExpectHomeScreenBack() {
    EXPECT_TRUE(terminal_->AlternateScreen());
    EXPECT_FALSE(terminal_->CursorVisible());
    EXPECT_EQ(terminal_->ScreenText(), home_);
  }

  void Quit() {
    terminal_->Type("\x1b");
    ASSERT_TRUE(terminal_->WaitUntil([&] { return !terminal_->Contains("Run mark here"); }))
        << terminal_->ScreenText();
    terminal_->Type(" ");  // the closing notice waits for a key
    const std::optional<ExitStatus> status = terminal_->WaitExit();
    ASSERT_TRUE(status) << terminal_->ScreenText();
    EXPECT_EQ(status->code, 0);
  }

  TempDirectory directory_;
  std::unique_ptr<PtyTerminal> terminal_;
  std::string home_;
};

TEST_F(ProgramLaunchE2ETest, AProgramLinkRunsTheScriptAndTheViewerComesBack) {
  Start();
  terminal_->Type("\r");  // the first link: mark
  ASSERT_TRUE(WaitForMarker("mark-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("mark-ran"), PathOf("mark") + "\n");
  ExpectHomeScreenBack();
  Quit();
}

TEST_F(ProgramLaunchE2ETest, F10RunsTheShellAndTheViewerComesBack) {
  Start();
  terminal_->Type("\x1b[21~");  // F10
  ASSERT_TRUE(WaitForMarker("shell-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("shell-ran"), PathOf("quick-shell") + "\n");
  ExpectHomeScreenBack();
  Quit();
}

TEST_F(ProgramLaunchE2ETest, ALinkToAMissingProgramComesBackAndTheViewerGoesOn) {
  Start();
  terminal_->Type("\x1b[C\r");  // the second link: missing
  ASSERT_TRUE(terminal_->WaitQuiet(300));
  ExpectHomeScreenBack();
  // Still reading keys: the first link runs.
  terminal_->Type("\r");
  ASSERT_TRUE(WaitForMarker("mark-ran")) << terminal_->ScreenText();
  Quit();
}

TEST_F(ProgramLaunchE2ETest, AProgramNamedWithShellCharactersRunsAsItselfAndNothingElse) {
  Start();
  terminal_->Type("\x1b[C\x1b[C\r");  // the third link
  ASSERT_TRUE(WaitForMarker("odd-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("odd-ran"), PathOf(kOddName) + "\n");
  EXPECT_FALSE(fs::exists(PathOf("injected")));
  EXPECT_FALSE(fs::exists(PathOf("injected2")));
  EXPECT_FALSE(fs::exists(PathOf("odd")));
  ExpectHomeScreenBack();
  Quit();
}

}  // namespace
}  // namespace tessary::e2e
