// The terminal machine in a real terminal, on the ways the process can be ended,
// stopped or upset from outside: every fatal signal, signals ignored at start, a
// stop it cannot see coming, modes a child leaves on, sizes beyond any terminal's,
// and a wait that must sleep while no input comes.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "probe_e2e_support.h"
#include "support/temp_directory.h"

namespace tessary::e2e {
namespace {

// The probe in a terminal, as every case of this file starts it.
class TerminalSignalsE2ETest : public ProbeFixture {};

using test_support::TempDirectory;

std::string SignalName(int signal) {
  if (signal == SIGRTMAX) return "RTMAX";
  if (signal >= SIGRTMIN && signal < SIGRTMAX) return "RTMIN" + std::to_string(signal - SIGRTMIN);
  return sigabbrev_np(signal);
}

// A field of /proc/PID/status ("VmHWM"), its number; -1 when it cannot be read.
long StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(name.size() + 1));
    long value = -1;
    fields >> value;
    return value;
  }
  return -1;
}

// --- Fatal signals ---

class TerminalSignalsFatalE2ETest : public ProbeFixture, public testing::WithParamInterface<int> {};

TEST_P(TerminalSignalsFatalE2ETest, RestoresTheTerminalCleansUpAndDiesOfIt) {
  const TempDirectory scratch;
  PtyOptions options;
  options.directory = scratch.Path();
  Start(options);
  Key("f");
  const std::filesystem::path file = std::filesystem::path(scratch.Path()) / "cleanup-me";
  ASSERT_TRUE(std::filesystem::exists(file));

  T().Signal(GetParam());
  const std::optional<ExitStatus> status = T().WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, GetParam()) << "exit code " << status->code;
  ExpectRestored(T());
  EXPECT_FALSE(std::filesystem::exists(file)) << "the registered file outlived the process";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalsFatalE2ETest,
                         testing::Values(SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
                                         SIGTRAP, SIGSYS, SIGPWR, SIGVTALRM, SIGPROF, SIGIO,
                                         SIGRTMIN + 1, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& signal) {
                           return SignalName(signal.param);
                         });

TEST_F(TerminalSignalsE2ETest, ACrashRemovesTheCleanupFileToo) {
  const TempDirectory scratch;
  PtyOptions options;
  options.directory = scratch.Path();
  Start(options);
  Key("f");
  T().Type("c");
  ASSERT_TRUE(T().WaitExit());
  ExpectRestored(T());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(scratch.Path()) / "cleanup-me"));
}

// --- Signals ignored at start, as nohup leaves SIGHUP ---

class TerminalSignalsIgnoredE2ETest : public ProbeFixture,
                                      public testing::WithParamInterface<int> {};

TEST_P(TerminalSignalsIgnoredE2ETest, StaysIgnoredByTheProgramAndItsChildren) {
  PtyOptions options;
  options.ignoredSignals = {GetParam()};
  // The child sends itself the signal; had it been put back to its default
  // action, the child would end by it (child exit 128 + the signal).
  Start(options,
        {"/bin/sh", "-c", "kill -" + std::to_string(GetParam()) + " $$; printf survived; exit 4"});
  T().Signal(GetParam());
  // The signal is pending before the key is typed, so a program that let it end it
  // would never count the key.
  Key("z");
  EXPECT_TRUE(T().Running());
  T().Type("e");
  ASSERT_TRUE(T().WaitForText("child exit ")) << T().ScreenText();
  EXPECT_TRUE(T().Contains("child exit 4")) << T().ScreenText();
  Quit();
}

// SIGHUP is one the viewer watches, the others end it by default (a real-time one
// among them): each is set up on its own path.
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalsIgnoredE2ETest,
                         testing::Values(SIGHUP, SIGUSR1, SIGPIPE, SIGRTMIN + 1),
                         [](const testing::TestParamInfo<int>& signal) {
                           return SignalName(signal.param);
                         });

// --- A stop from outside ---

TEST_F(TerminalSignalsE2ETest, ContinuedAfterAStopItCouldNotSeeItTakesTheTerminalBack) {
  Start();
  ASSERT_EQ(T().MouseMode(), 3);
  const termios raw = T().Modes();
  ASSERT_FALSE(PtyTerminal::SameModes(raw, T().InitialModes()));

  T().Signal(SIGSTOP);
  ASSERT_TRUE(T().WaitStopped());
  // Meanwhile the shell puts its own modes back, and another program turns the
  // mouse off and clears the screen.
  T().SetModes(T().InitialModes());
  T().WriteFromOutside("\x1b[?1003l\x1b[?1000l\x1b[H\x1b[2J");
  ASSERT_EQ(T().MouseMode(), 0);
  ASSERT_FALSE(T().Contains("Probe ready"));

  T().Signal(SIGCONT);
  ASSERT_TRUE(T().WaitUntil([&] { return T().Contains("Probe ready"); })) << T().ScreenText();
  EXPECT_EQ(T().Text(5, 3, 6), "Yellow") << "everything is drawn again";
  EXPECT_EQ(T().MouseMode(), 3) << "mouse reporting is on again";
  EXPECT_TRUE(PtyTerminal::SameModes(T().Modes(), raw)) << "the raw modes are back";
  Key("z");
  Quit();
}

// --- Modes a child leaves on ---

