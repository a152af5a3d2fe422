#pragma once

// What the viewer's end-to-end tests share: a temporary directory per test, documents
// written as the viewer reads them, the terminal colours an attribute byte shows in,
// whole-screen snapshots, the links found on the screen, and one run of the viewer.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.h"
#include "support/document_bytes.h"
#include "support/temp_directory.h"
#include "terminal_checks.h"

namespace tessary::e2e {

// The keys as an xterm sends them.
namespace keys {
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kF1 = "\x1bOP";
}  // namespace keys

// Mouse buttons as the terminal reports them.
inline constexpr int kLeftButton = 0;
inline constexpr int kMiddleButton = 1;
inline constexpr int kRightButton = 2;

// The viewer's attribute bytes with the default colours of a colour display.
inline constexpr std::uint8_t kNormal = 0x1B;      // light cyan on blue
inline constexpr std::uint8_t kLink = 0x1E;        // yellow on blue
inline constexpr std::uint8_t kSelected = 0x6E;    // yellow on brown
inline constexpr std::uint8_t kHeading = 0x1F;     // bright white on the page background
inline constexpr std::uint8_t kFrame = 0x0F;       // the full-block frame
inline constexpr std::uint8_t kKeySummary = 0x3F;  // bright white on the border colour (cyan)
inline constexpr std::uint8_t kPointer = 0x03;     // the border colour as the whole attribute

// The screen layout at 25 rows, in screen cells.
inline constexpr int kHeadingRow = 3;    // the text window's first row
inline constexpr int kFirstTextRow = 4;  // the first page line below the heading
inline constexpr int kBottomLinkRow = 22;
inline constexpr int kWindowLeft = 3;  // the text window's first column
inline constexpr std::size_t kLinesPerScreen = 18;

using test_support::Document;
using test_support::EndMark;
using test_support::TempDirectory;

struct Colours {
  int foreground = -1;
  int background = -1;
  friend bool operator==(const Colours&, const Colours&) = default;
};

// The palette colours an attribute byte shows in on a 256-colour terminal (the
// harness's xterm-256color): the low nibble the foreground, bits 4-6 the background,
// each PC colour as the palette entry nearest the VGA's.
Colours ColoursOf(std::uint8_t attribute);
Colours ColoursAt(const PtyTerminal& terminal, int column, int row);

// The characters of UTF-8 text, one string each, as the terminal's cells hold them.
std::vector<std::string> Glyphs(std::string_view text);

// `text` stands from (column, row) on, every cell of it in the colours of `attribute`.
testing::AssertionResult ShowsAt(const PtyTerminal& terminal, int column, int row,
                                 std::string_view text, std::uint8_t attribute);

// Every cell of the screen, glyph and colours.
struct Snapshot {
  std::vector<std::string> glyphs;
  std::vector<Colours> colours;
  std::string text;  // the screen as text, for messages
};
Snapshot TakeSnapshot(const PtyTerminal& terminal);
// The two screens agree cell for cell; the message names the first cell that differs.
testing::AssertionResult SameScreen(const Snapshot& expected, const Snapshot& actual);

// A link as the screen shows it: a run of cells in the link or the selected colours
// inside the text window.
struct ScreenLink {
  std::string text;
  int column = 0;
  int row = 0;
  bool selected = false;
};
std::vector<ScreenLink> LinksOnScreen(const PtyTerminal& terminal);
// The 1-based number of the one highlighted link; 0 when none is, -1 when several are.
int SelectedLink(const PtyTerminal& terminal);

// Left the alternate screen, cursor shown, mouse reporting off, modes as before.

// A page's heading on the first row of the text window, in bright white.
bool ShowsHeading(const PtyTerminal& terminal, std::string_view heading);

// One run of the viewer binary in a directory, on an 80x25 terminal unless the
// options say otherwise.
class ViewerRun {
 public:
  ViewerRun(const TempDirectory& directory, std::vector<std::string> arguments,
            PtyOptions options = {});
  // Any program with its whole argument vector, in the terminal and directory the
  // options give.
  ViewerRun(std::vector<std::string> argv, PtyOptions options);
  PtyTerminal& T() { return *terminal_; }

  // Waits for the index-building screen to ask for its key, then types one.
  testing::AssertionResult PassIndexScreen();
  // The same, where the screen must say whether the index is held in memory (it
  // could not be written) or was written.
  enum class IndexKept { InMemory, Written };
  testing::AssertionResult PassIndexScreen(IndexKept kept);
  // Waits until the page of this heading is shown and the output has settled.
  testing::AssertionResult WaitForHeading(std::string_view heading);
  // Types keys, then waits until link `number` is the highlighted one.
  testing::AssertionResult MoveTo(int number, std::string_view keys);
  // Esc, the closing notice, a key: the program ends with code 0, the terminal restored.
  void Quit();
  // After the viewer has left the page screen: the closing notice, a key, the end.
  void EndAtClosingNotice();

 private:
  std::unique_ptr<PtyTerminal> terminal_;
};

}  // namespace tessary::e2e
