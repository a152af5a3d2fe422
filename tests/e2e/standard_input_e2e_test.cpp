// A document piped to the viewer binary ("generate | tessary -") in a real
// terminal: the keys come from the controlling terminal, nothing is written, and
// programs started from the document get the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// A shell command line, run by sh in the terminal from `directory`, with the
// viewer's path as "$0".
ViewerRun ShellRun(const TempDirectory& directory, const std::string& commandLine,
                   PtyOptions options = {}) {
  options.directory = directory.Path();
  return ViewerRun({"/bin/sh", "-c", commandLine, TESSARY_BINARY}, options);
}

// Two pages as printf writes them: CR LF lines, a page link from the first.
constexpr const char* kPipedDocument =
    "printf '@Piped home\\r\\nGo to <Second page> now.\\r\\n@Second page\\r\\nArrived.\\r\\n'";

TEST(StandardInputE2ETest, APipedDocumentShowsUnderDashFollowsLinksAndWritesNoFile) {
  TempDirectory here;
  {
    ViewerRun run = ShellRun(here, std::string(kPipedDocument) + " | \"$0\" -");
    // No index screen: the home page at once.
    ASSERT_TRUE(run.WaitForHeading("Piped home"));
    EXPECT_TRUE(ShowsAt(run.T(), 39, 1, " - ", kSelected)) << run.T().ScreenText();
    EXPECT_EQ(run.T().Text(37, 1, 7), "██ - ██") << run.T().ScreenText();
    EXPECT_TRUE(ShowsAt(run.T(), kWindowLeft + 6, kFirstTextRow, "Second page", kSelected));
    run.T().Type(keys::kEnter);
    ASSERT_TRUE(run.WaitForHeading("Second page"));
    EXPECT_TRUE(run.T().Contains("Arrived.")) << run.T().ScreenText();
    run.Quit();
  }
  EXPECT_TRUE(here.Names().empty()) << "a file was written beside the viewer";
}

// A script that says whether its standard input and output are a terminal.
void WriteTerminalCheck(const TempDirectory& tools, const std::string& name) {
  const std::string marker = tools.PathOf(name + ".ran");
  tools.Write(name,
              "#!/bin/sh\n"
              "if [ -t 0 ]; then in=terminal; else in=other; fi\n"
              "if [ -t 1 ]; then out=terminal; else out=other; fi\n"
              "echo \"$in $out\" > '" +
                  marker + "'\n");
  ::chmod(tools.PathOf(name).c_str(), 0755);
}

// The program link and F10 run their programs on the terminal (not on the
// exhausted pipe, nor on the file standard output was sent to), and the piped
// document is shown again as it was.
TEST(StandardInputE2ETest, ProgramsGetTheTerminalAndThePipedDocumentStaysLoaded) {
  TempDirectory here;
  TempDirectory tools;
  TempDirectory elsewhere;
  WriteTerminalCheck(tools, "probe");
  WriteTerminalCheck(tools, "shell");
  PtyOptions options;
  options.environment = {{"PATH", tools.Path() + ":/usr/bin:/bin"},
                         {"SHELL", tools.PathOf("shell")},
                         {"COMSPEC", std::nullopt}};
  ViewerRun run = ShellRun(here,
                           "printf '@Piped home\\r\\nRun |probe| here.\\r\\n' | \"$0\" - > '" +
                               elsewhere.PathOf("out") + "'",
                           options);
  ASSERT_TRUE(run.WaitForHeading("Piped home"));
  ASSERT_TRUE(run.T().WaitQuiet(100));
  const Snapshot home = TakeSnapshot(run.T());

  run.T().Type(keys::kEnter);
  ASSERT_TRUE(
      run.T().WaitUntil([&] { return std::filesystem::exists(tools.PathOf("probe.ran")); }));
  ASSERT_TRUE(run.WaitForHeading("Piped home"));
  ASSERT_TRUE(run.T().WaitQuiet(100));
  EXPECT_EQ(tools.Read("probe.ran"), "terminal terminal\n");
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(run.T())));

  run.T().Type("\x1b[21~");  // F10
  ASSERT_TRUE(
      run.T().WaitUntil([&] { return std::filesystem::exists(tools.PathOf("shell.ran")); }));
  ASSERT_TRUE(run.WaitForHeading("Piped home"));
  ASSERT_TRUE(run.T().WaitQuiet(100));
  EXPECT_EQ(tools.Read("shell.ran"), "terminal terminal\n");
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(run.T())));
  run.Quit();
  EXPECT_TRUE(here.Names().empty());
}

// An empty input, as any input without a page line, is one page named after it.
TEST(StandardInputE2ETest, AnEmptyPipeShowsOnePageNamedStandardInput) {
  TempDirectory here;
  ViewerRun run = ShellRun(here, "printf '' | \"$0\" -");
  ASSERT_TRUE(run.WaitForHeading("standard input")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains(" - ")) << run.T().ScreenText();
  run.Quit();
  EXPECT_TRUE(here.Names().empty());
}

// Ctrl-C while a slow writer is still writing ends the input where it is, and the
// viewer shows what came; the count of bytes showed meanwhile.
TEST(StandardInputE2ETest, CtrlCWhileTheWriterGoesOnShowsWhatHasCome) {
  TempDirectory here;
  ViewerRun run = ShellRun(
      here,
      "{ printf '@Slow home\\r\\n'; while printf 'more text\\r\\n'; do sleep 0.1; done; } | "
      "\"$0\" -");
  ASSERT_TRUE(run.T().WaitForText("Reading standard input")) << run.T().ScreenText();
  ASSERT_TRUE(run.T().WaitForText("Bytes: ")) << run.T().ScreenText();
  run.T().Type("\x03");
  ASSERT_TRUE(run.WaitForHeading("Slow home"));
  EXPECT_TRUE(run.T().Contains("more text")) << run.T().ScreenText();
  run.Quit();
}

// Input over the limit of 2 GiB (a sparse file redirected to standard input, so that
// nothing large is written or read) stops with the reason, exit status 1 and the
// terminal restored.
TEST(StandardInputE2ETest, InputOf2GiBOrMoreStopsWithAClearMessage) {
  TempDirectory here;
  TempDirectory data;
  const std::string huge = data.PathOf("huge");
  const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, std::int64_t{3} << 30), 0);
  ::close(fd);
  ViewerRun run = ShellRun(here, "\"$0\" - < '" + huge + "'");
  const std::optional<ExitStatus> status = run.T().WaitExit();
  ASSERT_TRUE(status) << run.T().ScreenText();
  EXPECT_EQ(status->code, 1);
  ExpectRestored(run.T());
  EXPECT_TRUE(run.T().Contains("Unable to open standard input")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains("tessary: standard input: 2 GiB or more")) << run.T().ScreenText();
  EXPECT_TRUE(here.Names().empty());
}

TEST(StandardInputE2ETest, DashWithTheTerminalAsStandardInputIsRefused) {
  TempDirectory here;
  ViewerRun run = ShellRun(here, "\"$0\" -");
  const std::optional<ExitStatus> status = run.T().WaitExit();
  ASSERT_TRUE(status) << run.T().ScreenText();
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(run.T().Contains("standard input is a terminal")) << run.T().ScreenText();
  EXPECT_FALSE(run.T().AlternateScreen());
}

}  // namespace
}  // namespace tessary::e2e
