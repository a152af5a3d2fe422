#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "pty_terminal.h"

namespace tessary::bench {

using Clock = std::chrono::steady_clock;

// Output counts as complete when no byte came for this long; the wait itself is
// not part of the time measured.
inline constexpr std::chrono::milliseconds kQuiet{20};

// What a program wrote in answer to something, once the answer was complete.
struct Answer {
  bool complete = false;    // false when it never became complete in time
  double milliseconds = 0;  // from the start to the answer's last byte
  std::size_t bytes = 0;    // written since the start
};

// Takes in output until `ready` holds (none: any output) and then no byte came for
// kQuiet. `start` is when the answer was asked for; `before` the output's size then.
Answer WaitForAnswer(e2e::PtyTerminal& terminal, Clock::time_point start, std::size_t before,
                     const std::function<bool()>& ready = {}, int timeoutMs = 5000);

// Types the keys and waits for the complete answer.
Answer TypeAndAnswer(e2e::PtyTerminal& terminal, std::string_view keys,
                     const std::function<bool()>& ready = {}, int timeoutMs = 5000);

// Takes in the program's output until `ready` holds (none: at once) and then the
// process `pid` has used no CPU for `stillMs`: done with what it does in the
// background. False when that did not come within timeoutMs.
bool WaitUntilIdle(e2e::PtyTerminal& terminal, pid_t pid, const std::function<bool()>& ready = {},
                   int stillMs = 50, int timeoutMs = 60000);

}  // namespace tessary::bench
