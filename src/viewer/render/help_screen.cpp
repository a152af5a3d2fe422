#include "viewer/render/help_screen.h"

#include <string_view>

#include "screen/keyboard_reader.h"
#include "viewer/render/page_render.h"

namespace tessary::viewer {

namespace {

enum class Colour { Normal, Link, Selected };

// One piece of the help text in one colour; a row ends with a line end after the
// piece that says so.
struct Piece {
  std::string_view text;
  Colour colour;
  bool endsRow;
};

// From window row 4 on. The longest row has 75 characters, so none wraps in the
// 76-column window; the last row has no line end, so a 20-row window does not scroll
// and the cursor stays after the prompt.
constexpr Piece kHelpText[] = {
    {"Links are differentiated from normal text in that they appear in ", Colour::Normal, false},
    {"yellow", Colour::Link, true},
    {"letters as opposed to ", Colour::Normal, false},
    {"cyan", Colour::Normal, false},
    {". The current link appears on a ", Colour::Normal, false},
    {"brown", Colour::Selected, false},
    {" background.", Colour::Normal, true},
    {"You can change the default colours by invoking the program with command", Colour::Normal,
     true},
    {"line switches; invoke the help file TESSHELP.TSY for more details about", Colour::Normal,
     true},
    {"this option.", Colour::Normal, true},
    {"", Colour::Normal, true},
    {"You can navigate through the links by pressing the arrow keys; <PgUp> will", Colour::Normal,
     true},
    {"take you to the first link on the screen, and <PgDn> will take you to the ", Colour::Normal,
     true},
    {"last link (normally the main menu). If you have a mouse, you can move", Colour::Normal, true},
    {"through the links simply by moving the mouse. Pressing <ENTER> or the left", Colour::Normal,
     true},
    {"mouse button will display the page corresponding to the current link.", Colour::Normal, true},
    {"Pressing <ESC> or the right mouse button will terminate this Tessary", Colour::Normal, true},
    {"session. Pressing <F1> will display this help screen.", Colour::Normal, true},
    {"", Colour::Normal, true},
    {"Pressing <F10> will enable you to shell out to DOS.", Colour::Normal, true},
    {"", Colour::Normal, true},
    {"Press any key or click the mouse to resume Tessary. ", Colour::Normal, false},
};

// The notice starts at window column 40 and must end before the right edge, or the
// line end after it would push every row below down by one.
static_assert(kMakerNotice.size() <= 36);

constexpr std::uint16_t kLeftButton = 0;
constexpr std::uint16_t kMiddleButton = 2;

TextAttribute AttributeOf(const ColourScheme& colours, Colour colour) {
  switch (colour) {
    case Colour::Link:
      return colours.link;
    case Colour::Selected:
      return colours.selected;
    case Colour::Normal:
      break;
  }
  return colours.normal;
}

void DrawHelp(ViewerState& state) {
  screen::TextConsole& console = state.console;
  console.CurrentAttribute = state.Colours.normal;
  console.ClearWindow();
  console.CurrentAttribute = state.Colours.link;
  console.MoveCursor(10, 2);
  console.WriteText(kProgramTitle);
  console.MoveCursor(40, 2);
  console.WriteText(kMakerNotice);
  console.WriteLine();
  console.CurrentAttribute = state.Colours.normal;
  console.WriteLine();
  for (const Piece& piece : kHelpText) {
    console.CurrentAttribute = AttributeOf(state.Colours, piece.colour);
    console.WriteText(piece.text);
    if (piece.endsRow) console.WriteLine();
  }
  console.CurrentAttribute = state.Colours.normal;
}

}  // namespace

bool ShowHelp(ViewerState& state, const document::PageRecord& page) {
  DrawHelp(state);

  // A key, a left click or a middle click ends the wait; a right click does not, and
  // stays counted for the selection loop. Each pass stops at the first yes, so a
  // click that ends the wait is used up by its query. KeyWaiting blocks until the
  // next input event when no key waits, so the loop does not spin.
  while (!state.console.KeyWaiting() && state.mouse.MousePresses(kLeftButton) == 0 &&
         state.mouse.MousePresses(kMiddleButton) == 0) {
  }
  // The key that ended the wait (or one that came with the click) only resumes. The
  // buffer is looked at directly: after a click, KeyWaiting would wait for the next
  // input, keep the help screen up until then and swallow a key typed afterwards.
  if (!state.machine.Keyboard().Empty() && screen::IsQuitKey(screen::ReadKeyCode(state.machine))) {
    return true;
  }

  ShowPage(state, page);
  return false;
}

}  // namespace tessary::viewer
