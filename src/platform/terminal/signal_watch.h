#pragma once

#include <poll.h>
#include <termios.h>

#include <span>
#include <string_view>

namespace tessary::platform {

// The signals the terminal machine acts on, process-wide. The handlers only set
// flags; the watched signals stay blocked except inside Poll, so a signal either
// arrives before the wait and ends it at once, or wakes it with EINTR, and none is
// acted on in the middle of drawing. The crash signals are the exception: their
// handler puts the terminal back with async-signal-safe calls, then lets the
// signal take its earlier action.
class SignalWatch {
 public:
  // Termination (SIGTERM, SIGHUP, SIGINT, SIGQUIT), SIGWINCH, SIGTSTP and SIGCONT
  // get flag handlers; a termination signal that was ignored at start (nohup)
  // stays ignored. The crash signals get the restoring handler, on its own stack.
  static void Install();
  // The earlier actions and signal mask back.
  static void Uninstall();

  // poll() with the watched signals let through while it waits.
  static int Poll(pollfd* descriptors, nfds_t count, int timeoutMs);

  // Lets the handlers of signals that came while blocked run now. A poll that
  // finds input ready returns without them, so the wait calls this before it
  // decodes input (which must see a resize first).
  static void DeliverPending();

  // Each returns a flag and clears it.
  static int TakeTermination();  // the signal number, or 0
  static bool TakeResize();
  static bool TakeStop();
  static bool TakeContinue();

  // Stops the process as SIGTSTP's default action does; returns once continued.
  static void StopProcess();

  // What the crash handler restores: the terminal modes for `fd` and a sequence
  // written to it (leave the alternate screen, show the cursor, mouse reporting
  // off). Copied now, so the handler needs no allocation.
  static void ArmCrashRestore(int fd, const termios& modes, std::string_view sequence);
  static void DisarmCrashRestore();

  // The signals a child program should find at their default action.
  static std::span<const int> Watched();
};

}  // namespace tessary::platform
