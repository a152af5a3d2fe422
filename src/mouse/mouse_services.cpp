/*
 * Turns the viewer's text cells into the driver's pixels, eight to a cell both ways, and the
 * driver's answers back into cells. The vector test in MousePresent sets the flag that lets the
 * other operations reach the driver, so their callers need no test of their own.
 */
#include "mouse/mouse_services.h"

namespace tessary::mouse {

namespace {
// Cell 1 begins at pixel 0 and cell 80 at pixel 632. The cell must be at least 1, as 0 would wrap
// round to 65528.
std::uint16_t CellToPixel(std::uint16_t n) {
  return static_cast<std::uint16_t>((n - 1) * 8);
}
// Each pixel of a cell gives that cell: 8 to 15 all give 2.
std::uint16_t PixelToCell(std::uint16_t pixel) {
  return static_cast<std::uint16_t>(pixel / 8 + 1);
}
}  // namespace

bool MouseServices::MousePresent() {
  // A zero vector, or one that points at a bare IRET, is no driver. No driver
  // function runs here, so the driver's state from before the start stays.
  const platform::MouseDriver::Vector vector = machine_.Mouse().InterruptVector();
  present_ = vector.segment != 0 && vector.offset != 0 && vector.handlerFirstByte != 0xCF;
  return present_;
}

void MouseServices::MouseStart(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                               std::uint16_t y2, std::uint16_t cursorType, std::uint16_t screenMask,
                               std::uint16_t cursorMask) {
  // The test comes first because it sets present_, without which the calls below do nothing.
  if (!MousePresent()) return;
  MouseSetArea(x1, y1, x2, y2);
  MouseSetTextCursor(cursorType, screenMask, cursorMask);
  MouseMoveTo(1, 1);
  MouseShow(true);
}

void MouseServices::MouseShow(bool visible) {
  if (!present_) return;
  if (visible) {
    machine_.Mouse().ShowPointer();
  } else {
    machine_.Mouse().HidePointer();
  }
}

void MouseServices::MouseState(std::uint16_t& buttons, std::uint16_t& column, std::uint16_t& row) {
  if (!present_) return;
  std::uint16_t x = 0, y = 0;
  machine_.Mouse().ReadState(buttons, x, y);
  column = PixelToCell(x);
  row = PixelToCell(y);
}

void MouseServices::MouseMoveTo(std::uint16_t column, std::uint16_t row) {
  if (!present_) return;
  machine_.Mouse().SetPosition(CellToPixel(column), CellToPixel(row));
}

std::uint8_t MouseServices::MousePresses(std::uint16_t button) {
  if (!present_) return 0;
  // Only the low byte of the count is kept.
  return static_cast<std::uint8_t>(machine_.Mouse().TakePresses(button) & 0xFF);
}

std::int16_t MouseServices::MouseWheel() {
  if (!present_) return 0;
  return machine_.Mouse().TakeWheel();
}

void MouseServices::MouseSetArea(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                                 std::uint16_t y2) {
  if (!present_) return;
  // The limits are the first pixels of the outer cells: a right edge of 80 gives 632, which
  // MouseState reads back as column 80.
  machine_.Mouse().SetHorizontalLimits(CellToPixel(x1), CellToPixel(x2));
  machine_.Mouse().SetVerticalLimits(CellToPixel(y1), CellToPixel(y2));
}

void MouseServices::MouseSetTextCursor(std::uint16_t cursorType, std::uint16_t screenMask,
                                       std::uint16_t cursorMask) {
  if (!present_) return;
  machine_.Mouse().SetTextPointer(cursorType, screenMask, cursorMask);
}

}  // namespace tessary::mouse
