/*
 * Drives the viewer through a pseudo-terminal and judges what it drew by reading cells back.
 * Expected colours come from attribute bytes through ColoursOf and actual ones from the cells, so
 * text, snapshots, links and headings are compared as glyphs plus palette numbers. Since output
 * arrives at its own pace, the waiting methods repeat a check on the live screen until it holds or
 * the wait gives up. A run goes in order: pass the index screen if one appears, wait for a
 * heading, move between links, then quit, which also checks the exit status and the restored
 * terminal.
 */
#include "viewer_e2e_support.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessary::e2e {

namespace {

// The entry of the 256-colour palette each PC colour (0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey, then the bright ones) is drawn in.
constexpr std::array<int, 16> kPaletteIndex = {16,  19, 34, 37, 124, 127, 130, 248,
                                               240, 63, 83, 87, 203, 207, 227, 231};

// Plain ASCII, so its byte count is also its cell count; ShowsHeading relies on that when it reads
// row 25.
constexpr std::string_view kKeySummaryStart = "<ENTER> choose page";

// A blank shows its background only: its foreground is whatever the terminal's
// erase left there, which depends on how the screen was drawn, not on what it shows.
bool LooksAlike(std::string_view glyph, const Colours& a, const Colours& b) {
  return glyph == " " ? a.background == b.background : a == b;
}

std::string Describe(const Colours& colours) {
  return "fg " + std::to_string(colours.foreground) + " bg " + std::to_string(colours.background);
}

}  // namespace

Colours ColoursOf(std::uint8_t attribute) {
  // Bit 7 is masked off, so a background comes from the first eight entries only. For example 0x6E
  // gives entry 14 as foreground, palette 227, and entry 6 as background, palette 130.
  return {kPaletteIndex[attribute & 0x0F], kPaletteIndex[(attribute >> 4) & 0x07]};
}

Colours ColoursAt(const PtyTerminal& terminal, int column, int row) {
  const ScreenCell cell = terminal.Cell(column, row);
  return {cell.foreground, cell.background};
}

std::vector<std::string> Glyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    // The lead byte alone decides the length, so the text must be well-formed UTF-8: 0xE2 takes
    // three bytes, and anything below 0xC0 takes one.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    // substr stops at the end of the text, so a sequence cut short gives a shorter last glyph and
    // no read past the end.
    glyphs.emplace_back(text.substr(i, length));
    i += length;
  }
  return glyphs;
}

testing::AssertionResult ShowsAt(const PtyTerminal& terminal, int column, int row,
                                 std::string_view text, std::uint8_t attribute) {
  const Colours expected = ColoursOf(attribute);
  const std::vector<std::string> glyphs = Glyphs(text);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // The index counts characters, not bytes, so "é" moves on by one column. Each glyph is
    // expected to fill exactly one cell.
    const int c = column + static_cast<int>(i);
    const ScreenCell cell = terminal.Cell(c, row);
    const Colours colours{cell.foreground, cell.background};
    if (cell.text != glyphs[i] || !LooksAlike(glyphs[i], colours, expected)) {
      return testing::AssertionFailure()
             << "\"" << text << "\" at (" << column << ", " << row << "): cell (" << c << ", "
             << row << ") holds \"" << cell.text << "\" in " << Describe(colours) << ", expected \""
             << glyphs[i] << "\" in " << Describe(expected) << "\n"
             << terminal.ScreenText();
    }
  }
  return testing::AssertionSuccess();
}

Snapshot TakeSnapshot(const PtyTerminal& terminal) {
  Snapshot snapshot;
  // Cells are stored row by row, with glyphs and colours under the same index; SameScreen needs
  // this order to turn an index back into a position.
  for (int row = 1; row <= terminal.Rows(); ++row) {
    for (int column = 1; column <= terminal.Columns(); ++column) {
      const ScreenCell cell = terminal.Cell(column, row);
      snapshot.glyphs.push_back(cell.text);
      snapshot.colours.push_back({cell.foreground, cell.background});
    }
  }
  snapshot.text = terminal.ScreenText();
  return snapshot;
}

