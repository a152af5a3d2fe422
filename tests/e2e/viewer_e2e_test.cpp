// The viewer binary in a real terminal: the page index beside the document, the
// framed screen and its colours, the keys that move among and follow links, long
// pages, the way out, and a read through the bundled guide.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/worked_example.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The document of ten lines that the format's description works through.
std::string WorkedExample() {
  return fixtures::WorkedExample();
}

// One 46-byte index record: length byte, 40 name bytes (zero after the name), line
// count, little-endian text offset.
std::string IndexRecord(std::string_view name, std::uint8_t lineCount, std::int32_t textOffset) {
  std::string record(46, '\0');
  record[0] = static_cast<char>(name.size());
  name.copy(record.data() + 1, name.size());
  record[41] = static_cast<char>(lineCount);
  const auto offset = static_cast<std::uint32_t>(textOffset);
  for (int i = 0; i < 4; ++i) {
    record[static_cast<std::size_t>(42 + i)] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
  return record;
}

// The index-building screen below the "Reading file" line, waiting for its key.
void ExpectIndexScreen(const PtyTerminal& terminal, const std::string& name, int keys) {
  EXPECT_EQ(terminal.Row(5), std::string(19, ' ') + "Reading file " + name + ".TSY")
      << terminal.ScreenText();
  EXPECT_EQ(terminal.Row(7), std::string(19, ' ') + "Building index for file " + name + ".TSY")
      << terminal.ScreenText();
  EXPECT_EQ(terminal.Row(9), std::string(19, ' ') + "Keys: " + std::to_string(keys))
      << terminal.ScreenText();
  EXPECT_EQ(terminal.Text(20, 11, 24), "Press a key to continue ") << terminal.ScreenText();
}

TEST(ViewerPageIndexE2ETest, TheWorkedExampleGivesItsIndexByteForByte) {
  TempDirectory directory;
  directory.Write("example.tsy", WorkedExample());
  ASSERT_EQ(directory.Read("example.tsy").size(), 253u);
  ViewerRun run(directory, {"example"});
  ASSERT_TRUE(run.T().WaitForText("Press a key to continue")) << run.T().ScreenText();
  ExpectIndexScreen(run.T(), "example", 3);

  // The index is complete before the key is asked for.
  const std::string index = directory.Read("example.ndx");
  EXPECT_EQ(index, IndexRecord("Main menu", 3, 41) + IndexRecord("Getting started", 2, 145) +
                       IndexRecord("Keys", 1, 220));
  ASSERT_EQ(index.size(), 138u);
  EXPECT_EQ(index[0], '\x09');
  EXPECT_EQ(index.substr(41, 5), std::string("\x03\x29\x00\x00\x00", 5));

  ASSERT_TRUE(run.T().Running()) << "the building screen waits for a key";
  run.T().Type(" ");
  ASSERT_TRUE(run.WaitForHeading("Main menu"));
  EXPECT_EQ(run.T().Text(3, 4, 22), "Welcome. Pick a topic:");
  run.Quit();
}

TEST(ViewerPageIndexE2ETest, AnIndexIsKeptWhileFreshAndRebuiltWhenTheDocumentChanged) {
  TempDirectory directory;
  directory.Write("example.tsy", WorkedExample());
  {
    ViewerRun first(directory, {"example"});
    ASSERT_TRUE(first.PassIndexScreen());
    ASSERT_TRUE(first.WaitForHeading("Main menu"));
    first.Quit();
  }
  const std::string built = directory.Read("example.ndx");
  ASSERT_EQ(built.size(), 138u);

  // Untouched: the page shows at once, no key wanted.
  {
    ViewerRun untouched(directory, {"example"});
    ASSERT_TRUE(untouched.WaitForHeading("Main menu"));
    EXPECT_EQ(untouched.T().Output().find("Building index"), std::string::npos);
    untouched.Quit();
  }

  // A newer text copied in with the index's own modification time (cp -p, tar,
  // rsync -t): its status changed after the index was written, so it is built again.
  const std::string changed = WorkedExample().insert(
      WorkedExample().size() - 1, Document({"@Extra", "One more page."}, EndMark::Absent));
  const fs::path document = directory.PathOf("example.tsy");
  const fs::path index = directory.PathOf("example.ndx");
  directory.Write("example.tsy", changed);
  fs::last_write_time(document, fs::last_write_time(index) - 3600s);
  {
    ViewerRun older(directory, {"example"});
    ASSERT_TRUE(older.T().WaitForText("Press a key to continue")) << older.T().ScreenText();
    ExpectIndexScreen(older.T(), "example", 4);
    EXPECT_EQ(directory.Read("example.ndx"), built + IndexRecord("Extra", 1, 260));
    older.T().Type(" ");
    ASSERT_TRUE(older.WaitForHeading("Main menu"));
    older.Quit();
  }

  // An edit in the same two seconds as the index: built again all the same.
  directory.Write("example.tsy", WorkedExample());
  ViewerRun edited(directory, {"example"});
  ASSERT_TRUE(edited.T().WaitForText("Press a key to continue")) << edited.T().ScreenText();
  ExpectIndexScreen(edited.T(), "example", 3);
  EXPECT_EQ(directory.Read("example.ndx"), built);
  edited.T().Type(" ");
  ASSERT_TRUE(edited.WaitForHeading("Main menu"));
  edited.Quit();
}

// The frame, the titles and the key summary around a page area in the normal colour.
void ExpectViewerScreen(const PtyTerminal& terminal, const std::string& name) {
  const int titleColumn = 39 - static_cast<int>(name.size()) / 2;
  EXPECT_TRUE(ShowsAt(terminal, titleColumn, 1, " " + name + " ", kSelected));
  EXPECT_TRUE(ShowsAt(terminal, 16, 24, " Tessary V1.4 ", kSelected));
  // The maker's line follows the program title, also in the selected colours, and
  // ends with a blank before the frame goes on.
  int titleEnd = 30;
  while (titleEnd < 80 && terminal.Cell(titleEnd, 24).text != "█") ++titleEnd;
  EXPECT_LE(titleEnd - 16, 1 + 13 + 36 + 1);
  EXPECT_EQ(terminal.Cell(titleEnd - 1, 24).text, " ");
  for (int column = 30; column < titleEnd; ++column) {
    EXPECT_EQ(ColoursAt(terminal, column, 24), ColoursOf(kSelected)) << "column " << column;
  }
  // Full blocks all round, but for the titles and the pointer parked at the top left.
  for (int column = 2; column <= 79; ++column) {
    if (column < titleColumn || column >= titleColumn + static_cast<int>(name.size()) + 2) {
      EXPECT_TRUE(ShowsAt(terminal, column, 1, "█", kFrame));
    }
    if (column < 16 || column >= titleEnd) {
      EXPECT_TRUE(ShowsAt(terminal, column, 24, "█", kFrame));
    }
  }
  for (int row = 1; row <= 24; ++row) {
    if (row > 1) {
      EXPECT_TRUE(ShowsAt(terminal, 1, row, "█", kFrame));
    }
    EXPECT_TRUE(ShowsAt(terminal, 80, row, "█", kFrame));
  }
  EXPECT_TRUE(ShowsAt(terminal, 1, 1, "█", kPointer));
  EXPECT_TRUE(ShowsAt(terminal, 1, 25,
                      "<ENTER> choose page <PgUp><PgDn>↑↓→← choose link <F1> Help <F10> DOS "
                      "<ESC> quit",
                      kKeySummary));
  EXPECT_EQ(ColoursAt(terminal, 80, 25).background, ColoursOf(kKeySummary).background);
  EXPECT_EQ(terminal.Cell(80, 25).text, " ");
  // The page area's margin round the text window.
  for (int column = 2; column <= 79; ++column) {
    EXPECT_TRUE(ShowsAt(terminal, column, 2, " ", kNormal));
    EXPECT_TRUE(ShowsAt(terminal, column, 23, " ", kNormal));
  }
  for (int row = 3; row <= 22; ++row) {
    EXPECT_TRUE(ShowsAt(terminal, 2, row, " ", kNormal));
    EXPECT_TRUE(ShowsAt(terminal, 79, row, " ", kNormal));
  }
}

class ViewerScreenE2ETest : public testing::TestWithParam<std::string> {};

TEST_P(ViewerScreenE2ETest, TheHomePageIsFramedAndTitledWithItsLinksInColour) {
  TempDirectory directory;
  directory.Write(GetParam() + ".tsy", WorkedExample());
  ViewerRun run(directory, {GetParam()});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Main menu"));
  EXPECT_TRUE(run.T().AlternateScreen());
  EXPECT_FALSE(run.T().CursorVisible());
  EXPECT_NE(run.T().MouseMode(), 0);
  ExpectViewerScreen(run.T(), GetParam());

  EXPECT_TRUE(ShowsAt(run.T(), 3, 3, "Main menu", kHeading));
  EXPECT_TRUE(ShowsAt(run.T(), 12, 3, std::string(67, ' '), kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 3, 4, "Welcome. Pick a topic:" + std::string(54, ' '), kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 3, 5, "  ", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 5, 5, "Getting started", kSelected));
  EXPECT_TRUE(ShowsAt(run.T(), 20, 5, "   ", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 23, 5, "Keys", kLink));
  EXPECT_TRUE(ShowsAt(run.T(), 27, 5, " ", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 3, 6, "Run the clock program: ", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 26, 6, "CLOCK", kLink));
  for (int row = 7; row <= 22; ++row) {
    EXPECT_TRUE(ShowsAt(run.T(), 3, row, std::string(76, ' '), kNormal)) << "row " << row;
  }
  EXPECT_EQ(run.T().Output().find("Preamble"), std::string::npos);
  run.Quit();
}

// Seven and eight characters: the title starts at column 36 and at column 35.
INSTANTIATE_TEST_SUITE_P(Names, ViewerScreenE2ETest, testing::Values("example", "handbook"),
                         [](const testing::TestParamInfo<std::string>& name) {
                           return name.param;
                         });

TEST(ViewerLinkSelectionE2ETest, ArrowsAndPagingKeysMoveTheHighlightByTheKeyTable) {
  TempDirectory directory;
  directory.Write("menu.tsy", Document({"@Menu", "  <Alpha>    <Bravo>", "  <Charlie>  <Delta>",
                                        "  <Echo>", "@Alpha", "A."},
                                       EndMark::Absent));
  ViewerRun run(directory, {"menu"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Menu"));
  const std::vector<ScreenLink> links = LinksOnScreen(run.T());
  ASSERT_EQ(links.size(), 5u) << run.T().ScreenText();
  EXPECT_EQ(links[4].text, "Echo");
  EXPECT_EQ(SelectedLink(run.T()), 1);

  // Each key that should do nothing is followed by one that moves, so a wrong move
  // shows in the link reached next.
  struct Step {
    const char* name;
    std::string_view key;
    int selected;
  };
  const Step steps[] = {
      {"Right", keys::kRight, 2},
      {"Right", keys::kRight, 3},
      {"Down from 3", keys::kDown, 5},
      {"Right at the last", keys::kRight, 5},
      {"Left", keys::kLeft, 4},
      {"Down from 4 of 5", keys::kDown, 4},
      {"Up", keys::kUp, 2},
      {"Up from 2", keys::kUp, 2},
      {"Right", keys::kRight, 3},
      {"PgDn", keys::kPgDn, 5},
      {"Up from 5", keys::kUp, 3},
      {"PgUp", keys::kPgUp, 1},
      {"Left at the first", keys::kLeft, 1},
      {"Down from 1", keys::kDown, 3},
      {"Up from 3", keys::kUp, 1},
      {"Up from 1", keys::kUp, 1},
      {"Right", keys::kRight, 2},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(run.MoveTo(step.selected, step.key)) << step.name;
  }
  // Only the highlight moved: the links keep their places and texts.
  const std::vector<ScreenLink> after = LinksOnScreen(run.T());
  ASSERT_EQ(after.size(), links.size());
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(after[i].text, links[i].text);
    EXPECT_EQ(after[i].column, links[i].column);
    EXPECT_EQ(after[i].row, links[i].row);
  }
  // Enter follows the highlighted one, Bravo, a page that does not exist: the first
  // page comes under the link's heading, with the link home.
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Bravo"));
  EXPECT_TRUE(ShowsAt(run.T(), 68, kBottomLinkRow, "Menu", kLink));
  EXPECT_TRUE(ShowsAt(run.T(), 5, kFirstTextRow, "Alpha", kSelected));
  run.Quit();
}

TEST(ViewerLinkSelectionE2ETest, EnterFollowsPageLinksAndTheHomeLinkComesBack) {
  TempDirectory directory;
  directory.Write("example.tsy", WorkedExample());
  ViewerRun run(directory, {"example"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Main menu"));
  const Snapshot home = TakeSnapshot(run.T());

  ASSERT_TRUE(run.MoveTo(2, keys::kRight));
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Keys"));
  EXPECT_TRUE(ShowsAt(run.T(), 3, 4, "Arrow keys move between links.", kNormal));
  // The home link ends in window column 69, highlighted as the only link.
  EXPECT_TRUE(ShowsAt(run.T(), 63, kBottomLinkRow, "Main menu", kSelected));
  ASSERT_EQ(LinksOnScreen(run.T()).size(), 1u) << run.T().ScreenText();
  ExpectViewerScreen(run.T(), "example");
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Main menu"));
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(run.T())));

  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Getting started"));
  EXPECT_TRUE(ShowsAt(run.T(), 3, 4, "Start the viewer with the document name.", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 3, 5, "Back to the ", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 15, 5, "Main menu", kSelected));
  EXPECT_TRUE(ShowsAt(run.T(), 24, 5, ".", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 63, kBottomLinkRow, "Main menu", kLink));
  // The link in the text leads home as well.
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Main menu"));
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(run.T())));
  run.Quit();
}