TEST_F(TerminalSignalsE2ETest, ModesAChildLeavesOnAreTurnedOffAfterItAndAtTheEnd) {
  // Bracketed paste, application cursor keys and keypad, two mouse modes.
  Start({}, {"/bin/sh", "-c", "printf '\\033[?2004h\\033[?1h\\033=\\033[?1002h\\033[?1005h'"});
  T().Type("e");
  ASSERT_TRUE(T().WaitForText("child exit 0")) << T().ScreenText();
  for (const char* mode : {"?2004", "?1", "?1002", "?1005"}) {
    EXPECT_EQ(LastModeSetting(T().Output(), mode), 'l') << mode;
  }
  EXPECT_GT(T().Output().rfind("\x1b>"), T().Output().rfind("\x1b=")) << "the numeric keypad";
  EXPECT_EQ(T().MouseMode(), 3) << "our own mouse reporting is back";
  EXPECT_EQ(LastModeSetting(T().Output(), "?1003"), 'h');

  Quit();
  ExpectRestored(T());
  EXPECT_EQ(LastModeSetting(T().Output(), "?2004"), 'l');
}

// --- Sizes no terminal has ---

TEST(TerminalSignalsSizeE2ETest, AnAbsurdSizeAtStartOrLaterLeavesItRunningAndSmall) {
  PtyOptions options;
  options.reportedSize = std::pair{20000, 20000};
  PtyTerminal terminal(ProbeCommand(), options);
  // The screen is drawn beyond the emulator's 80 x 25, so only quiet tells it is up.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.AlternateScreen(); }));
  ASSERT_TRUE(terminal.WaitQuiet(200));
  terminal.Type("z");
  // 32768 columns and more are beyond what curses can address.
  terminal.ReportSize(40000, 30);
  ASSERT_TRUE(terminal.WaitQuiet(200));
  terminal.Type("z");
  ASSERT_TRUE(terminal.WaitQuiet(200));
  ASSERT_TRUE(terminal.Running());
  const long peakKilobytes = StatusField(terminal.Pid(), "VmHWM");
  ASSERT_GT(peakKilobytes, 0);
  EXPECT_LT(peakKilobytes, 64 * 1024) << "memory grew with the terminal's size";
  EXPECT_LT(terminal.Output().size(), std::size_t{4} << 20) << "output grew with it";

  // Back at a size that shows it (50 rows, as a tall terminal gets at start): both
  // keys were taken and the screen is whole.
  terminal.Resize(80, 50);
  ASSERT_TRUE(terminal.WaitForText("keys 2")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Row(1), "Probe ready");
  terminal.Type("q");
  const std::optional<ExitStatus> status = terminal.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  ExpectRestored(terminal);
}

// --- Long work between two waits ---

TEST_F(TerminalSignalsE2ETest, SlowWorkShowsItsProgressBeforeItEnds) {
  Start();
  const std::size_t before = T().Output().size();
  Key("w");
  ASSERT_TRUE(T().WaitForText("done")) << T().ScreenText();
  // Presented only at the next wait, the screen would have gone out once, with the
  // last count; presented as the work went on, earlier counts went out before it.
  const std::string output = T().Output().substr(before);
  int earlier = 0;
  for (int step = 1; step < 20; ++step) {
    if (output.find("working " + std::to_string(step) + " ") != std::string::npos) ++earlier;
  }
  EXPECT_GE(earlier, 1) << "no progress was shown before the work ended";
  Quit();
}

// --- Sleeping while no input comes ---

// The count of wake-ups that the probe shows on row 18.
long WakeUpsShown(const PtyTerminal& terminal) {
  const std::string row = terminal.Row(18);
  if (row.rfind("wakeups ", 0) != 0) return -1;
  return std::stol(row.substr(8));
}

TEST_F(TerminalSignalsE2ETest, TheInputWaitWakesOnlyForInput) {
  Start();
  ASSERT_NE(T().MouseMode(), 0) << "mouse reporting is on, motion included";
  Key("z");
  ASSERT_TRUE(T().WaitQuiet(100));
  const long before = WakeUpsShown(T());
  ASSERT_GE(before, 1) << T().ScreenText();
  // A quiet second: a wait that woke now and then to look would count each time.
  T().Drain(1000);
  Key("z");
  EXPECT_EQ(WakeUpsShown(T()) - before, 1) << "woken other than by the one key";
  Key("z");
  EXPECT_EQ(WakeUpsShown(T()) - before, 2);
  Quit();
}

// The count of changes to the followed file that the probe shows on row 19.
long ChangesShown(const PtyTerminal& terminal) {
  const std::string row = terminal.Row(19);
  const std::size_t at = row.find("changes ");
  if (row.rfind("watch on ", 0) != 0 || at == std::string::npos) return -1;
  return std::stol(row.substr(at + 8));
}

TEST_F(TerminalSignalsE2ETest, AFollowedFileCostsNoWakeUpUntilItChanges) {
  const test_support::TempDirectory directory;
  directory.Write("watched.tsy", "@Home\nfirst\n");
  PtyOptions options;
  options.directory = directory.Path();
  Start(options);
  Key("v");
  ASSERT_TRUE(T().WaitUntil([&] { return ChangesShown(T()) == 0; })) << T().Row(19);
  Key("z");
  ASSERT_TRUE(T().WaitQuiet(100));
  const long before = WakeUpsShown(T());
  T().Drain(1000);
  Key("z");
  EXPECT_EQ(WakeUpsShown(T()) - before, 1) << "woken other than by the one key";

  // A save by rename: a few events, one change once they settle, and no key needed.
  directory.Write("watched.tsy.new", "@Home\nsecond\n");
  ASSERT_EQ(std::rename(directory.PathOf("watched.tsy.new").c_str(),
                        directory.PathOf("watched.tsy").c_str()),
            0);
  ASSERT_TRUE(T().WaitUntil([&] { return ChangesShown(T()) == 1; }, 2000)) << T().Row(19);
  // Another file of the directory changing is no change of the followed one.
  directory.Write("other.tsy", "x");
  T().Drain(300);
  EXPECT_EQ(ChangesShown(T()), 1) << T().Row(19);
  Quit();
}

}  // namespace
}  // namespace tessary::e2e
