#include "viewer/render/viewer_screen.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "screen/display_adapter.h"
#include "screen/frame.h"
#include "viewer/render/document_text.h"
#include "viewer/render/screen_layout.h"

namespace tessary::viewer {

namespace {

// The key summary is 79 characters long, so writing it never reaches the screen's
// bottom-right cell and never scrolls.
constexpr std::string_view kKeySummaryStart = "<ENTER> choose page <PgUp><PgDn>";
constexpr std::string_view kKeySummaryArrows = "\x18\x19\x1A\x1B";  // up, down, right, left
constexpr std::string_view kKeySummaryEnd = " choose link <F1> Help <F10> DOS <ESC> quit";
static_assert(kKeySummaryStart.size() + kKeySummaryArrows.size() + kKeySummaryEnd.size() == 79);
// The program title line ends before the right edge of the bottom row.
static_assert(kMakerNotice.size() <= 36);

constexpr std::uint8_t kBrightWhite = 15;
constexpr TextAttribute kFrameAttribute = 0x0F;
constexpr int kScreenWidth = 80;
// The title fills at most the top row: a blank, the name, a blank.
constexpr std::size_t kLongestTitleName = kScreenWidth - 2;

// Writes the name as page text draws it, but with the bytes the console acts on
// (line feed, carriage return, backspace, bell) as their glyphs too, so that a
// name holding them still shows whole on the title's row.
void WriteTitleName(screen::TextConsole& console, text::TextEncoding encoding,
                    std::string_view name) {
  while (!name.empty()) {
    const DrawnCharacter drawn = NextDrawnCharacter(encoding, name);
    if (drawn.consoleControl) {
      console.WriteGlyph(static_cast<std::uint8_t>(name.front()));
    } else {
      WriteDocumentText(console, encoding, name.substr(0, drawn.length));
    }
    name.remove_prefix(drawn.length);
  }
}

}  // namespace

void DrawViewerScreen(ViewerState& state) {
  screen::TextConsole& console = state.console;
  const ScreenLayout layout = LayoutForRows(state.ScreenRows);

  console.SetWindow(1, 1, kScreenWidth, layout.screenRows);
  screen::HideCursor(state.machine);
  console.SetBackground(state.Colours.border);
  console.ClearWindow();
  if (state.AdapterCode == screen::CGA)
    screen::SetBorderColour(state.machine, state.Colours.border);

  console.SetForeground(kBrightWhite);
  console.MoveCursor(1, layout.keyRow);
  console.WriteText(kKeySummaryStart);
  console.WriteText(kKeySummaryArrows);
  console.WriteText(kKeySummaryEnd);

  screen::DrawFrame(console, 1, 1, kScreenWidth, static_cast<std::uint8_t>(layout.frameBottomRow),
                    screen::kSolidBlockFrame, kFrameAttribute);

  // The name is centred on column 40. A name too long for the top row starts at its
  // first column and is cut there, so it never runs into the rows below.
  // A name that is UTF-8 (as file names mostly are) shows as its characters.
  const std::string_view whole = state.DocumentName.View();
  const text::TextEncoding encoding = FileNameEncoding(whole);
  const std::string_view full = ShownName(encoding, whole, TextLine::kCapacity);
  const std::string_view name = full.substr(0, BytesWithinCells(encoding, full, kLongestTitleName));
  const auto cells = static_cast<int>(CellCount(encoding, name));
  console.CurrentAttribute = state.Colours.selected;
  console.MoveCursor(std::max(1, 39 - cells / 2), 1);
  console.WriteChar(' ');
  WriteTitleName(console, encoding, name);
  console.WriteChar(' ');

  console.MoveCursor(16, layout.frameBottomRow);
  console.WriteChar(' ');
  console.WriteText(kProgramTitle);
  console.WriteText(kMakerNotice);
  console.WriteChar(' ');

  console.SetWindow(2, 2, kScreenWidth - 1, layout.pageAreaBottom);
  console.CurrentAttribute = state.Colours.normal;
  console.ClearWindow();
  console.SetWindow(layout.windowLeft, layout.windowTop, layout.windowRight, layout.windowBottom);
}

}  // namespace tessary::viewer