testing::AssertionResult SameScreen(const Snapshot& expected, const Snapshot& actual) {
  // Must come first, because the loop below uses the expected screen's size to index both
  // snapshots.
  if (expected.glyphs.size() != actual.glyphs.size()) {
    return testing::AssertionFailure() << "the screens differ in size";
  }
  for (std::size_t i = 0; i < expected.glyphs.size(); ++i) {
    if (expected.glyphs[i] != actual.glyphs[i] ||
        !LooksAlike(expected.glyphs[i], expected.colours[i], actual.colours[i])) {
      // With 80 columns to a row, index 85 is reported as column 6 of row 2, both counted from 1.
      return testing::AssertionFailure()
             << "cell (" << i % 80 + 1 << ", " << i / 80 + 1 << ") holds \"" << actual.glyphs[i]
             << "\" in " << Describe(actual.colours[i]) << ", expected \"" << expected.glyphs[i]
             << "\" in " << Describe(expected.colours[i]) << "\nexpected screen:\n"
             << expected.text << "actual screen:\n"
             << actual.text;
    }
  }
  return testing::AssertionSuccess();
}

std::vector<ScreenLink> LinksOnScreen(const PtyTerminal& terminal) {
  const Colours link = ColoursOf(kLink);
  const Colours selected = ColoursOf(kSelected);
  // A blank in the link colour looks like one in the normal colour; so a blank joins
  // a link only between two of its characters, one blank at a time. In the selected
  // colours its background tells.
  const auto kindAt = [&](int column, int row) {
    const ScreenCell cell = terminal.Cell(column, row);
    const Colours colours{cell.foreground, cell.background};
    // The kinds are 2 for selected, 1 for link and 0 for neither; a blank is never 1, which is why
    // the run below needs its own rule for joining words.
    if (cell.text == " ") return colours.background == selected.background ? 2 : 0;
    return colours == selected ? 2 : colours == link ? 1 : 0;
  };
  std::vector<ScreenLink> links;
  for (int row = kHeadingRow; row <= kBottomLinkRow; ++row) {
    int column = kWindowLeft;
    while (column <= 78) {
      const int kind = kindAt(column, row);
      // A run never starts on a blank, not even a highlighted one, so the position recorded is
      // that of a visible character.
      if (kind == 0 || terminal.Cell(column, row).text == " ") {
        ++column;
        continue;
      }
      ScreenLink found{"", column, row, kind == 2};
      int end = column;
      for (;;) {
        found.text += terminal.Cell(end, row).text;
        ++end;
        if (end > 78) break;
        // In a highlight the background alone keeps the run going, so several blanks in a row stay
        // inside it.
        if (kindAt(end, row) == kind && (kind == 2 || terminal.Cell(end, row).text != " ")) {
          continue;
        }
        // Looking one cell ahead joins "See also" into one link, while two blanks in a row end it.
        // The test of end against 78 keeps the look-ahead inside the window.
        if (kind == 1 && terminal.Cell(end, row).text == " " && end < 78 &&
            kindAt(end + 1, row) == 1 && terminal.Cell(end + 1, row).text != " ") {
          continue;
        }
        break;
      }
      // A highlight ends on the link's last character.
      while (found.text.size() > 1 && found.text.back() == ' ') found.text.pop_back();
      links.push_back(found);
      // Resumes at the cell that ended the run, not after the trimmed text, so a link in the other
      // colours standing directly beside this one is still found.
      column = end;
    }
  }
  return links;
}

int SelectedLink(const PtyTerminal& terminal) {
  // Links are numbered in the order they are found: top row first, left to right within a row.
  const std::vector<ScreenLink> links = LinksOnScreen(terminal);
  int found = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (!links[i].selected) continue;
    if (found != 0) return -1;
    found = static_cast<int>(i) + 1;
  }
  return found;
}

bool ShowsHeading(const PtyTerminal& terminal, std::string_view heading) {
  const int length = static_cast<int>(Glyphs(heading).size());
  // The blank after the heading keeps "Page 1" from matching "Page 10". The key summary on row 25
  // shows that the page screen itself is up, and an empty heading has no cell whose colours could
  // be checked.
  return terminal.Text(kWindowLeft, kHeadingRow, length) == heading &&
         terminal.Cell(kWindowLeft + length, kHeadingRow).text == " " &&
         (length == 0 || ColoursAt(terminal, kWindowLeft, kHeadingRow) == ColoursOf(kHeading)) &&
         terminal.Text(1, 25, static_cast<int>(kKeySummaryStart.size())) == kKeySummaryStart;
}

