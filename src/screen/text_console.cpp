/*
 * Turns bytes and characters into cells of video memory inside the active window. Bytes go through
 * Put, which acts on four controls; whatever takes a cell, from either route, ends in PutCell,
 * which writes at the cursor, then wraps or scrolls. The cursor is kept in zero-based screen
 * positions, and the private steps change only these fields, so a public operation calls
 * SyncCursor once it has moved them. Text output checks for a pending break before it writes, key
 * tests after taking in input.
 */
#include "screen/text_console.h"

#include <optional>
#include <string>

#include "platform/cp437.h"
#include "screen/character_cell.h"
#include "text/utf8_text.h"

namespace tessary::screen {

namespace {
bool IsTextMode(std::uint8_t mode) {
  return mode <= 3 || mode == 7;
}
}  // namespace

TextConsole::TextConsole(platform::Machine& machine) : machine_(machine) {
  platform::VideoState& video = machine_.Video();
  std::uint8_t mode = video.Mode();
  if (!IsTextMode(mode)) {
    video.SetMode(3, false);
    mode = 3;
  }
  const bool tall = video.Rows() > 25;
  // Mode 3 with 50 rows gives 103h, the form SetTextMode takes, so the value can be passed back to
  // it.
  startupMode_ = static_cast<std::uint16_t>(mode | (tall ? 0x100 : 0));
  videoSegment_ = mode == 7 ? platform::kMonochromeSegment : platform::kColourSegment;
  windowX2_ = platform::kScreenColumns - 1;
  windowY2_ = video.Rows() - 1;
  cursorColumn_ = video.CursorColumn();
  cursorRow_ = video.CursorRow();
  startAttribute_ =
      static_cast<TextAttribute>(video.ReadCell(cursorColumn_, cursorRow_).attribute & 0x7F);
  CurrentAttribute = startAttribute_;
}

int TextConsole::ScreenRows() const {
  return machine_.Video().Rows();
}

void TextConsole::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > platform::kScreenColumns ||
      y2 > ScreenRows()) {
    return;
  }
  windowX1_ = x1 - 1;
  windowY1_ = y1 - 1;
  windowX2_ = x2 - 1;
  windowY2_ = y2 - 1;
  cursorColumn_ = windowX1_;
  cursorRow_ = windowY1_;
  SyncCursor();
  machine_.SetActiveWindow(x1, y1, x2, y2);
}

void TextConsole::ClearWindow() {
  machine_.Video().BlankRectangle(windowX1_, windowY1_, windowX2_, windowY2_, CurrentAttribute);
  cursorColumn_ = windowX1_;
  cursorRow_ = windowY1_;
  SyncCursor();
}

void TextConsole::MoveCursor(int column, int row) {
  // With the window's left edge at screen column 11, windowX1_ is 10 and column 3 gives 10 + 3 - 1
  // = 12.
  const int x = windowX1_ + column - 1;
  const int y = windowY1_ + row - 1;
  if (column < 1 || row < 1 || x > windowX2_ || y > windowY2_) return;
  cursorColumn_ = x;
  cursorRow_ = y;
  SyncCursor();
}

void TextConsole::WriteText(std::string_view text) {
  CheckBreak();
  for (char c : text) Put(static_cast<std::uint8_t>(c));
  SyncCursor();
  machine_.PresentIfDue();
}

void TextConsole::WriteText(long number) {
  WriteText(std::to_string(number));
}

void TextConsole::WriteChar(char character) {
  WriteText(std::string_view(&character, 1));
}

void TextConsole::WriteGlyph(std::uint8_t byte) {
  CheckBreak();
  PutCell(byte, platform::kNoExtraCharacter);
  SyncCursor();
}

void TextConsole::WriteLine() {
  WriteText("\r\n");
}

void TextConsole::SetForeground(std::uint8_t colour) {
  // The mask 70h keeps the background but drops blink: 9Fh with colour 0Eh becomes 1Eh.
  // SetBackground keeps blink.
  CurrentAttribute = static_cast<TextAttribute>((CurrentAttribute & 0x70) | (colour & 0x0F));
}

void TextConsole::SetBackground(std::uint8_t colour) {
  CurrentAttribute = static_cast<TextAttribute>((CurrentAttribute & 0x8F) | ((colour & 7) << 4));
}

