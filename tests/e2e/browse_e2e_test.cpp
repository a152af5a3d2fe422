// Going back and forward, and searching, with the viewer binary in a real terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// What xterm sends for these keys.
constexpr const char* kBackspace = "\x7f";
constexpr const char* kAltLeft = "\x1b[1;3D";
constexpr const char* kAltRight = "\x1b[1;3C";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kKeySummaryStart = "<ENTER> choose page <PgUp><PgDn>";

class BrowseE2ETest : public testing::Test {
 protected:
  void SetUp() override {
    directory_.Write("doc.tsy",
                     "@Main menu\r\nWelcome to the test document.\r\n  <Second page>   <Third>\r\n"
                     "@Second page\r\nThis is the second page.\r\n<Third>\r\n"
                     "@Third\r\nThird page: the Needle is here.\r\n");
    PtyOptions options;
    options.directory = directory_.Path();
    terminal_ =
        std::make_unique<PtyTerminal>(std::vector<std::string>{TESSARY_BINARY, "doc"}, options);
    // The first run builds the index and waits for a key.
    ASSERT_TRUE(T().WaitForText("Press a key")) << T().ScreenText();
    T().Type(" ");
    ASSERT_TRUE(T().WaitForText("Welcome to the test document.")) << T().ScreenText();
    ASSERT_TRUE(T().WaitQuiet(100));
    keySummary_ = T().Row(25);
  }

  // Types the keys and waits until the screen shows the text.
  bool TypeUntil(const std::string& keys, const std::string& text) {
    T().Type(keys);
    return T().WaitForText(text) && T().WaitQuiet(50);
  }

  PtyTerminal& T() { return *terminal_; }

  TempDirectory directory_;
  std::unique_ptr<PtyTerminal> terminal_;
  std::string keySummary_;
};

TEST_F(BrowseE2ETest, BackspaceAndAltArrowsGoBackAndForwardAndEscStillEnds) {
  ASSERT_TRUE(TypeUntil("\r", "This is the second page.")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil("\r", "Third page:")) << T().ScreenText();
  const std::string third = T().ScreenText();
  ASSERT_TRUE(TypeUntil(kBackspace, "This is the second page.")) << T().ScreenText();
  // Each Alt key arrives on its own: it must be acted on without more input.
  ASSERT_TRUE(TypeUntil(kAltLeft, "Welcome to the test document.")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil(kAltRight, "This is the second page.")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil(kAltRight, "Third page:")) << T().ScreenText();
  EXPECT_EQ(T().ScreenText(), third);
  // Esc is not taken for Alt-Left: it ends the viewer.
  T().Type("\x1b");
  ASSERT_TRUE(T().WaitUntil([&] { return !T().Contains(kKeySummaryStart); })) << T().ScreenText();
  T().Type(" ");
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status) << T().ScreenText();
  EXPECT_EQ(status->code, 0);
}

TEST_F(BrowseE2ETest, SlashSearchesOnTheKeyRowAndMarksTheTextInALookOfItsOwn) {
  ASSERT_TRUE(TypeUntil("/", "/")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), "/");
  EXPECT_TRUE(T().CursorVisible());
  EXPECT_EQ(T().CursorColumn(), 2);
  EXPECT_EQ(T().CursorRow(), 25);
  ASSERT_TRUE(TypeUntil("nEEDLE", "/nEEDLE")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil("\r", "Third page:")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), keySummary_);
  EXPECT_FALSE(T().CursorVisible());
  // "Third page: the " puts Needle from screen column 19 of row 4, in colours unlike
  // those of the highlighted link (the home link, link 1 of that screen) and of the
  // page text.
  ASSERT_EQ(T().Text(19, 4, 6), "Needle");
  int homeColumn = 0;
  for (int c = 3; c <= 70 && homeColumn == 0; ++c) {
    if (T().Text(c, 22, 9) == "Main menu") homeColumn = c;
  }
  ASSERT_NE(homeColumn, 0) << T().ScreenText();
  const ScreenCell selected = T().Cell(homeColumn, 22);
  const ScreenCell plain = T().Cell(4, 4);
  const ScreenCell found = T().Cell(19, 4);
  const auto colours = [](const ScreenCell& cell) {
    return std::pair{cell.foreground, cell.background};
  };
  EXPECT_NE(colours(found), colours(selected));
  EXPECT_NE(colours(found), colours(plain));
  for (int c = 20; c < 25; ++c) EXPECT_EQ(colours(T().Cell(c, 4)), colours(found)) << c;
  // The next key (Right) puts the text back in the page's colours.
  T().Type(kRight);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Cell(19, 4).background == plain.background; }))
      << T().ScreenText();
  EXPECT_EQ(T().Cell(19, 4).foreground, plain.foreground);

  // A text that is nowhere: the key row says so until the next key.
  ASSERT_TRUE(TypeUntil("/absent\r", "Not found: absent")) << T().ScreenText();
  EXPECT_TRUE(T().Contains("Third page:"));
  ASSERT_TRUE(TypeUntil(kRight, kKeySummaryStart)) << T().ScreenText();
  EXPECT_EQ(T().Row(25), keySummary_);
}

TEST_F(BrowseE2ETest, SearchAgainEitherWaySaysWhenItWentAroundTheDocument) {
  // The document holds one Needle: searching on from it comes back to it.
  ASSERT_TRUE(TypeUntil("/needle\r", "Third page:")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), keySummary_);
  const ScreenCell found = T().Cell(19, 4);
  ASSERT_TRUE(TypeUntil("n", "Search wrapped to the start")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), "Search wrapped to the start");
  EXPECT_EQ(T().Cell(19, 4), found);
  ASSERT_TRUE(TypeUntil("N", "Search wrapped to the end")) << T().ScreenText();
  EXPECT_EQ(T().Cell(19, 4), found);
  // "?" prompts on the key row and searches back from the page shown.
  ASSERT_TRUE(TypeUntil("?sec", "?sec")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil("\r", "This is the second page.")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), keySummary_);
  ASSERT_TRUE(TypeUntil(kRight, kKeySummaryStart)) << T().ScreenText();
}

}  // namespace
}  // namespace tessary::e2e
