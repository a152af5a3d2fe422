#pragma once

#include <signal.h>

namespace tessary::platform {

// Whether this process's group is the foreground job of the terminal open on fd:
// only that job may read it, set its modes or (with TOSTOP) write to it without
// being stopped. A descriptor that is no terminal has no jobs: true.
bool InForegroundJob(int fd);

// While it lives, SIGTTOU is blocked: the terminal's modes may then be set, and
// output written, from the background without the process being stopped for it.
class TerminalStopsHeld {
 public:
  TerminalStopsHeld();
  ~TerminalStopsHeld();
  TerminalStopsHeld(const TerminalStopsHeld&) = delete;
  TerminalStopsHeld& operator=(const TerminalStopsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace tessary::platform