void TextConsole::SetTextMode(std::uint16_t mode) {
  platform::VideoState& video = machine_.Video();
  video.SetMode(static_cast<std::uint8_t>(mode & 0xFF), (mode & 0x100) != 0);
  // The row count depends on the mode and font, so it is read only after SetMode.
  machine_.Mouse().SetScreenRows(video.Rows());
  windowX1_ = 0;
  windowY1_ = 0;
  windowX2_ = platform::kScreenColumns - 1;
  windowY2_ = video.Rows() - 1;
  cursorColumn_ = 0;
  cursorRow_ = 0;
  CurrentAttribute = startAttribute_;
  SyncCursor();
  machine_.SetActiveWindow(1, 1, platform::kScreenColumns, video.Rows());
}

bool TextConsole::KeyWaiting() {
  platform::KeyboardBuffer& keyboard = machine_.Keyboard();
  if (keyboard.Empty()) machine_.WaitForInput();
  CheckBreak();
  // Tested again because a wait can also end with a mouse event or signal, which leaves the buffer
  // empty.
  return !keyboard.Empty();
}

bool TextConsole::KeyArrived() {
  machine_.DeliverArrivedInput();
  CheckBreak();
  return !machine_.Keyboard().Empty();
}

void TextConsole::Put(std::uint8_t byte) {
  switch (byte) {
    case 0x0D:
      cursorColumn_ = windowX1_;
      return;
    case 0x0A:
      // The column stays as it is, which is why WriteLine sends a carriage return too.
      LineFeed();
      return;
    case 0x08:
      if (cursorColumn_ > windowX1_) --cursorColumn_;
      return;
    case 0x07:
      machine_.Bell();
      return;
    default:
      break;
  }
  PutCell(byte, platform::kNoExtraCharacter);
}

void TextConsole::PutCell(std::uint8_t byte, char32_t extra) {
  machine_.Video().WriteCell(cursorColumn_, cursorRow_,
                             platform::Cell{byte, CurrentAttribute, extra});
  // The wrap comes with the write, not before the next one: filling the window's bottom-right cell
  // scrolls at once.
  if (++cursorColumn_ > windowX2_) {
    cursorColumn_ = windowX1_;
    LineFeed();
  }
}

void TextConsole::WriteCharacter(char32_t character) {
  CheckBreak();
  const char32_t shown = text::ShownCharacter(character);
  const int width = text::CharacterWidth(shown);
  if (width == 0) {
    JoinMark(shown);
  } else if (width == 1) {
    const platform::Cell cell = CellShowing(shown, 0);
    PutCell(cell.character, cell.extra);
  } else if (windowX2_ == windowX1_) {
    PutCell(kStandInByte, text::kReplacementCharacter);  // a window one cell wide
  } else {
    if (cursorColumn_ == windowX2_) PutCell(' ', platform::kNoExtraCharacter);
    // At least two cells are left on this row now, so the cursor cannot wrap between the two
    // halves.
    PutCell(kStandInByte, shown);
    PutCell(' ', platform::kWideContinuation);
  }
  SyncCursor();
}

void TextConsole::JoinMark(char32_t mark) {
  // A mark at the left edge is dropped, even when its base character has just filled the row
  // above.
  if (cursorColumn_ == windowX1_) return;
  platform::VideoState& video = machine_.Video();
  platform::Cell before = video.ReadCell(cursorColumn_ - 1, cursorRow_);
  // The qualifier is needed: inside the class, the plain name finds this member instead.
  if (screen::JoinMark(before, mark)) video.WriteCell(cursorColumn_ - 1, cursorRow_, before);
}

void TextConsole::LineFeed() {
  if (cursorRow_ < windowY2_) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void TextConsole::ScrollUp() {
  ++scrollCount_;
  platform::VideoState& video = machine_.Video();
  // Top to bottom, so each row is copied up before it is overwritten. A one-row window skips the
  // loop and is only blanked.
  for (int row = windowY1_; row < windowY2_; ++row) {
    for (int column = windowX1_; column <= windowX2_; ++column) {
      video.WriteCell(column, row, video.ReadCell(column, row + 1));
    }
  }
  video.BlankRectangle(windowX1_, windowY2_, windowX2_, windowY2_, CurrentAttribute);
}

void TextConsole::SyncCursor() {
  machine_.Video().SetCursorPosition(cursorColumn_, cursorRow_);
}

void TextConsole::CheckBreak() {
  platform::KeyboardBuffer& keyboard = machine_.Keyboard();
  if (!keyboard.BreakPending()) return;
  // Cleared before the output below, since WriteText calls CheckBreak again and would otherwise
  // recurse without end.
  keyboard.ClearBreak();
  while (!keyboard.Empty()) keyboard.Take();
  WriteText("^C");
  WriteLine();
  machine_.Exit(kBreakExitCode);
}

}  // namespace tessary::screen
