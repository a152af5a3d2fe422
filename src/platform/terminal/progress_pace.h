#pragma once

#include <cstdint>

namespace tessary::platform {

// When work between two waits presents the screen, so that its progress shows: once
// 100 ms have passed since the screen was last presented or the work began, whichever
// is later. Counting from the end of a wait keeps the idle time out: otherwise the
// first write after a key would present a half-drawn screen. Reading the clock is the
// whole cost of asking, a few nanoseconds, so it may be asked on every write.
class ProgressPace {
 public:
  static constexpr std::int64_t kIntervalMs = 100;
  // Milliseconds of a clock that never goes back.
  using Clock = std::int64_t (*)();
  static std::int64_t CoarseMonotonicMs();

  explicit ProgressPace(Clock clock = CoarseMonotonicMs) : clock_(clock), last_(clock()) {}

  bool Due() const { return clock_() - last_ >= kIntervalMs; }
  // The screen was presented now.
  void Presented() { last_ = clock_(); }
  // A wait for input ended: the work it brings starts now.
  void WorkResumed() { last_ = clock_(); }

 private:
  Clock clock_;
  std::int64_t last_;
};

}  // namespace tessary::platform
