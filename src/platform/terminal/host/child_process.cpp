#include "platform/terminal/host/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace tessary::platform {

namespace {

// While the child runs: SIGINT and SIGQUIT ignored and SIGTSTP at its default,
// none of them blocked, so that a Ctrl-C typed to the child is dropped here rather
// than kept pending, and a Ctrl-Z stops the whole job.
class ForegroundJobSignals {
 public:
  ForegroundJobSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction fallback = ignore;
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &ignore, &oldInterrupt_);
    ::sigaction(SIGQUIT, &ignore, &oldQuit_);
    ::sigaction(SIGTSTP, &fallback, &oldStop_);
    // Unblocked only once the actions are set: a Ctrl-C still pending from before is discarded
    // instead of reaching the earlier handler.
    sigset_t these;
    sigemptyset(&these);
    sigaddset(&these, SIGINT);
    sigaddset(&these, SIGQUIT);
    sigaddset(&these, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &these, &oldMask_);
  }
  // The mask goes back first, so that a signal it blocks cannot reach an earlier handler while the
  // actions are still being put back.
  ~ForegroundJobSignals() {
    ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    ::sigaction(SIGTSTP, &oldStop_, nullptr);
    ::sigaction(SIGINT, &oldInterrupt_, nullptr);
    ::sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  ForegroundJobSignals(const ForegroundJobSignals&) = delete;
  ForegroundJobSignals& operator=(const ForegroundJobSignals&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldQuit_ {};
  struct sigaction oldStop_ {};
  sigset_t oldMask_{};
};

}  // namespace

int RunChild(const std::string& program, const std::vector<std::string>& arguments,
             std::span<const int> defaultSignals) {
  std::vector<std::string> vector = arguments;
  if (vector.empty()) vector.push_back(program);
  // The system would take each string only up to a NUL: another program, or other
  // arguments, than the ones asked for.
  for (const std::string& text : vector) {
    if (text.find('\0') != std::string::npos) return -1;
  }
  if (program.find('\0') != std::string::npos) return -1;
  std::vector<char*> argv;
  argv.reserve(vector.size() + 1);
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

  ForegroundJobSignals foreground;
  pid_t child = 0;
  const int error =
      ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) return -1;

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace tessary::platform
