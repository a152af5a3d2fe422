#include "platform/terminal/progress_pace.h"

#include <time.h>

namespace tessary::platform {

std::int64_t ProgressPace::CoarseMonotonicMs() {
  timespec now{};
  // The coarse clock is read without a system call; its few milliseconds of
  // resolution are plenty for a pace of 100.
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace tessary::platform
