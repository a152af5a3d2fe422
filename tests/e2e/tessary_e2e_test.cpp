// The viewer binary in a real terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

constexpr const char* kTessary = TESSARY_BINARY;

TEST(TessaryE2ETest, MissingDocumentStopsWithTheMessageReadableAfterExit) {
  TempDirectory directory;
  PtyOptions options;
  options.directory = directory.Path();
  PtyTerminal terminal({kTessary, "missing"}, options);
  const std::optional<ExitStatus> status = terminal.WaitExit();
  ASSERT_TRUE(status) << terminal.ScreenText();
  EXPECT_EQ(status->code, 1);
  EXPECT_EQ(status->signal, 0);
  EXPECT_EQ(terminal.Text(20, 5, 24), "Reading file missing.TSY") << terminal.ScreenText();
  EXPECT_EQ(terminal.Text(20, 7, 26), "Unable to open missing.tsy") << terminal.ScreenText();
  // Below what the screen showed, after the terminal was restored: why.
  EXPECT_TRUE(terminal.Contains("tessary: missing.tsy: no such file")) << terminal.ScreenText();
  ExpectRestored(terminal);
}

class TessaryViewerE2ETest : public testing::Test {
 protected:
  void SetUp() override {
    directory_.Write(
        "manual.tsy",
        Document({"Preamble, never shown.", "@Main menu", "Welcome to the test document.",
                  "  <Second page>   <Third>", "@Second page", "This is the second page.", "@Third",
                  "Third page text."},
                 EndMark::Absent));
    PtyOptions options;
    options.directory = directory_.Path();
    terminal_ =
        std::make_unique<PtyTerminal>(std::vector<std::string>{kTessary, "manual"}, options);
    // The first run builds the index and waits for a key.
    ASSERT_TRUE(terminal_->WaitForText("Press a key")) << terminal_->ScreenText();
    terminal_->Type(" ");
    ASSERT_TRUE(terminal_->WaitForText("Welcome to the test document.")) << terminal_->ScreenText();
  }
  PtyTerminal& T() { return *terminal_; }

  TempDirectory directory_;
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(TessaryViewerE2ETest, FollowsLinksWithKeysAndTheMouseAndEndsWithEsc) {
  EXPECT_TRUE(T().AlternateScreen());
  EXPECT_FALSE(T().CursorVisible()) << "the viewer hides the cursor";

  T().Type("\x1b[C");  // Right: to the second link
  T().Type("\r");
  ASSERT_TRUE(T().WaitForText("Third page text.")) << T().ScreenText();

  // Back home through the generated link, by mouse this time.
  ASSERT_TRUE(T().Contains("Main menu"));
  int column = 0, row = 0;
  for (int r = 1; r <= 25 && row == 0; ++r) {
    for (int c = 1; c <= 72; ++c) {
      if (T().Text(c, r, 9) == "Main menu" && r > 3) {
        column = c;
        row = r;
        break;
      }
    }
  }
  ASSERT_NE(row, 0) << T().ScreenText();
  T().MouseMove(column + 1, row);
  T().MouseClick(0, column + 1, row);
  ASSERT_TRUE(T().WaitForText("Welcome to the test document.")) << T().ScreenText();

  T().Type("\x1b");
  ASSERT_TRUE(T().WaitUntil([&] { return !T().Contains("Welcome to the test document."); }))
      << T().ScreenText();
  // The closing notice waits for a key; afterwards the normal screen shows it
  // just as it stood.
  const std::string notice = T().ScreenText();
  EXPECT_NE(notice.find_first_not_of(" \n"), std::string::npos);
  T().Type(" ");
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status) << T().ScreenText();
  EXPECT_EQ(status->code, 0);
  ExpectRestored(T());
  EXPECT_EQ(T().ScreenText().substr(0, notice.find_last_not_of(" \n") + 1),
            notice.substr(0, notice.find_last_not_of(" \n") + 1));
}

}  // namespace
}  // namespace tessary::e2e
