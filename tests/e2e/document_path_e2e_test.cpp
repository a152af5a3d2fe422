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

// A name that names no document but a file as given opens that file as itself, its
// index held in memory and nothing written beside it; a document of the name still
// comes first, even beside a program of the name given.
TEST(DocumentPathE2ETest, APlainFileOpensAsItselfAndADocumentOfTheNameComesFirst) {
  TempDirectory here;
  here.Write("README", "Plain text, no page line.\nA second line.\n");
  here.Write("notes.txt", Document({"@Notes", "Pages in a .txt file."}, EndMark::Absent));
  here.Write("guide.tsy", Document({"@Guide home", "The document."}));
  here.Write("guide", "#!/bin/sh\n");
  std::filesystem::permissions(here.PathOf("guide"), std::filesystem::perms::owner_all);
  const std::vector<std::string> before = here.Names();
  PtyOptions options;
  options.directory = here.Path();

  const struct {
    const char* name;
    const char* heading;
    const char* text;
  } plain[] = {{"README", "README", "A second line."},
               {"./notes.txt", "Notes", "Pages in a .txt file."}};
  for (const auto& file : plain) {
    SCOPED_TRACE(file.name);
    ViewerRun run({TESSARY_BINARY, file.name}, options);
    ASSERT_TRUE(run.WaitForHeading(file.heading));
    EXPECT_TRUE(run.T().Contains(file.text)) << run.T().ScreenText();
    EXPECT_TRUE(run.T().Contains(std::string(" ") + file.name + " "))
        << "the title names the file\n"
        << run.T().ScreenText();
    run.Quit();
    EXPECT_EQ(here.Names(), before) << "no index beside a plain file";
  }

  ViewerRun guide({TESSARY_BINARY, "guide"}, options);
  ASSERT_TRUE(guide.PassIndexScreen());
  ASSERT_TRUE(guide.WaitForHeading("Guide home"));
  guide.Quit();
  EXPECT_TRUE(std::filesystem::exists(here.PathOf("guide.ndx")));
}

}  // namespace
}  // namespace tessary::e2e
