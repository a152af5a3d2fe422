/*
 * Starts a program, waits for it to end and turns its wait status into one exit code. Meanwhile
 * this process ignores SIGINT and SIGQUIT, so Ctrl-C at the terminal does not end it along with
 * the child, which itself starts with both at their default action and no signal blocked. The old
 * actions come back on every return after the spawn.
 */
#include "platform/terminal/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace tessary::platform {

namespace {

// Ignores SIGINT and SIGQUIT for its lifetime.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInterrupt_);
    ::sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &oldInterrupt_, nullptr);
    ::sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldQuit_ {};
};

}  // namespace

int RunChild(const std::string& program, const std::vector<std::string>& arguments,
             std::span<const int> defaultSignals) {
  std::vector<std::string> vector = arguments;
  if (vector.empty()) vector.push_back(program);
  std::vector<char*> argv;
  argv.reserve(vector.size() + 1);
  // These pointers lead into the strings of `vector`, which must stay unchanged until the spawn
  // has been made.
  for (std::string& argument : vector) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (::posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored ones too, since an ignored action is inherited.
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  for (const int signal : defaultSignals) sigaddset(&defaults, signal);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Comes before the spawn, so that there is no moment when the child runs and an interrupt could
  // still end this process.
  InterruptsIgnored ignored;
  pid_t child = 0;
  const int error =
      ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) return -1;

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal handled here only broke off the wait; the child has not been reaped, so wait again.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shells' convention: a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace tessary::platform