ViewerRun::ViewerRun(const TempDirectory& directory, std::vector<std::string> arguments,
                     PtyOptions options) {
  std::vector<std::string> argv = {TESSARY_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The directory given here replaces one already set in the options.
  options.directory = directory.Path();
  terminal_ = std::make_unique<PtyTerminal>(std::move(argv), options);
}

ViewerRun::ViewerRun(std::vector<std::string> argv, PtyOptions options)
    : terminal_(std::make_unique<PtyTerminal>(std::move(argv), std::move(options))) {}

testing::AssertionResult ViewerRun::PassIndexScreen() {
  if (!T().WaitForText("Press a key to continue")) {
    return testing::AssertionFailure() << "no index-building screen\n" << T().ScreenText();
  }
  T().Type(" ");
  return testing::AssertionSuccess();
}

testing::AssertionResult ViewerRun::PassIndexScreen(IndexKept kept) {
  if (!T().WaitForText("Press a key to continue")) {
    return testing::AssertionFailure() << "no index-building screen\n" << T().ScreenText();
  }
  // Fails when the message and the expectation disagree in either direction. The screen is read
  // once, before the key is typed, so the message must already stand there when the prompt
  // appears.
  if (T().Contains("Cannot write the index file; using an index in memory.") !=
      (kept == IndexKept::InMemory)) {
    return testing::AssertionFailure()
           << (kept == IndexKept::InMemory ? "the index was written" : "the index is in memory")
           << "\n"
           << T().ScreenText();
  }
  T().Type(" ");
  return testing::AssertionSuccess();
}

testing::AssertionResult ViewerRun::WaitForHeading(std::string_view heading) {
  if (!T().WaitUntil([&] { return ShowsHeading(T(), heading); })) {
    return testing::AssertionFailure() << "no page \"" << heading << "\"\n" << T().ScreenText();
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult ViewerRun::MoveTo(int number, std::string_view keys) {
  T().Type(keys);
  // While a redraw shows two highlights SelectedLink gives -1, which matches no link number, so
  // the wait goes on.
  if (!T().WaitUntil([&] { return SelectedLink(T()) == number; })) {
    return testing::AssertionFailure()
           << "link " << number << " is not highlighted but link " << SelectedLink(T()) << "\n"
           << T().ScreenText();
  }
  return testing::AssertionSuccess();
}

void ViewerRun::Quit() {
  T().Type(keys::kEsc);
  EndAtClosingNotice();
}

void ViewerRun::EndAtClosingNotice() {
  // The page screen goes: the screen is cleared and the notice printed on it.
  ASSERT_TRUE(T().WaitUntil([&] {
    // Both conditions are needed: right after the clearing the key summary is gone but the screen
    // is still blank, and the notice would be read as empty.
    return !T().Contains(kKeySummaryStart) &&
           T().ScreenText().find_first_not_of(" \n") != std::string::npos;
  })) << T().ScreenText();
  // Kept from before the key is typed, to be looked for again on the normal screen after the exit.
  const std::string notice = T().ScreenText();
  EXPECT_EQ(notice.find("█"), std::string::npos) << "the frame stays on the screen\n" << notice;
  ASSERT_TRUE(T().Running()) << "the closing notice waits for a key";
  T().Type("x");
  const std::optional<ExitStatus> status = T().WaitExit();
  // An ASSERT, because the status is dereferenced next and an empty one has to end the method
  // here.
  ASSERT_TRUE(status) << T().ScreenText();
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(status->signal, 0);
  ExpectRestored(T());
  // The notice stays readable on the normal screen, below what a shell started
  // from the viewer left there.
  const std::size_t end = notice.find_last_not_of(" \n") + 1;
  const std::string normal = T().ScreenText();
  // Only the text up to the notice's last visible character is searched for, so blank cells and
  // rows after it do not matter.
  const std::size_t top = normal.find(notice.substr(0, end));
  EXPECT_NE(top, std::string::npos) << normal;
  // The notice has to begin a line: either at the very top or right after a newline.
  EXPECT_TRUE(top == 0 || normal.substr(0, top).ends_with('\n')) << normal;
}

}  // namespace tessary::e2e
