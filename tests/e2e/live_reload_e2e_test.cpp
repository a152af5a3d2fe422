// The viewer binary follows its document while it is edited: a save, by a new file
// renamed over it or by a write in place, shows at once on the same screen without a
// key; a page the edit removed leads home and says so; a document deleted keeps its
// text until it comes back; and --check --watch checks again after every save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBinary = TESSARY_BINARY;
constexpr int kKeyRow = 25;

// A home page of two screens whose lines say `version`, and a page "Second".
std::string TwoScreens(const std::string& version, bool withSecond = true) {
  std::string text = "@Home\r\n";
  for (int line = 1; line <= 30; ++line) {
    text += version + " line " + std::to_string(line) + "\r\n";
  }
  text += withSecond ? "See <Second>.\r\n@Second\r\nThe second page, " + version + ".\r\n"
                     : std::string("The end.\r\n");
  return text + "\x1a";
}

// How an editor saves: a new file renamed over the old one (vim, emacs), or the
// old file written again in place.
void SaveByRename(const TempDirectory& directory, const std::string& bytes) {
  directory.Write("doc.tsy.new", bytes);
  fs::rename(directory.PathOf("doc.tsy.new"), directory.PathOf("doc.tsy"));
}
void SaveInPlace(const TempDirectory& directory, const std::string& bytes) {
  std::ofstream out(directory.PathOf("doc.tsy"), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct SaveCase {
  const char* name;
  std::function<void(const TempDirectory&, const std::string&)> save;
};
void PrintTo(const SaveCase& c, std::ostream* out) {
  *out << c.name;
}

// The page's heading, whatever the key row shows.
bool HeadingIs(const PtyTerminal& terminal, std::string_view heading) {
  const int length = static_cast<int>(heading.size());
  return terminal.Text(kWindowLeft, kHeadingRow, length) == heading &&
         terminal.Text(kWindowLeft + length, kHeadingRow, 1) == " ";
}

// A key takes the key row's message away; then the viewer ends as usual.
void QuitAfterMessage(ViewerRun& run) {
  run.T().Type(keys::kLeft);
  ASSERT_TRUE(run.T().WaitForText("<ENTER> choose page")) << run.T().ScreenText();
  run.Quit();
}

class LiveReloadE2ETest : public testing::TestWithParam<SaveCase> {};

TEST_P(LiveReloadE2ETest, ASaveShowsOnTheSameScreenWithoutAKey) {
  TempDirectory directory;
  directory.Write("doc.tsy", TwoScreens("old"));
  PtyOptions options;
  options.directory = directory.Path();
  ViewerRun run({kBinary, "doc"}, options);
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));
  run.T().Type(" ");  // the second screen: its first line is the page's 19th
  ASSERT_TRUE(run.T().WaitForText("old line 19")) << run.T().ScreenText();
  ASSERT_TRUE(run.T().WaitQuiet(100));

  GetParam().save(directory, TwoScreens("new"));
  ASSERT_TRUE(run.T().WaitForText("new line 19", 3000)) << run.T().ScreenText();
  EXPECT_TRUE(HeadingIs(run.T(), "Home")) << run.T().ScreenText();
  EXPECT_FALSE(run.T().Contains("old line")) << run.T().ScreenText();
  EXPECT_FALSE(run.T().Contains("new line 18")) << "the second screen stays";
  EXPECT_TRUE(run.T().Contains("Reloaded")) << run.T().Row(kKeyRow);
  // The index beside it was rebuilt for the new text: a new start needs no build.
  QuitAfterMessage(run);
  ViewerRun again({kBinary, "doc"}, options);
  ASSERT_TRUE(again.WaitForHeading("Home")) << again.T().ScreenText();
  EXPECT_TRUE(again.T().Contains("new line 1")) << again.T().ScreenText();
  again.Quit();
}

INSTANTIATE_TEST_SUITE_P(Saves, LiveReloadE2ETest,
                         testing::Values(SaveCase{"Rename", SaveByRename},
                                         SaveCase{"InPlace", SaveInPlace}),
                         [](const auto& saveCase) { return std::string(saveCase.param.name); });

TEST(LiveReloadPagesE2ETest, APageTheEditRemovedLeadsHomeAndSaysSo) {
  TempDirectory directory;
  directory.Write("doc.tsy", TwoScreens("old"));
  PtyOptions options;
  options.directory = directory.Path();
  ViewerRun run({kBinary, "doc"}, options);
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));
  run.T().Type(" ");
  ASSERT_TRUE(run.T().WaitForText("See Second")) << run.T().ScreenText();
  run.T().Type(keys::kEnter);  // the one link of the second screen besides Previous
  ASSERT_TRUE(run.WaitForHeading("Second")) << run.T().ScreenText();

  SaveByRename(directory, TwoScreens("new", false));
  ASSERT_TRUE(run.T().WaitForText("Page Second is gone", 3000)) << run.T().ScreenText();
  EXPECT_TRUE(HeadingIs(run.T(), "Home")) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains("new line 1")) << run.T().ScreenText();
  QuitAfterMessage(run);
}

