/*
 * Compares the terminal's foreground process group with this process's own, and blocks SIGTTOU for
 * a scope by saving the signal mask and putting it back.
 */
#include "platform/terminal/host/foreground_job.h"

#include <unistd.h>

namespace tessary::platform {

bool InForegroundJob(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

TerminalStopsHeld::TerminalStopsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &stops, &previous_);
}

TerminalStopsHeld::~TerminalStopsHeld() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tessary::platform
