// The viewer binary in a real terminal: how often the work before the first page
// reaches the terminal. What a slow writer has sent shows while the viewer waits
// for more; progress shows at most about ten times a second however often it
// changes; and a small document goes straight to its first page, without the
// screens of the work before it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <set>
#include <string>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// A shell command line, run by sh in the terminal from `directory`, with the
// viewer's path as "$0".
ViewerRun ShellRun(const TempDirectory& directory, const std::string& commandLine) {
  PtyOptions options;
  options.directory = directory.Path();
  return ViewerRun({"/bin/sh", "-c", commandLine, TESSARY_BINARY}, options);
}

// The count of bytes read that the screen shows, or -1.
long BytesShown(const PtyTerminal& terminal) {
  const std::string screen = terminal.ScreenText();
  const std::size_t at = screen.find("Bytes: ");
  if (at == std::string::npos) return -1;
  return std::strtol(screen.c_str() + at + 7, nullptr, 10);
}

TEST(PresentationPaceE2ETest, WhatASlowWriterSentShowsWhileTheViewerWaitsForMore) {
  TempDirectory here;
  // 24 bytes, then nothing for three seconds.
  ViewerRun run =
      ShellRun(here,
               "{ printf '@Slow home\\r\\nfirst line\\r\\n'; sleep 3; printf 'later\\r\\n'; } | "
               "\"$0\" -");
  EXPECT_TRUE(run.T().WaitUntil(
      [&] { return run.T().Contains("Reading standard input") && BytesShown(run.T()) == 24; },
      2500))
      << "nothing shown while the writer paused:\n"
      << run.T().ScreenText();
  run.T().Type("\x03");  // ends the input where it is
  ASSERT_TRUE(run.WaitForHeading("Slow home"));
  run.Quit();
}

TEST(PresentationPaceE2ETest, ProgressOfAPipeShowsAtTheProgressPaceNotAtEveryRead) {
  TempDirectory here;
  // 80 pieces, some 20 ms apart: at least 1.6 s, about 16 presentations' worth.
  ViewerRun run = ShellRun(here,
                           "{ printf '@Home\\r\\n'; i=0; while [ $i -lt 80 ]; do "
                           "printf 'line %02d\\r\\n' $i; sleep 0.02; i=$((i+1)); done; } | "
                           "\"$0\" -");
  std::set<long> shown;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.T().WaitUntil(
      [&] {
        if (const long bytes = BytesShown(run.T()); bytes >= 0) shown.insert(bytes);
        return ShowsHeading(run.T(), "Home");
      },
      20000))
      << run.T().ScreenText();
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  // The progress showed as the pieces came, and not after every one of them: at
  // most once a pace (100 ms) of the time the pieces took, however slow the machine
  // made them, with a few to spare for the sampling.
  EXPECT_GE(shown.size(), 3u);
  EXPECT_LE(static_cast<long>(shown.size()), elapsedMs / 100 + 5) << elapsedMs << " ms";
  run.Quit();
}

// Opening a small document with its index takes a few milliseconds: the cleared
// screen and "Reading file" are replaced before they are due to show. A run slowed
// past the pace may show them, so of three runs one must not.
TEST(PresentationPaceE2ETest, ASmallDocumentGoesStraightToItsFirstPage) {
  TempDirectory directory;
  directory.Write("small.tsy", Document({"@Home", "a small page"}));
  {
    ViewerRun first(directory, {"small"});
    ASSERT_TRUE(first.PassIndexScreen());  // the index is built once
    ASSERT_TRUE(first.WaitForHeading("Home"));
    first.Quit();
  }
  int straight = 0;
  for (int run = 0; run < 3 && straight == 0; ++run) {
    ViewerRun again(directory, {"small"});
    ASSERT_TRUE(again.WaitForHeading("Home"));
    if (again.T().Output().find("Reading file") == std::string::npos) ++straight;
    again.Quit();
  }
  EXPECT_EQ(straight, 1) << "every run showed the reading before the first page";
}

}  // namespace
}  // namespace tessary::e2e
