// Opening a document at a named page, and g with its completion, with the viewer
// binary in a real terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// What xterm sends for these keys.
constexpr const char* kBackspace = "\x7f";
constexpr const char* kTab = "\t";
constexpr const char* kKeySummaryStart = "<ENTER> choose page <PgUp><PgDn>";

class GoToPageE2ETest : public testing::Test {
 protected:
  void SetUp() override {
    directory_.Write(
        "doc.tsy",
        Document({"@Main menu", "Welcome to the test document.", "  <Second page>   <Settings>",
                  "@Second page", "This is the second page.", "@Section two", "Section two here.",
                  "@Settings", "Settings here.", "@Third", "Third page."}));
  }

  // The viewer on the document with these arguments after it, past the screen
  // that builds its index.
  ViewerRun& Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"doc"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    run_ = std::make_unique<ViewerRun>(directory_, all);
    EXPECT_TRUE(run_->PassIndexScreen());
    return *run_;
  }

  // Types the keys and waits until the screen shows the text.
  bool TypeUntil(const std::string& keys, const std::string& text) {
    T().Type(keys);
    return T().WaitForText(text) && T().WaitQuiet(50);
  }

  PtyTerminal& T() { return run_->T(); }

  TempDirectory directory_;
  std::unique_ptr<ViewerRun> run_;
};

TEST_F(GoToPageE2ETest, OpensTheDocumentAtThePageNamedAfterItWithSwitchesAround) {
  ViewerRun& run = Start({"/s70", "Second page", "/n1f"});
  ASSERT_TRUE(run.WaitForHeading("Second page")) << T().ScreenText();
  EXPECT_TRUE(ShowsAt(T(), kWindowLeft, kFirstTextRow, "This is the second page.", 0x1F));
  EXPECT_TRUE(T().Row(25).starts_with(kKeySummaryStart)) << T().Row(25);
  // The home link of a page other than the home page.
  EXPECT_TRUE(T().Contains("Main menu")) << T().ScreenText();
  run.Quit();
}

TEST_F(GoToPageE2ETest, APageTheDocumentLacksShowsTheHomePageAndSaysSoUntilAKey) {
  ViewerRun& run = Start({"second page"});  // letter case counts, as in a link
  ASSERT_TRUE(T().WaitForText("No page second page")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), "No page second page");
  EXPECT_EQ(T().Text(kWindowLeft, kHeadingRow, 10), "Main menu ");
  // The next key gives the key summary back.
  T().Type("x");
  ASSERT_TRUE(run.WaitForHeading("Main menu")) << T().ScreenText();
  run.Quit();
}

TEST_F(GoToPageE2ETest, GCompletesWithTabListsTheNamesAndBackspaceComesBack) {
  ViewerRun& run = Start({});
  ASSERT_TRUE(run.WaitForHeading("Main menu")) << T().ScreenText();
  ASSERT_TRUE(T().WaitQuiet(100));
  const Snapshot home = TakeSnapshot(T());

  ASSERT_TRUE(TypeUntil("g", "Go to page:")) << T().ScreenText();
  EXPECT_TRUE(T().CursorVisible());
  EXPECT_EQ(T().CursorRow(), 25);
  EXPECT_EQ(T().CursorColumn(), 13);
  // Three names begin with "se", written as the first of them in order spells it.
  ASSERT_TRUE(TypeUntil(std::string("se") + kTab, "Go to page: Se")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil(std::string("C") + kTab, "Go to page: Sec")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), "Go to page: Sec");
  // A second Tab lists the two that begin so, over the page.
  ASSERT_TRUE(TypeUntil(kTab, "Section two")) << T().ScreenText();
  EXPECT_EQ(T().Text(kWindowLeft, kHeadingRow, 28), "Second page    Section two  ");
  EXPECT_FALSE(T().Contains("Welcome to the test document.")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil(std::string("o") + kTab, "Go to page: Second page")) << T().ScreenText();
  ASSERT_TRUE(TypeUntil("\r", "This is the second page.")) << T().ScreenText();
  EXPECT_TRUE(ShowsHeading(T(), "Second page"));
  EXPECT_TRUE(T().Row(25).starts_with(kKeySummaryStart)) << T().Row(25);

  ASSERT_TRUE(TypeUntil(kBackspace, "Welcome to the test document.")) << T().ScreenText();
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(T())));
  run.Quit();
}

TEST_F(GoToPageE2ETest, EscLeavesTheScreenAsItWasAndAnUnknownNameIsSaid) {
  ViewerRun& run = Start({});
  ASSERT_TRUE(run.WaitForHeading("Main menu")) << T().ScreenText();
  ASSERT_TRUE(T().WaitQuiet(100));
  const Snapshot home = TakeSnapshot(T());
  ASSERT_TRUE(TypeUntil(std::string("gs") + kTab + kTab, "Settings")) << T().ScreenText();
  T().Type(keys::kEsc);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Row(25).starts_with(kKeySummaryStart); }))
      << T().ScreenText();
  ASSERT_TRUE(T().WaitQuiet(50));
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(T())));
  ASSERT_TRUE(TypeUntil("gNowhere\r", "No page Nowhere")) << T().ScreenText();
  EXPECT_EQ(T().Row(25), "No page Nowhere");
  EXPECT_EQ(T().Text(kWindowLeft, kHeadingRow, 10), "Main menu ");
  T().Type("x");
  ASSERT_TRUE(run.WaitForHeading("Main menu")) << T().ScreenText();
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
