// Documents named without a directory, found along TESSARYPATH from elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

TEST(DocumentPathE2ETest, ADocumentAlongTessarypathOpensFromAnotherDirectory) {
  TempDirectory library;
  TempDirectory other;  // also on the path, without the document
  TempDirectory here;
  library.Write("notes.tsy",
                Document({"@Kept notes", "Found along the document path."}, EndMark::Absent));
  PtyOptions options;
  options.directory = here.Path();
  options.environment = {{"TESSARYPATH", ":" + other.Path() + "::" + library.Path()}};

  {
    ViewerRun run({TESSARY_BINARY, "notes"}, options);
    ASSERT_TRUE(run.PassIndexScreen());  // the first time only
    ASSERT_TRUE(run.WaitForHeading("Kept notes"));
    EXPECT_TRUE(run.T().Contains(" notes ")) << "the title shows the name as typed\n"
                                             << run.T().ScreenText();
    EXPECT_TRUE(run.T().Contains("Found along the document path.")) << run.T().ScreenText();
    run.Quit();
  }
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"notes.ndx", "notes.tsy"}));
  EXPECT_TRUE(here.Names().empty());
  EXPECT_TRUE(other.Names().empty());

  // The index beside the document serves the next start: no index build.
  ViewerRun again({TESSARY_BINARY, "notes"}, options);
  ASSERT_TRUE(again.WaitForHeading("Kept notes"));
  again.Quit();
}

TEST(DocumentPathE2ETest, TheCurrentDirectoryComesFirstAndANameWithASlashIsNotLookedUp) {
  TempDirectory library;
  TempDirectory here;
  library.Write("notes.tsy", Document({"@Library copy", "From the path."}, EndMark::Absent));
  here.Write("notes.tsy", Document({"@Local copy", "From here."}, EndMark::Absent));
  PtyOptions options;
  options.directory = here.Path();
  options.environment = {{"TESSARYPATH", library.Path()}};
  {
    ViewerRun run({TESSARY_BINARY, "notes"}, options);
    ASSERT_TRUE(run.PassIndexScreen());
    ASSERT_TRUE(run.WaitForHeading("Local copy"));
    run.Quit();
  }
  std::filesystem::create_directory(here.PathOf("sub"));
  PtyTerminal missing({TESSARY_BINARY, "sub/notes"}, options);
  ASSERT_TRUE(missing.WaitExit()) << missing.ScreenText();
  EXPECT_TRUE(missing.Contains("Unable to open sub/notes.tsy")) << missing.ScreenText();
}

}  // namespace
}  // namespace tessary::e2e
