// A search through a large document, stopped by a key or ended by a signal, with
// the viewer binary in a real terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

constexpr const char* kKeySummaryStart = "<ENTER> choose page <PgUp><PgDn>";

// 100-line pages of `line` up to about `megabytes`, the home page first.
std::string LargeDocument(const std::string& line, std::size_t megabytes) {
  std::string document = "@Home\r\nA large document.\r\n";
  document.reserve((megabytes << 20) + (std::size_t{1} << 16));
  for (int page = 1; document.size() < (megabytes << 20); ++page) {
    document += "@Page " + std::to_string(page) + "\r\n";
    for (int n = 0; n < 100; ++n) document += line + "\r\n";
  }
  return document + "\x1a";
}

class SearchStopE2ETest : public testing::Test {
 protected:
  // Starts the viewer on the document and waits for its first screen.
  void Start(const std::string& document) {
    directory_.Write("big.tsy", document);
    PtyOptions options;
    options.directory = directory_.Path();
    run_ = std::make_unique<ViewerRun>(directory_, std::vector<std::string>{"big"}, options);
    ASSERT_TRUE(run_->PassIndexScreen());
    ASSERT_TRUE(run_->WaitForHeading("Home"));
    ASSERT_TRUE(T().WaitQuiet(100));
  }

  PtyTerminal& T() { return run_->T(); }

  TempDirectory directory_;
  std::unique_ptr<ViewerRun> run_;
};

TEST_F(SearchStopE2ETest, EscStopsASearchAndLeavesTheScreenAsItWas) {
  Start(LargeDocument("A line of ordinary text in the manner of a manual page.", 16));
  const Snapshot before = TakeSnapshot(T());
  // Enter and Esc come together: the Esc waits while the search starts, and its
  // first look for a key, two megabytes on, finds it. Had the search not looked, it
  // would have ended with "Not found" on the key row and Esc would end the viewer.
  T().Type("/nowhere at all\r\x1b");
  ASSERT_TRUE(T().WaitUntil([&] { return T().Contains(kKeySummaryStart); })) << T().ScreenText();
  ASSERT_TRUE(T().WaitQuiet(300));
  EXPECT_TRUE(SameScreen(before, TakeSnapshot(T())));
  EXPECT_FALSE(T().Contains("Not found"));
  EXPECT_TRUE(T().Running());
  // The viewer goes on as before: the next Esc ends it.
  run_->Quit();
}

// The signals that end the viewer at any other moment end it during a search too,
// with the terminal restored.
class SearchStopSignalE2ETest : public SearchStopE2ETest,
                                public testing::WithParamInterface<int> {};

TEST_P(SearchStopSignalE2ETest, EndsTheViewerWhileItSearches) {
  // Every byte begins a near miss of the text sought ("aaab"), so the search takes
  // long enough (most of a second here) to be caught at work.
  Start(LargeDocument(std::string(70, 'a'), 24));
  T().Type("/aaab");
  ASSERT_TRUE(T().WaitForText("/aaab")) << T().ScreenText();
  ASSERT_TRUE(T().WaitQuiet(100));
  ASSERT_EQ(T().ProgramState(), 'S');  // waiting for the next key
  T().Type("\r");
  // After Enter the viewer computes only the search.
  bool searching = false;
  for (int n = 0; n < 5000 && !searching; ++n) {
    searching = T().ProgramState() == 'R';
    if (!searching) ::usleep(1000);
  }
  ASSERT_TRUE(searching) << "the search was never seen at work";
  T().Signal(GetParam());
  const std::optional<ExitStatus> status = T().WaitExit(10000);
  ASSERT_TRUE(status) << "still running\n" << T().ScreenText();
  EXPECT_EQ(status->code, 128 + GetParam());
  ExpectRestored(T());
  // It ended inside the search: the search never came to say what it found.
  EXPECT_EQ(T().Output().find("Not found"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, SearchStopSignalE2ETest, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

}  // namespace
}  // namespace tessary::e2e
