// A link that page text draws over, in the viewer binary in a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

namespace fs = std::filesystem;

// The move, press and release of a left click in one write.
void LeftClick(PtyTerminal& terminal, int column, int row) {
  const std::string cell = std::to_string(column) + ";" + std::to_string(row);
  terminal.Type("\x1b[<35;" + cell + "M\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");
}

// "|fdlist|", six backspaces and "Just text, no link here.": the link shows as
// itself, highlighted, and a click on the text drawn over it runs nothing; a click
// on the link runs it.
TEST(CoveredLinkE2ETest, TheLinkShowsAsItselfAndOnlyItsCellsRunIt) {
  TempDirectory directory;
  directory.Write("doc.tsy",
                  Document({"@home", "|fdlist|\b\b\b\b\b\bJust text, no link here.", "<home>"},
                           EndMark::Absent));
  const std::string marker = directory.PathOf("fdlist-ran");
  directory.Write("fdlist", "#!/bin/sh\necho ran >> '" + marker + "'\n");
  ::chmod(directory.PathOf("fdlist").c_str(), 0755);
  ViewerRun run(directory, {"doc"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("home"));

  const int row = kFirstTextRow;
  EXPECT_TRUE(ShowsAt(run.T(), kWindowLeft, row, "fdlist", kSelected)) << run.T().ScreenText();
  EXPECT_TRUE(ShowsAt(run.T(), kWindowLeft + 6, row, "ext, no link here.", kNormal));

  // The cell just after the link and a cell further on show the text.
  for (const int column : {kWindowLeft + 6, kWindowLeft + 10}) {
    LeftClick(run.T(), column, row);
    ASSERT_TRUE(run.T().WaitQuiet(200));
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(ShowsAt(run.T(), kWindowLeft, row, "fdlist", kSelected)) << run.T().ScreenText();

  LeftClick(run.T(), kWindowLeft + 2, row);
  ASSERT_TRUE(run.T().WaitUntil([&] { return fs::exists(marker); })) << run.T().ScreenText();
  ASSERT_TRUE(run.WaitForHeading("home"));
  run.Quit();
}

// "<sh>", a carriage return and "<show-help>": with "show-help" highlighted the
// row shows it whole, and a click on its first cells follows it, not the "sh"
// whose characters are the same there.
TEST(CoveredLinkE2ETest, AClickFollowsTheLinkTheCellShows) {
  TempDirectory directory;
  directory.Write("doc.tsy",
                  Document({"@home", "<sh>\r<show-help>", "@sh", "short", "@show-help", "long"},
                           EndMark::Absent));
  ViewerRun run(directory, {"doc"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("home"));
  // The row shows one run of link cells, so the highlight is told by its colour.
  run.T().Type("\x1b[C");
  ASSERT_TRUE(run.T().WaitUntil([&] {
    return ShowsAt(run.T(), kWindowLeft, kFirstTextRow, "show-help", kSelected);
  })) << run.T().ScreenText();

  LeftClick(run.T(), kWindowLeft, kFirstTextRow);
  ASSERT_TRUE(run.WaitForHeading("show-help")) << run.T().ScreenText();
  EXPECT_TRUE(ShowsAt(run.T(), kWindowLeft, kFirstTextRow, "long", kNormal));
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