// A key pressed after the screen has been idle is answered in one update: the first
// writes of the work it starts are not presented on their own, so the terminal never
// shows the half-drawn state between (no link highlighted, a page half cleared).
// Every update ends with the attributes turned off, and on this screen, all of it in
// colours, nowhere else.
TEST(ViewerLinkSelectionE2ETest, AKeyAfterAPauseIsAnsweredInOneUpdate) {
  const auto updatesSince = [](const PtyTerminal& terminal, std::size_t from) {
    constexpr std::string_view kUpdateEnd = "\x1b[m";
    int updates = 0;
    const std::string_view output = std::string_view(terminal.Output()).substr(from);
    for (std::size_t at = output.find(kUpdateEnd); at != std::string_view::npos;
         at = output.find(kUpdateEnd, at + 1)) {
      ++updates;
    }
    return updates;
  };
  TempDirectory directory;
  directory.Write("example.tsy", WorkedExample());
  ViewerRun run(directory, {"example"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Main menu"));
  struct Step {
    std::string_view name;
    std::string_view key;
    std::string_view heading;
  };
  const Step steps[] = {
      {"a highlight move", keys::kRight, "Main menu"},
      {"a page link followed", keys::kEnter, "Keys"},
      {"the home link followed", keys::kEnter, "Main menu"},
  };
  for (const Step& step : steps) {
    run.T().Drain(250);  // longer than the pace at which long work shows its progress
    const std::size_t before = run.T().Output().size();
    run.T().Type(step.key);
    ASSERT_TRUE(run.WaitForHeading(step.heading)) << step.name;
    ASSERT_TRUE(run.T().WaitQuiet(100)) << step.name;
    EXPECT_EQ(updatesSince(run.T(), before), 1) << step.name;
  }
  run.Quit();
}

// A home page that leads to a page of 40 numbered lines: three screens, with a
// link back home in the text of the second.
std::string LongDocument() {
  std::string text = Document({"@Contents", "Read the <Long page>."}, EndMark::Absent);
  text += "@Long page\r\n";
  for (int line = 1; line <= 40; ++line) {
    text += "Line " + std::to_string(line);
    if (line == 20) text += " leads back to the <Contents>.";
    text += "\r\n";
  }
  return text + Document({"@After", "Not part of the long page."}, EndMark::Absent);
}

TEST(ViewerLinkSelectionE2ETest, NextAndPreviousWalkALongPageAndComeBackToTheSameScreens) {
  TempDirectory directory;
  directory.Write("long.tsy", LongDocument());
  ViewerRun run(directory, {"long"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Contents"));
  const Snapshot home = TakeSnapshot(run.T());
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Long page"));

  // The first screen: lines 1 to 18, Next and the home link.
  EXPECT_TRUE(ShowsAt(run.T(), 3, kFirstTextRow, "Line 1 ", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 3, kFirstTextRow + 17, "Line 18", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 37, kBottomLinkRow, "Next", kSelected));
  EXPECT_TRUE(ShowsAt(run.T(), 64, kBottomLinkRow, "Contents", kLink));
  EXPECT_EQ(LinksOnScreen(run.T()).size(), 2u) << run.T().ScreenText();
  const Snapshot first = TakeSnapshot(run.T());

  // Next, the link before the last.
  const auto follow = [&](std::string_view keys, const std::string& firstLine) {
    run.T().Type(keys);
    run.T().Type(keys::kEnter);
    return run.T().WaitUntil([&] {
      return run.T().Text(3, kFirstTextRow, static_cast<int>(firstLine.size())) == firstLine;
    });
  };
  ASSERT_TRUE(follow(std::string(keys::kPgDn) + std::string(keys::kLeft), "Line 19 "))
      << run.T().ScreenText();
  EXPECT_TRUE(ShowsHeading(run.T(), "Long page"));
  EXPECT_TRUE(ShowsAt(run.T(), 3, kFirstTextRow + 17, "Line 36", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 29, kFirstTextRow + 1, "Contents", kSelected));
  EXPECT_TRUE(ShowsAt(run.T(), 12, kBottomLinkRow, "Previous", kLink));
  EXPECT_TRUE(ShowsAt(run.T(), 37, kBottomLinkRow, "Next", kLink));
  EXPECT_TRUE(ShowsAt(run.T(), 64, kBottomLinkRow, "Contents", kLink));
  EXPECT_EQ(LinksOnScreen(run.T()).size(), 4u) << run.T().ScreenText();
  const Snapshot middle = TakeSnapshot(run.T());

  ASSERT_TRUE(follow(std::string(keys::kPgDn) + std::string(keys::kLeft), "Line 37 "))
      << run.T().ScreenText();
  EXPECT_TRUE(ShowsAt(run.T(), 3, kFirstTextRow + 3, "Line 40", kNormal));
  EXPECT_TRUE(ShowsAt(run.T(), 3, kFirstTextRow + 4, std::string(76, ' '), kNormal))
      << "the next page's line is not shown";
  EXPECT_TRUE(ShowsAt(run.T(), 12, kBottomLinkRow, "Previous", kSelected));
  EXPECT_TRUE(ShowsAt(run.T(), 37, kBottomLinkRow, "    ", kNormal)) << "no Next on the last";
  EXPECT_EQ(LinksOnScreen(run.T()).size(), 2u) << run.T().ScreenText();

  // Previous twice: each screen exactly as it was first shown.
  ASSERT_TRUE(follow("", "Line 19 ")) << run.T().ScreenText();
  EXPECT_TRUE(SameScreen(middle, TakeSnapshot(run.T())));
  ASSERT_TRUE(follow(std::string(keys::kPgDn) + std::string(keys::kLeft) + std::string(keys::kLeft),
                     "Line 1 "))
      << run.T().ScreenText();
  EXPECT_TRUE(SameScreen(first, TakeSnapshot(run.T())));

  // From the middle screen the home link leads to the home page as it began.
  ASSERT_TRUE(follow("", "Line 19 ")) << run.T().ScreenText();
  run.T().Type(keys::kPgDn);
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Contents"));
  EXPECT_TRUE(SameScreen(home, TakeSnapshot(run.T())));
  // And the long page starts again on its first screen.
  run.T().Type(keys::kEnter);
  ASSERT_TRUE(run.WaitForHeading("Long page"));
  EXPECT_TRUE(SameScreen(first, TakeSnapshot(run.T())));
  run.Quit();
}

// The text lines of each page of a document, by page name.
std::vector<std::pair<std::string, std::vector<std::string>>> PagesOf(const std::string& text) {
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;
  std::size_t start = 0;
  while (start < text.size() && text[start] != '\x1a') {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      pages.emplace_back(line.substr(1), std::vector<std::string>{});
    } else if (!pages.empty()) {
      pages.back().second.push_back(line);
    }
    start = end + 1;
  }
  return pages;
}

// The rows of one screen of a page show its lines from `first` on, as far as they
// hold no link markup (whose showing the page tests above check).
void ExpectPageLines(const PtyTerminal& terminal, const std::vector<std::string>& lines,
                     std::size_t first) {
  for (std::size_t i = 0; i < kLinesPerScreen && first + i < lines.size(); ++i) {
    const std::string& line = lines[first + i];
    if (line.find_first_of("<>|") != std::string::npos) continue;
    std::string shown = terminal.Text(3, kFirstTextRow + static_cast<int>(i), 76);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, line) << "line " << first + i + 1 << "\n" << terminal.ScreenText();
  }
}

TEST(ViewerGuideE2ETest, EveryHomeLinkLeadsToItsPageAndTheLongPageWalksBothWays) {
  TempDirectory directory;
  std::ifstream guide(TESSHELP_DOCUMENT, std::ios::binary);
  ASSERT_TRUE(guide) << TESSHELP_DOCUMENT;
  const std::string text((std::istreambuf_iterator<char>(guide)), std::istreambuf_iterator<char>());
  directory.Write("tesshelp.tsy", text);
  const auto pages = PagesOf(text);
  ASSERT_FALSE(pages.empty());
  const std::string& homeName = pages[0].first;

  ViewerRun run(directory, {"tesshelp"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading(homeName));
  ExpectViewerScreen(run.T(), "tesshelp");
  ExpectPageLines(run.T(), pages[0].second, 0);
  const Snapshot home = TakeSnapshot(run.T());
  const std::vector<ScreenLink> homeLinks = LinksOnScreen(run.T());
  ASSERT_GE(homeLinks.size(), 2u) << run.T().ScreenText();

  const int homeColumn = 72 - static_cast<int>(homeName.size());
  int longPages = 0;
  for (std::size_t i = 0; i < homeLinks.size(); ++i) {
    const std::string& name = homeLinks[i].text;
    SCOPED_TRACE(name);
    // From the home screen as it began, Right by Right to link i + 1.
    for (std::size_t k = 1; k <= i; ++k) {
      ASSERT_TRUE(run.MoveTo(static_cast<int>(k) + 1, keys::kRight));
    }
    run.T().Type(keys::kEnter);
    ASSERT_TRUE(run.WaitForHeading(name));
    const auto page =
        std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.first == name; });
    ASSERT_NE(page, pages.end()) << "the guide has no page " << name;
    const std::vector<std::string>& lines = page->second;
    ExpectPageLines(run.T(), lines, 0);
    EXPECT_TRUE(ShowsAt(run.T(), homeColumn, kBottomLinkRow, homeName,
                        LinksOnScreen(run.T()).size() == 1 ? kSelected : kLink));
    EXPECT_EQ(run.T().Text(12, kBottomLinkRow, 8), std::string(8, ' ')) << "no Previous";

    if (run.T().Text(37, kBottomLinkRow, 4) == "Next") {
      // A long page: Next to its last screen, then Previous back to its first, each
      // screen exactly as it was.
      ++longPages;
      std::vector<Snapshot> screens = {TakeSnapshot(run.T())};
      while (run.T().Text(37, kBottomLinkRow, 4) == "Next") {
        const std::size_t screen = screens.size();
        ASSERT_LT(screen, 11u) << "Next never ends";
        run.T().Type(std::string(keys::kPgDn) + std::string(keys::kLeft) +
                     std::string(keys::kEnter));
        ASSERT_TRUE(run.T().WaitUntil([&] {
          return run.T().Text(12, kBottomLinkRow, 8) == "Previous" && ShowsHeading(run.T(), name) &&
                 !SameScreen(screens.back(), TakeSnapshot(run.T()));
        })) << run.T().ScreenText();
        ExpectPageLines(run.T(), lines, screen * kLinesPerScreen);
        screens.push_back(TakeSnapshot(run.T()));
      }
      EXPECT_EQ(screens.size(), (lines.size() + kLinesPerScreen - 1) / kLinesPerScreen);
      for (std::size_t screen = screens.size() - 1; screen > 0; --screen) {
        // Previous comes before Next and the home link, and last but one on the last screen.
        std::string toPrevious = std::string(keys::kPgDn) + std::string(keys::kLeft);
        if (screen != screens.size() - 1) toPrevious += keys::kLeft;
        run.T().Type(toPrevious + std::string(keys::kEnter));
        ASSERT_TRUE(run.T().WaitUntil([&] {
          return SameScreen(screens[screen - 1], TakeSnapshot(run.T()));
        })) << SameScreen(screens[screen - 1], TakeSnapshot(run.T())).message();
      }
    }
    // PgDn picks the home link, the last one.
    ASSERT_TRUE(run.MoveTo(static_cast<int>(LinksOnScreen(run.T()).size()), keys::kPgDn));
    run.T().Type(keys::kEnter);
    ASSERT_TRUE(run.WaitForHeading(homeName));
    ASSERT_TRUE(SameScreen(home, TakeSnapshot(run.T())));
  }
  EXPECT_GE(longPages, 1) << "the guide's home page leads to no long page";
  run.Quit();
}

}  // namespace
}  // namespace tessary::e2e
