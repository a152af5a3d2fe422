#include "viewer/state/visit_history.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/page_screen_fixture.h"

namespace tessary::viewer {
namespace {

using platform::Keystroke;
using screen::KeyCode;
using testing::PageScreen;
namespace keys = screen::keys;

constexpr KeyCode kBackspace = 0x08;
constexpr Keystroke kAltLeft{0, 0x9B, true};
constexpr Keystroke kAltRight{0, 0x9D, true};
constexpr Keystroke kRight{0, 0x4D, false};

// Everything that makes up the screen shown.
struct Shown {
  std::vector<platform::Cell> cells;
  std::string heading;
  std::string pageName;
  int lineCount = 0;
  std::int32_t textOffset = 0;
  std::vector<std::int32_t> previous;  // the ScreenHistory, bottom first

  friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "\"" << shown.heading << "\" (page " << shown.pageName << ", " << shown.lineCount
       << " lines from " << shown.textOffset << ", " << shown.previous.size() << " earlier)";
}

Shown Capture(const PageScreen& screen) {
  const ViewerState& state = screen.state;
  Shown shown{screen.Cells(),
              state.CurrentPageName.Str(),
              state.CurrentPage.name.Str(),
              state.CurrentPage.lineCount,
              state.CurrentPage.textOffset,
              {}};
  for (int n = 0; n < state.History.Depth(); ++n) {
    shown.previous.push_back(state.History.offsets[static_cast<std::size_t>(n)]);
  }
  return shown;
}

void Press(PageScreen& screen, Keystroke key) {
  screen.machine.Queue(platform::ScriptedKey{key});
}

// Home has two screens; the second holds links to Target and Other. Target has
// three screens.
class History : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> lines = {"@Home"};
    std::vector<std::string> home = testing::NumberedLines(30, "home ");
    home[24] = "go to <Target> or <Other>";
    lines.insert(lines.end(), home.begin(), home.end());
    lines.push_back("@Target");
    const std::vector<std::string> target = testing::NumberedLines(40, "target ");
    lines.insert(lines.end(), target.begin(), target.end());
    lines.push_back("@Other");
    lines.push_back("other page");
    screen.Load(lines);
    screen.Show();
    screen.Follow({keys::Enter});  // Next: the second screen of Home
    homeSecond = Capture(screen);
  }

  // Follows Target (link 1 of Home's second screen), then pages within it.
  void ToTargetAndPage(const std::vector<std::vector<KeyCode>>& paging) {
    screen.Follow({keys::Enter});
    for (const std::vector<KeyCode>& keys : paging) screen.Follow(keys);
  }

  PageScreen screen;
  Shown homeSecond;
};

TEST_F(History, BackspaceShowsTheScreenBeforeTheLinkExactlyWithItsPreviousLink) {
  ToTargetAndPage({});
  ASSERT_EQ(screen.state.CurrentPageName, "Target");
  screen.Follow({kBackspace});
  EXPECT_EQ(Capture(screen), homeSecond) << screen.machine.ScreenText();
  // "Previous" there still leads to Home's first screen.
  screen.Follow({keys::PgUp, keys::Right, keys::Right, keys::Enter});
  EXPECT_EQ(screen.Window()[1], "home 1");
  EXPECT_TRUE(screen.state.History.Empty());
}

TEST_F(History, PagingInTheTargetIsNoStepBack) {
  // Next, Next, Previous: the second screen of Target.
  ToTargetAndPage({{keys::Enter}, {keys::Right, keys::Enter}, {keys::Enter}});
  ASSERT_EQ(screen.Window()[1], "target 19");
  screen.Follow({kBackspace});
  EXPECT_EQ(Capture(screen), homeSecond) << screen.machine.ScreenText();
}

