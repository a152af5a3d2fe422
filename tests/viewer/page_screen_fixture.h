#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "screen/keyboard_reader.h"
#include "viewer/navigation/link_selection.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer::testing {

// The default colours, and the heading: bright white on the page background.
inline constexpr TextAttribute kNormal = 0x1B;
inline constexpr TextAttribute kLink = 0x1E;
inline constexpr TextAttribute kSelected = 0x6E;
inline constexpr TextAttribute kHeading = 0x1F;
inline constexpr TextAttribute kMatch = 0x70;  // a found text

// A viewer on the emulated machine, set up as the driver leaves it before its page
// loop: a document and its index loaded, the text window active in the normal
// colour, the mouse started, the home page current.
class PageScreen {
 public:
  // rows: 25, 24 (a display of one row less), or 43 or 50 (an EGA or a VGA started
  // with the 8x8 font).
  explicit PageScreen(int rows = 25);

  // Writes the lines, each ended by CR LF, then the end-of-file mark; loads the
  // document, builds and loads its index.
  void Load(const std::vector<std::string>& lines);
  // The same from the document's exact bytes; its encoding is decided as the
  // driver decides it.
  void LoadBytes(const std::string& bytes);

  // The driver's page loop, one step at a time.
  void Show();
  // Runs the selection loop; false when it was still waiting as the scripted input
  // ran out. What the loop returned is kept in lastStep.
  bool Select();
  // Queues the keys, runs the selection loop, which must follow a link, and shows
  // the screen that the page loop draws next.
  void Follow(const std::vector<screen::KeyCode>& keys);

  // Queues keys by their KeyCode (extended keys by scan code).
  void Keys(const std::vector<screen::KeyCode>& keys);
  // A left or right click on a screen cell.
  void Click(int button, int column, int row) { machine.Click(button, column, row); }

  // Text-window rows (row 1 is the heading), trailing blanks and rows dropped.
  std::vector<std::string> Window() const;
  // The attributes of the same cells as letters: n normal, l link, s selected,
  // h heading, m a found text, ? any other. A blank on the page background, which shows the same
  // whatever its foreground, is a blank; trailing blanks and rows are dropped.
  std::vector<std::string> Paint() const;
  // Every cell of the text window, for exact comparison of two screens.
  std::vector<platform::Cell> Cells() const;
  // The link table as "text column,row kind", kind one of page, program, nav.
  std::vector<std::string> Table() const;
  // The numbers of the links drawn in the selected colour on screen.
  std::vector<int> Highlighted() const;

  // The document offset just after the first occurrence of text.
  std::int32_t OffsetAfter(std::string_view text) const;

  int rows;
  platform::EmulatedMachine machine;
  ViewerState state{machine};
  std::string document;
  std::optional<PageLoopStep> lastStep;
};

// n copies of the text.
std::string Repeat(std::string_view text, int n);
// A window of `count` rows, the given (1-based) rows filled, the others empty.
std::vector<std::string> RowsWith(int count,
                                  const std::vector<std::pair<int, std::string>>& filled);
// A row with texts placed at 1-based columns.
std::string Placed(const std::vector<std::pair<int, std::string>>& pieces);
// The text's non-blank characters replaced by the letter, as Paint writes them.
std::string Letters(char letter, std::string_view text);
// Numbered text lines "line 1" to "line n".
std::vector<std::string> NumberedLines(int n, std::string_view prefix = "line ");

}  // namespace tessary::viewer::testing
