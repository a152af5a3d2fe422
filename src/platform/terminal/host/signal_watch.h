#pragma once

#include <poll.h>
#include <termios.h>

#include <span>
#include <string_view>

namespace tessary::platform {

// The signals the terminal machine acts on, process-wide. The handlers of the
// watched signals only set flags; those signals stay blocked except inside Poll, so
// a signal either arrives before the wait and ends it at once, or wakes it with
// EINTR, and none is acted on in the middle of drawing.
//
// Every other signal whose default action ends the process (the crash signals,
// SIGABRT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGALRM, the real-time signals...) is
// fatal: its handler puts the terminal back and removes the registered cleanup
// files (platform/cleanup_paths.h) with async-signal-safe calls only, then lets the
// signal take its earlier action, so the process still ends by that signal.
class SignalWatch {
 public:
  // Termination (SIGTERM, SIGHUP, SIGINT, SIGQUIT), SIGWINCH, SIGTSTP and SIGCONT
  // get flag handlers, the fatal signals the restoring one, on its own stack. A
  // signal that was ignored at start (nohup) stays ignored, SIGTERM excepted.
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
  // With `wholeJob`, every process of its process group gets the SIGTSTP, as the
  // terminal sends it for a typed Ctrl-Z. False when no SIGCONT came: the kernel
  // drops the stop of a process group that no shell could continue (orphaned).
  static bool StopProcess(bool wholeJob = false);
  // Whether a stop can be asked for: SIGTSTP was not ignored at start, which a
  // shell without job control does, and no one could continue a stopped viewer.
  static bool CanStop();

  // What the fatal handler restores: the terminal modes for `fd` and a sequence
  // written to it (modes off, leave the alternate screen, show the cursor).
  // Copied now, so the handler needs no allocation.
  static void ArmTerminalRestore(int fd, const termios& modes, std::string_view sequence);
  static void DisarmTerminalRestore();

  // The watched signals this process handles: a child program should find them at
  // their default action. One ignored at start is not among them, so that a child
  // of a nohup'd viewer ignores it too.
  static std::span<const int> Watched();
};

}  // namespace tessary::platform
