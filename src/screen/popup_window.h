#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen/frame.h"
#include "screen/text_console.h"

namespace tessary::screen {

// The offset of a cell (zero-based column and row) in 80-column text video memory.
constexpr std::uint16_t ScreenOffset(int column, int row) {
  return static_cast<std::uint16_t>(row * 160 + column * 2);
}

// A coloured, framed rectangle of the screen that can keep the cells it covers and
// put them back when it goes. Use: Init, Show, the caller's own output inside the
// rectangle, Hide, Done (the destructor calls Done too).
class PopupWindow {
 public:
  explicit PopupWindow(TextConsole& console) : console_(console) {}
  virtual ~PopupWindow() { Done(); }
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  // Positions are 1-based screen columns and rows, frame included, and must lie on
  // the screen. Only the low three bits of background count; a frameStyle outside
  // 1 to 4 means no frame. With saveContents, takes the save buffer from the heap
  // (the program ends with the run-time error for exhausted memory when it cannot).
  void Init(int x1, int y1, int x2, int y2, std::uint8_t background, FrameStyle frameStyle,
            std::uint8_t frameColour, bool saveContents);
  // Saves the covered cells (with saveContents), clears the rectangle to the
  // background and draws the frame. The console window must be the whole screen.
  // The frame is written through the console, so a window whose bottom-right cell
  // is the screen's scrolls the screen when that corner is written.
  void Show();
  // Puts the saved cells back (with saveContents); otherwise does nothing.
  void Hide();
  // Releases the save buffer; Hide has nothing to put back afterwards.
  void Done();

  // The window as Init stored it; positions zero-based.
  std::uint8_t x1 = 0;
  std::uint8_t y1 = 0;
  std::uint8_t x2 = 0;
  std::uint8_t y2 = 0;
  std::uint8_t background = 0;
  FrameStyle frameStyle = 0;
  std::uint8_t frameColour = 0;
  bool saveContents = false;
  // The covered cells row after row, each as video memory holds it (character,
  // attribute); owned by the window.
  std::vector<std::uint8_t> savedCells;
  // The covered cells' extra characters in the same order, kept beside savedCells.
  std::vector<char32_t> savedExtras;
  // The display adapter found by Init; on a CGA every row copy waits for retrace.
  std::uint8_t adapter = 0;

 private:
  int Rows() const { return y2 - y1 + 1; }
  int Columns() const { return x2 - x1 + 1; }
  int RowBytes() const { return Columns() * 2; }
  void WaitForRetrace() const;
  std::span<char32_t> ExtrasOfRow(int row);

  TextConsole& console_;
};

}  // namespace tessary::screen
