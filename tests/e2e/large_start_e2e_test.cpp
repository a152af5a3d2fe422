// A large document in a real terminal: its first screen is shown as its first bytes
// suggest, and drawn again, with no key, once the whole of it has been read behind
// the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// Plain lines past the size from which the start reads nothing whole (8 MiB).
std::string Padding() {
  const std::string line = "plain words of a line that reads alike in either encoding\r\n";
  std::string lines;
  while (lines.size() < (std::size_t{9} << 20)) lines += line;
  return lines;
}

// UTF-8 on the first screen, an ill-formed byte 9 MiB on: the document is code page
// 437 after all, and the screen shows it so without a key.
TEST(LargeStartE2ETest, TheFirstScreenIsDrawnAgainWhenTheWholeDocumentReadsOtherwise) {
  TempDirectory directory;
  directory.Write("big.tsy", "@Home\r\nSee <Far>, caf\xC3\xA9\r\n" + Padding() +
                                 "@Far\r\nbox \xC9\xCD\xBB \xFF\r\n\x1A");
  ViewerRun run(directory, {"big"});
  ASSERT_TRUE(run.PassIndexScreen()) << run.T().ScreenText();
  PtyTerminal& terminal = run.T();
  // "caf" and then the two bytes of the é as code page 437 glyphs.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Text(3, 4, 14) == "See Far, caf├⌐"; }))
      << terminal.ScreenText();
  EXPECT_TRUE(ShowsAt(terminal, 3, 4, "See ", kNormal));
  EXPECT_TRUE(ShowsAt(terminal, 7, 4, "Far", kSelected));
  EXPECT_TRUE(ShowsAt(terminal, 10, 4, ", caf├⌐", kNormal));
  terminal.Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Far")) << terminal.ScreenText();
  EXPECT_TRUE(ShowsAt(terminal, 3, 4, "box ╔═╗ ", kNormal)) << terminal.ScreenText();
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
