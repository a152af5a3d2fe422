#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "text/text_attribute.h"

namespace tessary::screen {

// The text console: an 80-column text screen with one active window, a cursor and a
// current attribute. Positions are 1-based; SetWindow takes screen positions, every
// other operation positions relative to the window.
class TextConsole {
 public:
  // Takes the screen as the machine has it: a mode other than a text mode is
  // switched to mode 3; the window is the whole screen, the cursor where the BIOS
  // has it and the attribute that of the cell under the cursor, blink cleared.
  explicit TextConsole(platform::Machine& machine);

  // The window becomes the rectangle, cursor at its top-left cell. An empty
  // rectangle or one that leaves the screen is ignored.
  void SetWindow(int x1, int y1, int x2, int y2);
  // Blanks in CurrentAttribute fill the window; cursor to (1, 1).
  void ClearWindow();
  // Cursor to that cell of the window; a cell outside the window is ignored.
  void MoveCursor(int column, int row);
  int CursorColumn() const { return cursorColumn_ - windowX1_ + 1; }
  int CursorRow() const { return cursorRow_ - windowY1_ + 1; }

  // Each byte goes to the cursor cell in CurrentAttribute and the cursor moves
  // right, wrapping at the window's right edge and scrolling the window at its
  // bottom. 0Dh, 0Ah, 08h and 07h are carriage return, line feed, backspace and
  // bell; every other byte is drawn as its glyph.
  void WriteText(std::string_view text);
  void WriteText(long number);  // in decimal
  void WriteChar(char character);
  // One byte as its glyph, as WriteText draws the bytes it does not act on: also
  // 0Dh, 0Ah, 08h and 07h go to the cursor cell, for text that must stay on its row.
  void WriteGlyph(std::uint8_t byte);
  void WriteLine();
  // One character of UTF-8 text, drawn as it shows (text::ShownCharacter: never a
  // control) in CurrentAttribute, with no control acted on. A character that code
  // page 437 has is written as its byte; any other goes beside a '?' byte as the
  // cell's extra character. A wide character takes two cells, the second marked
  // kWideContinuation; where only one cell is left on the window's row, that cell
  // is blanked and the character goes to the next row, wrapping and scrolling as
  // any write. A character of no width (a combining mark) joins the cell before
  // the cursor when Unicode composes the two into one character, and is dropped
  // otherwise; the cursor does not move.
  void WriteCharacter(char32_t character);

  // The attribute of everything written; callers read and set it directly.
  TextAttribute CurrentAttribute = 0x07;
  void SetForeground(std::uint8_t colour);
  void SetBackground(std::uint8_t colour);

  // Low byte the BIOS text mode (0..3 or 7, any other taken as 3); adding 100h
  // loads the 8x8 font. Clears the screen; the window becomes the whole screen
  // and CurrentAttribute its start value.
  void SetTextMode(std::uint16_t mode);
  // Low byte the mode at start; high byte 1 when the screen then had more than
  // 25 rows.
  std::uint16_t StartupMode() const { return startupMode_; }
  // The segment of text video memory, fixed when the console starts: B000h when the
  // start-up mode is 7, B800h for any other, whatever the font.
  std::uint16_t VideoSegment() const { return videoSegment_; }

  // True when a keystroke waits in the keyboard buffer; consumes nothing. It waits
  // for input: with the buffer empty it blocks until the next input event (a key,
  // a mouse event, a signal; see Machine::WaitForInput), so that the polling loops
  // built on it sleep instead of spinning. The name is the console interface's own;
  // KeyArrived is the test that never waits.
  bool KeyWaiting();
  // The same without waiting: takes in the input that has already arrived
  // (Machine::DeliverArrivedInput) and looks, so that long work can stop at a key.
  bool KeyArrived();

  // Screen rows of the mode in force.
  int ScreenRows() const;
  // The window in 1-based screen positions.
  int WindowLeft() const { return windowX1_ + 1; }
  int WindowTop() const { return windowY1_ + 1; }
  int WindowRight() const { return windowX2_ + 1; }
  int WindowBottom() const { return windowY2_ + 1; }

  platform::Machine& Machine() { return machine_; }

  // How many times a window has scrolled since the console started, so that a
  // caller can tell whether what it wrote has moved up.
  std::uint32_t ScrollCount() const { return scrollCount_; }

 private:
  void Put(std::uint8_t byte);
  // The cell at the cursor in CurrentAttribute, the cursor moved on as by a byte.
  void PutCell(std::uint8_t byte, char32_t extra);
  void JoinMark(char32_t mark);
  void LineFeed();
  void ScrollUp();
  void SyncCursor();
  // After Ctrl-Break the next write or key test prints "^C" and ends the program.
  void CheckBreak();

  platform::Machine& machine_;
  std::uint16_t startupMode_ = 3;
  std::uint16_t videoSegment_ = platform::kColourSegment;
  TextAttribute startAttribute_ = 0x07;
  // Zero-based screen positions.
  int windowX1_ = 0, windowY1_ = 0, windowX2_ = 79, windowY2_ = 24;
  int cursorColumn_ = 0, cursorRow_ = 0;
  std::uint32_t scrollCount_ = 0;
};

// The exit code when Ctrl-Break (Ctrl-C) ends the program, as for SIGINT.
inline constexpr int kBreakExitCode = 130;

}  // namespace tessary::screen
