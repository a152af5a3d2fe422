// A UTF-8 document as a Linux editor writes it, byte-order mark and LF line ends,
// read back from the terminal's cells: its characters, wide ones in two cells, its
// links where they show, and nothing of it reaching the terminal as a control.
#include <gtest/gtest.h>

#include <string>

#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

TEST(Utf8DocumentE2ETest, ShowsItsCharactersAndFollowsItsLinks) {
  TempDirectory directory;
  directory.Write("notes.tsy",
                  "\xEF\xBB\xBF@R\xC3\xA9sum\xC3\xA9\n"
                  "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x9C\x93 \xE4\xB8\xAD\xE6\x96\x87 "
                  "<Zweite Seite>\n"
                  "bad \xFF c1 \xC2\x85 bidi \xE2\x80\xAE end\x1B[31m\n"
                  "e\xCC\x81 combined\n"
                  "@Zweite Seite\n"
                  "\xF0\x9F\x98\x80 <R\xC3\xA9sum\xC3\xA9> back\n");
  ViewerRun run(directory, {"notes"});
  ASSERT_TRUE(run.PassIndexScreen()) << run.T().ScreenText();
  // The byte-order mark is no text: the first line is the home page's page line.
  ASSERT_TRUE(run.WaitForHeading("R\xC3\xA9sum\xC3\xA9")) << run.T().ScreenText();

  PtyTerminal& terminal = run.T();
  // "Café — naïve ✓ " takes 15 cells and 中文 four, so the link begins in the 21st.
  EXPECT_TRUE(
      ShowsAt(terminal, 3, 4, "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x9C\x93 ", kNormal));
  EXPECT_EQ(terminal.Cell(18, 4).text, "\xE4\xB8\xAD");
  EXPECT_EQ(terminal.Cell(19, 4).text, "") << "the right half of a wide character";
  EXPECT_EQ(terminal.Cell(20, 4).text, "\xE6\x96\x87");
  EXPECT_TRUE(ShowsAt(terminal, 23, 4, "Zweite Seite", kSelected));
  EXPECT_TRUE(ShowsAt(terminal, 35, 4, " ", kNormal));
  // Ill-formed bytes, a C1 control and a bidirectional override show as U+FFFD;
  // the escape byte shows as its picture.
  EXPECT_EQ(terminal.Text(3, 5, 27),
            "bad \xEF\xBF\xBD c1 \xEF\xBF\xBD bidi \xEF\xBF\xBD end\xE2\x90\x9B[31m ");
  EXPECT_TRUE(ShowsAt(terminal, 3, 6, "\xC3\xA9 combined", kNormal));
  for (const char* control : {"\xC2\x85", "\xE2\x80\xAE", "\x1B[31m"}) {
    EXPECT_EQ(terminal.Output().find(control), std::string::npos) << "raw control in the output";
  }

  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Zweite Seite")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Cell(3, 4).text, "\xF0\x9F\x98\x80");
  EXPECT_TRUE(ShowsAt(terminal, 6, 4, "R\xC3\xA9sum\xC3\xA9", kSelected));
  // The home link ends in the window's column 69 by its six cells.
  EXPECT_TRUE(ShowsAt(terminal, 66, kBottomLinkRow, "R\xC3\xA9sum\xC3\xA9", kLink));

  // A click on the last character of the link in the text follows it.
  terminal.MouseClick(kLeftButton, 11, 4);
  ASSERT_TRUE(run.WaitForHeading("R\xC3\xA9sum\xC3\xA9")) << terminal.ScreenText();
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
