// A document piped to the viewer binary by a writer that pauses part way: the first
// screen shows while the writer still has the rest to write, and the rest is read
// while the user reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// A writer that writes the home page (a first line with a link and 19 more, one
// more than a screen holds), waits until the file `go` appears in `control`,
// writes the page the home page links to, and marks its end with the file `done`:
// the test decides when the rest comes, no clock does.
std::string PausingWriter(const TempDirectory& control) {
  const std::string go = control.PathOf("go");
  const std::string done = control.PathOf("done");
  return "{ printf '@Piped home\\r\\nGo to <Rest> now.\\r\\n'; "
         "i=2; while [ $i -le 20 ]; do printf 'Line %d\\r\\n' $i; i=$((i+1)); done; "
         "while [ ! -e '" +
         go +
         "' ]; do sleep 0.02; done; "
         "printf '@Rest\\r\\nThe rest came.\\r\\n'; : > '" +
         done + "'; } | \"$0\" -";
}

ViewerRun ShellRun(const TempDirectory& directory, const std::string& commandLine) {
  PtyOptions options;
  options.directory = directory.Path();
  return ViewerRun({"/bin/sh", "-c", commandLine, TESSARY_BINARY}, options);
}

TEST(ArrivingInputE2ETest, TheFirstScreenShowsBeforeTheWriterEndsAndALinkWaitsForTheRest) {
  TempDirectory here;
  TempDirectory control;
  ViewerRun run = ShellRun(here, PausingWriter(control));
  ASSERT_TRUE(run.WaitForHeading("Piped home")) << run.T().ScreenText();
  EXPECT_FALSE(std::filesystem::exists(control.PathOf("done"))) << "the writer had finished";
  EXPECT_TRUE(ShowsAt(run.T(), kWindowLeft + 6, kFirstTextRow, "Rest", kSelected))
      << run.T().ScreenText();
  // The linked page has not come: the link waits for it with the counts.
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.T().WaitForText("Reading standard input")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains("Pages: 1")) << run.T().ScreenText();
  control.Write("go", "");
  ASSERT_TRUE(run.WaitForHeading("Rest")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains("The rest came.")) << run.T().ScreenText();
  run.Quit();
  EXPECT_TRUE(here.Names().empty()) << "a file was written beside the viewer";
}

// Ctrl-C while the writer pauses ends the input there; the viewer goes on with
// what came, and the link to the page that never came leads as to no page.
TEST(ArrivingInputE2ETest, CtrlCAfterTheFirstScreenEndsTheInputAndTheViewerGoesOn) {
  TempDirectory here;
  TempDirectory control;
  ViewerRun run = ShellRun(here, PausingWriter(control));
  ASSERT_TRUE(run.WaitForHeading("Piped home")) << run.T().ScreenText();
  run.T().Type("\x03");
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Rest")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains("Go to Rest now.")) << run.T().ScreenText();
  EXPECT_FALSE(run.T().Contains("Reading standard input")) << run.T().ScreenText();
  control.Write("go", "");
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
