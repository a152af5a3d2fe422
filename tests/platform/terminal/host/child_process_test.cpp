/*
 * Runs real programs through RunChild and checks the integer it returns: the exit code, 128 plus
 * the signal number for a child killed by a signal, or -1 when the program cannot start. Signal
 * dispositions and the mask belong to the whole test process, so a test that changes them puts
 * them back for the tests that follow.
 */
#include "platform/terminal/host/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>

namespace tessary::platform {
namespace {

// The last "sh" becomes $0 of the script, so extra starts at $1; without it the first extra
// argument would be taken as $0.
int Shell(const std::string& script, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"sh", "-c", script, "sh"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunChild("/bin/sh", arguments, {});
}

TEST(ChildProcessTest, ReturnsTheExitCode) {
  EXPECT_EQ(Shell("exit 0"), 0);
  EXPECT_EQ(Shell("exit 3"), 3);
  EXPECT_EQ(Shell("kill -TERM $$"), 128 + SIGTERM);
}

TEST(ChildProcessTest, PassesTheArgumentVectorUnparsed) {
  EXPECT_EQ(
      Shell(R"(test "$#" = 2 && test "$1" = "x y" && test "$2" = '$HOME;|')", {"x y", "$HOME;|"}),
      0);
  EXPECT_EQ(RunChild("/bin/true", {}, {}), 0) << "an empty vector passes the program name";
}

TEST(ChildProcessTest, AProgramThatCannotStartGivesMinusOne) {
  EXPECT_EQ(RunChild("/nonexistent/program", {"program"}, {}), -1);
  // The path exists but is not executable, so the failure comes from exec and not from a missing
  // file.
  EXPECT_EQ(RunChild("/etc/passwd", {"passwd"}, {}), -1);
}

TEST(ChildProcessTest, ChildStartsWithDefaultSignalsAndNoneBlocked) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldInterrupt {
  }, oldHangUp{};
  sigaction(SIGINT, &ignore, &oldInterrupt);
  sigaction(SIGHUP, &ignore, &oldHangUp);
  sigset_t blocked, oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigprocmask(SIG_BLOCK, &blocked, &oldMask);

  // Only SIGHUP is listed, yet SIGINT and SIGTERM must kill the shell too, so RunChild has to
  // reset SIGINT and clear the mask without being told.
  const std::array<int, 1> defaults = {SIGHUP};
  // An inherited "ignore" or mask would let the shell survive its own signal.
  EXPECT_EQ(RunChild("/bin/sh", {"sh", "-c", "kill -INT $$; exit 0"}, defaults), 128 + SIGINT);
  EXPECT_EQ(RunChild("/bin/sh", {"sh", "-c", "kill -HUP $$; exit 0"}, defaults), 128 + SIGHUP);
  EXPECT_EQ(RunChild("/bin/sh", {"sh", "-c", "kill -TERM $$; exit 0"}, defaults), 128 + SIGTERM);

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGINT, &oldInterrupt, nullptr);
  sigaction(SIGHUP, &oldHangUp, nullptr);
}

TEST(ChildProcessTest, InterruptsTypedToTheChildDoNotReachThisProcess) {
  // The child interrupts its parent, as a Ctrl-C in the terminal would; the parent
  // (this test) survives and gets its own action back afterwards.
  EXPECT_EQ(Shell("kill -INT $PPID; kill -QUIT $PPID; exit 4"), 4);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace tessary::platform
