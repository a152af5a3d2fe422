#include "platform/terminal/progress_pace.h"

#include <gtest/gtest.h>

namespace tessary::platform {
namespace {

std::int64_t now = 0;
std::int64_t FakeClock() {
  return now;
}

TEST(ProgressPaceTest, IsDueOnceAHundredMillisecondsHavePassedSinceTheLastPresentation) {
  now = 5000;
  ProgressPace pace(FakeClock);
  struct Step {
    std::int64_t at;
    bool due;
    bool present;  // the screen is presented then
  };
  const Step steps[] = {
      {5000, false, false}, {5099, false, false},  // from the start on, as if presented then
      {5100, true, true},   {5150, false, false},  // counted from that presentation
      {5199, false, false}, {5200, true, false},   // due, and stays due until presented
      {9000, true, true},   {9099, false, false}, {9100, true, false},
  };
  for (const Step& step : steps) {
    now = step.at;
    EXPECT_EQ(pace.Due(), step.due) << "at " << step.at;
    if (step.present) pace.Presented();
  }
}

// A wait for input ends long after the last presentation: the work the input brings
// is counted from the wake-up, so its first writes do not present a half-drawn screen.
TEST(ProgressPaceTest, IsCountedFromTheEndOfAWaitNotAcrossIt) {
  now = 1000;
  ProgressPace pace(FakeClock);
  pace.Presented();  // presented just before the wait
  now = 60000;       // a minute idle
  EXPECT_TRUE(pace.Due());
  pace.WorkResumed();
  EXPECT_FALSE(pace.Due());
  now = 60099;
  EXPECT_FALSE(pace.Due());
  now = 60100;
  EXPECT_TRUE(pace.Due());  // long work after the wake-up still shows its progress
}

}  // namespace
}  // namespace tessary::platform
