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

TEST(ScreenHistory, APushBeyondTheCapacityDropsTheOldestEntry) {
  ScreenHistory history;
  for (int n = 1; n <= ScreenHistory::kCapacity + 1; ++n) history.Push(n * 10);
  EXPECT_EQ(history.depth, ScreenHistory::kCapacity);
  for (int n = ScreenHistory::kCapacity + 1; n >= 2; --n) EXPECT_EQ(history.Pop(), n * 10);
  EXPECT_TRUE(history.Empty());
}

TEST(ScreenHistory, PopOnAnEmptyStackGivesZeroAndStaysEmpty) {
  ScreenHistory history;
  EXPECT_EQ(history.Pop(), 0);
  EXPECT_EQ(history.depth, 0);
  history.Push(5);
  history.Clear();
  EXPECT_TRUE(history.Empty());
}

}  // namespace
}  // namespace tessary::viewer