TEST_F(History, AltLeftGoesBackAndAltRightForwardToTheScreenAsItWasLeft) {
  ToTargetAndPage({{keys::Enter}});  // Target's second screen
  const Shown targetSecond = Capture(screen);
  Press(screen, kAltLeft);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  EXPECT_EQ(Capture(screen), homeSecond);
  Press(screen, kAltRight);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  EXPECT_EQ(Capture(screen), targetSecond) << screen.machine.ScreenText();
  // Forward again has nothing left: the loop goes on waiting on the same screen.
  Press(screen, kAltRight);
  EXPECT_FALSE(screen.Select());
  screen.Show();
  EXPECT_EQ(Capture(screen), targetSecond);
}

// Back and forward bring the highlight back to the link it was on when the screen
// was left, so Enter follows that link again; a screen reached otherwise starts on
// link 1.
TEST_F(History, BackAndForwardRestoreTheHighlightedLink) {
  screen.Follow({keys::Right, keys::Enter});  // Other, link 2 of Home's second screen
  ASSERT_EQ(screen.state.CurrentPageName, "Other");
  screen.Follow({kBackspace});
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  screen.Follow({keys::Enter});
  EXPECT_EQ(screen.state.CurrentPageName, "Other") << "Enter follows the link left from";

  screen.Follow({kBackspace});
  screen.Follow({keys::Left, keys::Enter});  // Target, link 1
  ASSERT_EQ(screen.state.CurrentPageName, "Target");
  // On Target's first screen the home link (link 2) is highlighted when going back.
  screen.Keys({keys::Right});
  Press(screen, kAltLeft);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  EXPECT_EQ(screen.state.CurrentPageName, "Home");
  Press(screen, kAltRight);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  ASSERT_EQ(screen.state.CurrentPageName, "Target");
  EXPECT_FALSE(screen.Select());  // waits, the highlight drawn
  EXPECT_EQ(screen.Highlighted(), (std::vector<int>{2})) << screen.machine.ScreenText();

  // A screen shown by a link, not by going back, starts on link 1.
  screen.Show();
  screen.Follow({keys::Right, keys::Enter});  // the home link
  ASSERT_EQ(screen.state.CurrentPageName, "Home");
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.Highlighted(), (std::vector<int>{1}));
}

TEST_F(History, FollowingALinkAfterGoingBackDropsTheForwardList) {
  ToTargetAndPage({});
  screen.Follow({kBackspace});
  screen.Follow({keys::Right, keys::Enter});  // Other
  ASSERT_EQ(screen.state.CurrentPageName, "Other");
  const Shown other = Capture(screen);
  Press(screen, kAltRight);
  EXPECT_FALSE(screen.Select());
  screen.Show();
  EXPECT_EQ(Capture(screen), other);
  // Back still leads to where Other was followed from.
  screen.Follow({kBackspace});
  EXPECT_EQ(Capture(screen), homeSecond);
}

TEST_F(History, TheHomeLinkAndAClickAreStepsToo) {
  // A click on Target on Home's second screen: "go to " puts it at screen cell (9, 10).
  screen.Click(0, 9, 10);
  ASSERT_TRUE(screen.Select());
  screen.Show();
  ASSERT_EQ(screen.state.CurrentPageName, "Target");
  const Shown target = Capture(screen);
  screen.Follow({keys::PgDn, keys::Enter});  // the home link
  ASSERT_EQ(screen.state.CurrentPageName, "Home");
  screen.Follow({kBackspace});
  EXPECT_EQ(Capture(screen), target);
  screen.Follow({kBackspace});
  EXPECT_EQ(Capture(screen), homeSecond);
}

TEST_F(History, GoingBackPastTheStartDoesNothing) {
  for (const auto& back : {std::vector<Keystroke>{Keystroke{kBackspace, 0x0E, false}},
                           std::vector<Keystroke>{kAltLeft}}) {
    for (const Keystroke key : back) Press(screen, key);
    EXPECT_FALSE(screen.Select());
    screen.Show();
    EXPECT_EQ(Capture(screen), homeSecond);
    EXPECT_EQ(screen.lastStep, PageLoopStep::ShowPage);
  }
}

