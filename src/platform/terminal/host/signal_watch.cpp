#include "platform/terminal/host/signal_watch.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/cleanup_paths.h"
#include "platform/terminal/host/terminal_write.h"

namespace tessary::platform {

namespace {

constexpr std::array<int, 7> kWatched = {SIGTERM,  SIGHUP,  SIGINT, SIGQUIT,
                                         SIGWINCH, SIGTSTP, SIGCONT};
// Raised by a fault of the program itself: handled even when ignored at start, as
// ignoring them would only repeat the fault.
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the process (the real-time ones
// besides, from SIGRTMIN to SIGRTMAX).
constexpr std::array<int, 13> kOtherFatalSignals = {SIGPIPE, SIGXFSZ,   SIGXCPU, SIGUSR1, SIGUSR2,
                                                    SIGALRM, SIGTRAP,   SIGSYS,  SIGPWR,  SIGVTALRM,
                                                    SIGPROF, SIGSTKFLT, SIGIO};

volatile sig_atomic_t termination = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;

// The fatal handler's data, written before it is armed.
volatile sig_atomic_t restoreArmed = 0;
int restoreFd = -1;
termios restoreModes{};
std::array<char, 512> restoreSequence{};
std::size_t restoreLength = 0;

bool installed = false;
bool stopIgnoredAtStart = false;
std::array<struct sigaction, NSIG> previous{};
std::array<bool, NSIG> handled{};  // our handler is installed for the signal
std::array<int, kWatched.size()> watchedHandled{};
std::size_t watchedHandledCount = 0;
sigset_t watchedSet;
sigset_t previousMask;
// Room for the fatal handler when the stack itself overflowed.
alignas(16) std::array<char, std::size_t{64} * 1024> alternateStack;

void OnTermination(int signal) {
  if (termination == 0) termination = signal;
}

void OnFlagSignal(int signal) {
  if (signal == SIGWINCH) resized = 1;
  if (signal == SIGTSTP) stopRequested = 1;
  if (signal == SIGCONT) continued = 1;
}

void OnFatal(int signal) {
  if (restoreArmed != 0) {
    restoreArmed = 0;
    // Mouse reporting goes off before the shell's modes are back, so that no report
    // reaches the shell's input as typed text. SIGTTOU is blocked here (see
    // Install), so a viewer in the background may still set the modes back instead
    // of being stopped by the attempt. TCSANOW keeps what was typed ahead.
    WriteAll(restoreFd, restoreSequence.data(), restoreLength);
    ::tcsetattr(restoreFd, TCSANOW, &restoreModes);
  }
  RemoveCleanupPaths();
  // The earlier action (the default one, or a handler such as a sanitizer's) takes
  // the signal, delivered again as this handler returns.
  struct sigaction earlier = previous[static_cast<std::size_t>(signal)];
  if (earlier.sa_handler == SIG_IGN) earlier.sa_handler = SIG_DFL;
  ::sigaction(signal, &earlier, nullptr);
  ::raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags, const sigset_t& mask) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  action.sa_flags = flags;
  const auto index = static_cast<std::size_t>(signal);
  if (::sigaction(signal, &action, &previous[index]) == 0) handled[index] = true;
}

// As Handle, but a signal that the process was started ignoring stays ignored. The
// handler is set and the ignoring put back at once where it was, one call for most
// signals instead of a look first; the caller blocks the signal meanwhile, so the
// handler never takes one that was to be ignored.
bool HandleUnlessIgnored(int signal, void (*handler)(int), int flags, const sigset_t& mask) {
  Handle(signal, handler, flags, mask);
  const auto index = static_cast<std::size_t>(signal);
  if (!handled[index] || previous[index].sa_handler != SIG_IGN) return handled[index];
  ::sigaction(signal, &previous[index], nullptr);
  handled[index] = false;
  return false;
}

// Whether a handler set the flag since it was last taken; clears it.
bool TakeFlag(volatile sig_atomic_t& flag) {
  const bool set = flag != 0;
  flag = 0;
  return set;
}

bool IgnoredNow(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

void SignalWatch::Install() {
  if (installed) return;
  installed = true;
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  ::sigaltstack(&stack, nullptr);

  sigset_t none;
  sigemptyset(&none);
  sigemptyset(&watchedSet);
  for (const int signal : kWatched) sigaddset(&watchedSet, signal);
  // Every signal that may be left ignored is blocked while its handler is set (see
  // HandleUnlessIgnored); after, only the watched ones stay blocked.
  sigset_t settingUp = watchedSet;
  for (const int signal : kOtherFatalSignals) sigaddset(&settingUp, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&settingUp, signal);
  ::sigprocmask(SIG_BLOCK, &settingUp, &previousMask);

  watchedHandledCount = 0;
  stopIgnoredAtStart = IgnoredNow(SIGTSTP);
  for (const int signal : kWatched) {
    const bool ends =
        signal == SIGTERM || signal == SIGHUP || signal == SIGINT || signal == SIGQUIT;
    void (*handler)(int) = ends ? OnTermination : OnFlagSignal;
    if (ends && signal != SIGTERM) {
      if (!HandleUnlessIgnored(signal, handler, SA_RESTART, none)) continue;
    } else {
      Handle(signal, handler, SA_RESTART, none);
    }
    watchedHandled[watchedHandledCount++] = signal;
  }

  sigset_t fatalMask;
  sigemptyset(&fatalMask);
  sigaddset(&fatalMask, SIGTTOU);
  for (const int signal : kCrashSignals) Handle(signal, OnFatal, SA_ONSTACK, fatalMask);
  for (const int signal : kOtherFatalSignals) {
    HandleUnlessIgnored(signal, OnFatal, SA_ONSTACK, fatalMask);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    HandleUnlessIgnored(signal, OnFatal, SA_ONSTACK, fatalMask);
  }
  sigset_t watchedOnly = previousMask;
  for (const int signal : kWatched) sigaddset(&watchedOnly, signal);
  ::sigprocmask(SIG_SETMASK, &watchedOnly, nullptr);
}

void SignalWatch::Uninstall() {
  if (!installed) return;
  installed = false;
  DisarmTerminalRestore();
  for (std::size_t signal = 1; signal < handled.size(); ++signal) {
    if (!handled[signal]) continue;
    ::sigaction(static_cast<int>(signal), &previous[signal], nullptr);
    handled[signal] = false;
  }
  ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

int SignalWatch::Poll(pollfd* descriptors, nfds_t count, int timeoutMs) {
  if (!installed) return ::poll(descriptors, count, timeoutMs);
  sigset_t during;
  ::sigprocmask(SIG_SETMASK, nullptr, &during);
  for (const int signal : kWatched) sigdelset(&during, signal);
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  return ::ppoll(descriptors, count, timeoutMs < 0 ? nullptr : &timeout, &during);
}

void SignalWatch::DeliverPending() {
  if (!installed) return;
  sigset_t pending;
  if (::sigpending(&pending) != 0) return;
  for (const int signal : kWatched) {
    if (sigismember(&pending, signal) == 1) {
      ::sigprocmask(SIG_UNBLOCK, &watchedSet, nullptr);
      ::sigprocmask(SIG_BLOCK, &watchedSet, nullptr);
      return;
    }
  }
}

int SignalWatch::TakeTermination() {
  const int signal = termination;
  termination = 0;
  return signal;
}

bool SignalWatch::TakeResize() {
  return TakeFlag(resized);
}

bool SignalWatch::TakeStop() {
  return TakeFlag(stopRequested);
}

bool SignalWatch::TakeContinue() {
  return TakeFlag(continued);
}

bool SignalWatch::CanStop() {
  return !stopIgnoredAtStart;
}

bool SignalWatch::StopProcess(bool wholeJob) {
  struct sigaction ours {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGTSTP, &fallback, &ours);
  // SIGCONT too, so that the continue that ends the stop is taken here and not
  // acted on later as one from outside.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigaddset(&stop, SIGCONT);
  continued = 0;
  // Pending here while blocked; delivered, and stops us, on unblocking.
  if (!wholeJob || ::kill(0, SIGTSTP) != 0) ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  return TakeFlag(continued);
}

void SignalWatch::ArmTerminalRestore(int fd, const termios& modes, std::string_view sequence) {
  restoreArmed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  restoreFd = fd;
  restoreModes = modes;
  restoreLength = std::min(sequence.size(), restoreSequence.size());
  std::memcpy(restoreSequence.data(), sequence.data(), restoreLength);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  restoreArmed = 1;
}

void SignalWatch::DisarmTerminalRestore() {
  restoreArmed = 0;
}

std::span<const int> SignalWatch::Watched() {
  return {watchedHandled.data(), watchedHandledCount};
}

}  // namespace tessary::platform
