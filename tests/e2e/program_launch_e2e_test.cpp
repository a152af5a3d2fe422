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

  // A shell script that runs `body` and then appends its own name ($0) to the
  // file `marker`.
  void WriteScript(const std::string& name, const std::string& marker,
                   const std::string& body = "") const {
    std::ofstream(PathOf(name)) << "#!/bin/sh\n"
                                << body << "echo \"$0\" >> '" << PathOf(marker) << "'\n";
    ::chmod(PathOf(name).c_str(), 0755);
  }

  // Starts the viewer on a document of five program links, one to a line, with
  // SHELL set to a script that ends at once and COMSPEC unset: one that writes to
  // a file only, a missing one, one with an odd name, one that prints a line, and
  // one that draws on the alternate screen as an editor does.
  void Start() {
    WriteScript("mark", "mark-ran");
    WriteScript(kOddName, "odd-ran");
    WriteScript("quick-shell", "shell-ran");
    WriteScript("talk", "talk-ran", "echo 'said by talk'\n");
    WriteScript(
        "full", "full-ran",
        "printf '\\033[?1049h\\033[2J\\033[Hdrawn by full'\nsleep 0.2\nprintf '\\033[?1049l'\n");
    std::ofstream(PathOf("doc.tsy"), std::ios::binary)
        << "@home\r\nRun |mark| here\r\nRun |missing| here\r\nRun |" << kOddName
        << "| here\r\nRun |talk| here\r\nRun |full| here\r\n";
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
  const std::size_t before = terminal_->Output().size();
  terminal_->Type("\x1b[21~");  // F10
  ASSERT_TRUE(WaitForMarker("shell-ran")) << terminal_->ScreenText();
  EXPECT_EQ(directory_.Read("shell-ran"), PathOf("quick-shell") + "\n");
  // One line before the shell says how to come back.
  EXPECT_NE(terminal_->Output().find("Type exit to return to doc.\r", before), std::string::npos)
      << testing::PrintToString(terminal_->Output().substr(before, 300));
  ExpectHomeScreenBack();
  Quit();
}

TEST_F(ProgramLaunchE2ETest, ALinkToAMissingProgramIsNamedAndTheViewerGoesOn) {
  Start();
  terminal_->Type("\x1b[C\r");  // the second link: missing
  ASSERT_TRUE(terminal_->WaitUntil([&] { return terminal_->Contains("Cannot find missing"); }))
      << terminal_->ScreenText();
  ASSERT_TRUE(terminal_->WaitQuiet(100));
  EXPECT_EQ(terminal_->Row(25).substr(0, 19), "Cannot find missing");
  // Only the key summary row differs; the next key puts it back.
  const std::string shown = terminal_->ScreenText();
  const std::size_t lastRow = home_.rfind('\n', home_.size() - 2);
  EXPECT_EQ(shown.substr(0, lastRow), home_.substr(0, lastRow));
  terminal_->Type("\x1b[D");
  ASSERT_TRUE(terminal_->WaitUntil([&] { return !terminal_->Contains("Cannot find"); }))
      << terminal_->ScreenText();
  ASSERT_TRUE(terminal_->WaitQuiet(100));
  ExpectHomeScreenBack();
  // Still reading keys: the first link runs.
  terminal_->Type("\r");
  ASSERT_TRUE(WaitForMarker("mark-ran")) << terminal_->ScreenText();
  Quit();
}

TEST_F(ProgramLaunchE2ETest, AProgramsOutputStaysUntilAKey) {
  Start();
  terminal_->Type("\x1b[C\x1b[C\x1b[C\r");  // the fourth link: talk
  ASSERT_TRUE(terminal_->WaitUntil([&] {
    return terminal_->Contains("said by talk") &&
           terminal_->Contains("Press a key to return to doc");
  })) << terminal_->ScreenText();
  ASSERT_TRUE(terminal_->WaitUntil([&] { return fs::exists(PathOf("talk-ran")); }));
  // The output is on the normal screen, the prompt on its last row, and the
  // viewer waits.
  ASSERT_TRUE(terminal_->WaitQuiet(300));
  EXPECT_FALSE(terminal_->AlternateScreen());
  EXPECT_EQ(terminal_->Row(1), "said by talk");
  EXPECT_EQ(terminal_->Row(25), "Press a key to return to doc");
  EXPECT_FALSE(terminal_->Contains("Run mark here"));
  terminal_->Type("x");
  ASSERT_TRUE(terminal_->WaitUntil([&] { return terminal_->Contains("Run mark here"); }))
      << terminal_->ScreenText();
  ASSERT_TRUE(terminal_->WaitQuiet(100));
  ExpectHomeScreenBack();
  // The key was the prompt's: it did not reach the viewer (x does nothing there
  // anyway), and the next one does.
  terminal_->Type("\x1b[D\x1b[D\x1b[D\r");
  ASSERT_TRUE(WaitForMarker("mark-ran")) << terminal_->ScreenText();
  Quit();
}

TEST_F(ProgramLaunchE2ETest, AProgramThatTookTheScreenOverReturnsAtOnce) {
  Start();
  terminal_->Type("\x1b[C\x1b[C\x1b[C\x1b[C\r");  // the fifth link: full
  ASSERT_TRUE(WaitForMarker("full-ran")) << terminal_->ScreenText();
  EXPECT_FALSE(terminal_->Contains("Press a key"));
  ExpectHomeScreenBack();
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