TEST(LiveReloadPagesE2ETest, ADeletedDocumentKeepsItsTextUntilItComesBack) {
  TempDirectory directory;
  directory.Write("doc.tsy", TwoScreens("old"));
  PtyOptions options;
  options.directory = directory.Path();
  ViewerRun run({kBinary, "doc"}, options);
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));

  fs::remove(directory.PathOf("doc.tsy"));
  ASSERT_TRUE(run.T().WaitForText("showing the text as it was", 3000)) << run.T().ScreenText();
  EXPECT_TRUE(run.T().Contains("old line 1")) << run.T().ScreenText();
  // Paging still reads the text held.
  run.T().Type(" ");
  ASSERT_TRUE(run.T().WaitForText("old line 19")) << run.T().ScreenText();

  directory.Write("doc.tsy", TwoScreens("back"));
  ASSERT_TRUE(run.T().WaitForText("back line 19", 3000)) << run.T().ScreenText();
  EXPECT_FALSE(run.T().Contains("old line")) << run.T().ScreenText();
  QuitAfterMessage(run);
}

TEST(LiveReloadPagesE2ETest, NoWatchLeavesTheScreenAsItWas) {
  TempDirectory directory;
  directory.Write("doc.tsy", TwoScreens("old"));
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{kBinary, "--no-watch", "doc"},
        std::vector<std::string>{"/usr/bin/env", "TESSARY_WATCH=0", kBinary, "doc"}}) {
    SCOPED_TRACE(argv[1]);
    directory.Write("doc.tsy", TwoScreens("old"));
    PtyOptions options;
    options.directory = directory.Path();
    ViewerRun run(argv, options);
    ASSERT_TRUE(run.PassIndexScreen());
    ASSERT_TRUE(run.WaitForHeading("Home"));
    SaveByRename(directory, TwoScreens("new"));
    // Well past the settling of a change that would be followed.
    run.T().Drain(400);
    EXPECT_TRUE(run.T().Contains("old line 1")) << run.T().ScreenText();
    EXPECT_FALSE(run.T().Contains("new line 1")) << run.T().ScreenText();
    run.Quit();
  }
}

// A document reached through a symbolic link is followed in its target's directory,
// one found along TESSARYPATH where it was found.
TEST(LiveReloadPagesE2ETest, DocumentsThroughALinkOrAlongTheDocumentPathAreFollowed) {
  struct Case {
    const char* name;
    bool link;  // a link in the start directory; otherwise TESSARYPATH
  };
  for (const Case& c : {Case{"through a link", true}, Case{"along TESSARYPATH", false}}) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    fs::create_directories(directory.PathOf("start"));
    fs::create_directories(directory.PathOf("real"));
    directory.Write("real/doc.tsy", TwoScreens("old"));
    PtyOptions options;
    options.directory = directory.PathOf("start");
    if (c.link) {
      fs::create_symlink("../real/doc.tsy", directory.PathOf("start/doc.tsy"));
    } else {
      options.environment.emplace_back("TESSARYPATH", directory.PathOf("real"));
    }
    ViewerRun run({kBinary, "doc"}, options);
    ASSERT_TRUE(run.PassIndexScreen());
    ASSERT_TRUE(run.WaitForHeading("Home"));
    directory.Write("real/doc.tsy.new", TwoScreens("new"));
    fs::rename(directory.PathOf("real/doc.tsy.new"), directory.PathOf("real/doc.tsy"));
    ASSERT_TRUE(run.T().WaitForText("new line 1", 3000)) << run.T().ScreenText();
    QuitAfterMessage(run);
  }
}

TEST(LiveReloadCheckE2ETest, CheckWatchChecksAgainAfterEachSaveAndEndsWithCtrlC) {
  TempDirectory directory;
  directory.Write("doc.tsy", "@Home\nSee <Nowhere>.\n");
  PtyOptions options;
  options.directory = directory.Path();
  PtyTerminal terminal({kBinary, "--check", "--watch", "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Nowhere")) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitQuiet(100));

  SaveByRename(directory, "@Home\nSee <Elsewhere>.\n");
  ASSERT_TRUE(terminal.WaitForText("checked again", 3000)) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForText("Elsewhere")) << terminal.ScreenText();
  // The screen was cleared for the new messages.
  EXPECT_FALSE(terminal.Contains("Nowhere")) << terminal.ScreenText();

  terminal.Type("\x03");
  const std::optional<ExitStatus> status = terminal.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(status->signal, 0);
}

}  // namespace
}  // namespace tessary::e2e
