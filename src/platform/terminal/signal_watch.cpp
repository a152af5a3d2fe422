/*
 * Turns asynchronous signals into flags that the program collects when it is ready, and gives the
 * terminal back if the process crashes. Install saves the earlier actions and mask, sets the
 * handlers and blocks the watched signals; Poll and DeliverPending open short windows in which the
 * handlers run, and the Take methods then read and clear what they left. Crash handling is
 * separate: it does nothing to the terminal until ArmCrashRestore has stored its data. Uninstall
 * puts back what Install saved. All state is process-wide.
 */
#include "platform/terminal/signal_watch.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace tessary::platform {

namespace {

constexpr std::array<int, 7> kWatched = {SIGTERM,  SIGHUP,  SIGINT, SIGQUIT,
                                         SIGWINCH, SIGTSTP, SIGCONT};
// Not part of the blocked set: a fault has to reach its handler at the moment it happens.
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// This type can be read and written whole by both a handler and the code it interrupts.
volatile sig_atomic_t termination = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;

// The crash handler's data, written before it is armed.
volatile sig_atomic_t crashArmed = 0;
int crashFd = -1;
termios crashModes{};
std::array<char, 256> crashSequence{};
std::size_t crashLength = 0;

bool installed = false;
// Indexed by signal number; only the watched and crash signals have entries that are filled in.
std::array<struct sigaction, NSIG> previous{};
sigset_t watchedSet;
sigset_t previousMask;
// Room for the crash handler when the stack itself overflowed.
alignas(16) std::array<char, std::size_t{64} * 1024> alternateStack;

void OnTermination(int signal) {
  // The first termination signal is kept until TakeTermination clears it: SIGHUP followed by
  // SIGTERM reports SIGHUP.
  if (termination == 0) termination = signal;
}

void OnFlagSignal(int signal) {
  if (signal == SIGWINCH) resized = 1;
  if (signal == SIGTSTP) stopRequested = 1;
  if (signal == SIGCONT) continued = 1;
}

void OnCrash(int signal) {
  if (crashArmed != 0) {
    // Cleared first, so a second crash signal during the restore does not start it again.
    crashArmed = 0;
    ::tcsetattr(crashFd, TCSANOW, &crashModes);
    const ssize_t ignored = ::write(crashFd, crashSequence.data(), crashLength);
    (void)ignored;
  }
  // The earlier action (the default one, or a handler such as a sanitizer's) takes
  // the signal, delivered again as this handler returns.
  struct sigaction earlier = previous[signal];
  // An ignored signal would let the raise below pass without effect; the default action ends the
  // process.
  if (earlier.sa_handler == SIG_IGN) earlier.sa_handler = SIG_DFL;
  ::sigaction(signal, &earlier, nullptr);
  ::raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, &previous[signal]);
}

}  // namespace

void SignalWatch::Install() {
  // A second pass would save our own handlers as the earlier actions, and Uninstall could then no
  // longer bring the real ones back.
  if (installed) return;
  installed = true;
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  ::sigaltstack(&stack, nullptr);

  sigemptyset(&watchedSet);
  for (const int signal : kWatched) {
    sigaddset(&watchedSet, signal);
    const bool ends =
        signal == SIGTERM || signal == SIGHUP || signal == SIGINT || signal == SIGQUIT;
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    // Saved even when the signal is skipped below, because Uninstall restores every watched signal
    // from here.
    previous[signal] = current;
    if (ends && signal != SIGTERM && current.sa_handler == SIG_IGN) continue;
    // SA_RESTART resumes interrupted reads and writes, while ppoll still returns EINTR, which is
    // what wakes the wait.
    Handle(signal, ends ? OnTermination : OnFlagSignal, SA_RESTART);
  }
  for (const int signal : kCrashSignals) Handle(signal, OnCrash, SA_ONSTACK);
  ::sigprocmask(SIG_BLOCK, &watchedSet, &previousMask);
}

void SignalWatch::Uninstall() {
  if (!installed) return;
  installed = false;
  DisarmCrashRestore();
  for (const int signal : kCrashSignals) ::sigaction(signal, &previous[signal], nullptr);
  // Actions go back before the mask, so a signal still pending when it is unblocked meets its
  // earlier action, not our flag handler.
  for (const int signal : kWatched) ::sigaction(signal, &previous[signal], nullptr);
  ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

int SignalWatch::Poll(pollfd* descriptors, nfds_t count, int timeoutMs) {
  if (!installed) return ::poll(descriptors, count, timeoutMs);
  sigset_t during;
  ::sigprocmask(SIG_SETMASK, nullptr, &during);
  // ppoll swaps this mask in and out atomically with the wait, so a signal arriving just before
  // the wait cannot be missed.
  for (const int signal : kWatched) sigdelset(&during, signal);
  // 1500 ms becomes 1 s and 500,000,000 ns; a negative timeout passes null instead and waits
  // without limit.
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  return ::ppoll(descriptors, count, timeoutMs < 0 ? nullptr : &timeout, &during);
}

void SignalWatch::DeliverPending() {
  if (!installed) return;
  sigset_t pending;
  if (::sigpending(&pending) != 0) return;
  for (const int signal : kWatched) {
    // One pending signal is enough: unblocking the whole set runs the handlers of all that are
    // pending, so the loop ends here.
    if (sigismember(&pending, signal) == 1) {
      ::sigprocmask(SIG_UNBLOCK, &watchedSet, nullptr);
      ::sigprocmask(SIG_BLOCK, &watchedSet, nullptr);
      return;
    }
  }
}

int SignalWatch::TakeTermination() {
  // While the watched signals are blocked, no handler can run between this read and the clearing,
  // so no signal is lost.
  const int signal = termination;
  termination = 0;
  return signal;
}

bool SignalWatch::TakeResize() {
  const bool flag = resized != 0;
  resized = 0;
  return flag;
}

bool SignalWatch::TakeStop() {
  const bool flag = stopRequested != 0;
  stopRequested = 0;
  return flag;
}

bool SignalWatch::TakeContinue() {
  const bool flag = continued != 0;
  continued = 0;
  return flag;
}

void SignalWatch::StopProcess() {
  struct sigaction ours {};
  // Our own handler would only set a flag, so the default action takes its place for the length of
  // the stop.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGTSTP, &fallback, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);  // pending while blocked; delivered, and stops us, on unblocking
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  continued = 0;
}

void SignalWatch::ArmCrashRestore(int fd, const termios& modes, std::string_view sequence) {
  // Disarmed while the data changes, and the fences keep the compiler from moving the writes out
  // of that span: a crash halfway through finds nothing armed instead of a mixed state.
  crashArmed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crashFd = fd;
  crashModes = modes;
  // Limited to the fixed buffer: of 300 bytes, the first 256 are kept.
  crashLength = std::min(sequence.size(), crashSequence.size());
  std::memcpy(crashSequence.data(), sequence.data(), crashLength);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crashArmed = 1;
}

void SignalWatch::DisarmCrashRestore() {
  crashArmed = 0;
}

std::span<const int> SignalWatch::Watched() {
  // The span refers to a constant array that lasts as long as the program.
  return kWatched;
}

}  // namespace tessary::platform