// Keys that KeyWaiting does not count are taken before it asks: an enhanced key
// left in the buffer never leaves the loop waiting for more input.
TEST_F(History, EnhancedKeysBufferedTogetherAreAllActedOn) {
  ToTargetAndPage({});
  const Shown target = Capture(screen);
  screen.machine.Keyboard().Push(kAltLeft);
  screen.machine.Keyboard().Push(kAltRight);
  EXPECT_TRUE(screen.Select());
  screen.Show();
  EXPECT_EQ(Capture(screen), homeSecond);
  EXPECT_TRUE(screen.Select());  // with no input left to wait for
  screen.Show();
  EXPECT_EQ(Capture(screen), target);
}

TEST_F(History, KeysInTheBufferKeepTheirOrderAcrossBothReads) {
  ToTargetAndPage({});
  // Right, then Alt-Left: the highlight moves, then the loop goes back.
  screen.machine.Keyboard().Push(kRight);
  screen.machine.Keyboard().Push(kAltLeft);
  EXPECT_TRUE(screen.Select());
  EXPECT_TRUE(screen.machine.Keyboard().Empty());
  screen.Show();
  EXPECT_EQ(Capture(screen), homeSecond);
  // Alt-Right, then Right: forward first; Right waits for the next screen.
  screen.machine.Keyboard().Push(kAltRight);
  screen.machine.Keyboard().Push(kRight);
  EXPECT_TRUE(screen.Select());
  EXPECT_EQ(screen.state.CurrentPageName, "Target");
  EXPECT_FALSE(screen.machine.Keyboard().Empty());
}

TEST(HistoryBound, KeepsTheLatestHundredSteps) {
  // P0 links to P1, P1 to P2, ... up to P105.
  std::vector<std::string> lines;
  for (int n = 0; n <= 105; ++n) {
    lines.push_back("@P" + std::to_string(n));
    lines.push_back("<P" + std::to_string(n + 1) + ">");
  }
  PageScreen screen;
  screen.Load(lines);
  screen.Show();
  for (int n = 1; n <= 105; ++n) screen.Follow({keys::Enter});
  ASSERT_EQ(screen.state.CurrentPageName, "P105");
  EXPECT_EQ(screen.state.Visits.BackSteps(), VisitHistory::kCapacity);
  for (int n = 1; n <= 100; ++n) screen.Follow({kBackspace});
  EXPECT_EQ(screen.state.CurrentPageName, "P5");
  screen.Keys({kBackspace});
  EXPECT_FALSE(screen.Select());
  EXPECT_EQ(screen.state.CurrentPageName, "P5");
  // All of the way forward again.
  for (int n = 1; n <= 100; ++n) {
    Press(screen, kAltRight);
    ASSERT_TRUE(screen.Select());
    screen.Show();
  }
  EXPECT_EQ(screen.state.CurrentPageName, "P105");
  EXPECT_EQ(screen.Window()[1], "P106");
}

// Function 10h hands over what function 00h skips, and only when it is the oldest.
TEST(KeyboardBufferEnhancedRead, TakesOnlyAnOldestEnhancedKey) {
  platform::KeyboardBuffer keyboard;
  const Keystroke f12{0, 0x86, true};
  const Keystroke a{'a', 0x1E, false};
  const Keystroke b{'b', 0x30, false};
  keyboard.Push(f12);
  EXPECT_TRUE(keyboard.Empty());  // function 00h finds nothing
  keyboard.Push(a);
  keyboard.Push(kAltLeft);
  keyboard.Push(b);
  EXPECT_EQ(keyboard.TakeEnhanced(), f12);
  EXPECT_EQ(keyboard.TakeEnhanced(), std::nullopt);
  EXPECT_EQ(keyboard.Take(), a);
  EXPECT_EQ(keyboard.TakeEnhanced(), kAltLeft);
  EXPECT_EQ(keyboard.Take(), b);
  EXPECT_EQ(keyboard.TakeEnhanced(), std::nullopt);
  // Function 00h still drops an enhanced key before an ordinary one.
  keyboard.Push(kAltRight);
  keyboard.Push(a);
  EXPECT_EQ(keyboard.Take(), a);
  EXPECT_EQ(keyboard.TakeEnhanced(), std::nullopt);
}

}  // namespace
}  // namespace tessary::viewer
