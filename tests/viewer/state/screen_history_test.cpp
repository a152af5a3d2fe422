#include "viewer/state/screen_history.h"

#include <gtest/gtest.h>

namespace tessary::viewer {
namespace {

TEST(ScreenHistory, PopsInReverseOrderOfPushes) {
  ScreenHistory history;
  EXPECT_TRUE(history.Empty());
  history.Push(100);
  history.Push(200);
  EXPECT_EQ(history.Top(), 200);
  EXPECT_EQ(history.Pop(), 200);
  EXPECT_EQ(history.Pop(), 100);
  EXPECT_TRUE(history.Empty());
}

// A page of 300 lines takes 17 screens at 18 lines, a long plain file thousands:
// every earlier screen stays, down to the first.
TEST(ScreenHistory, KeepsEveryScreenOfAPageOfAnyLength) {
  ScreenHistory history;
  constexpr int kScreens = 2000;
  for (int n = 1; n <= kScreens; ++n) history.Push(n * 10);
  EXPECT_EQ(history.Depth(), kScreens);
  for (int n = kScreens; n >= 1; --n) EXPECT_EQ(history.Pop(), n * 10);
  EXPECT_TRUE(history.Empty());
}

TEST(ScreenHistory, PopOnAnEmptyStackGivesZeroAndStaysEmpty) {
  ScreenHistory history;
  EXPECT_EQ(history.Pop(), 0);
  EXPECT_EQ(history.Depth(), 0);
  history.Push(5);
  history.Clear();
  EXPECT_TRUE(history.Empty());
}

}  // namespace
}  // namespace tessary::viewer
