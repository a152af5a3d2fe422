#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace tessary::mouse {

// The viewer's way to the mouse driver, in text cells (1-based, whole screen).
// Until MouseStart has found a driver every operation does nothing, and
// MousePresses answers 0.
class MouseServices {
 public:
  explicit MouseServices(platform::Machine& machine) : machine_(machine) {}

  // Tests the interrupt 33h vector for a driver and keeps the answer.
  bool MousePresent();
  // With a driver: confine the pointer, give it its text shape, park it on (1, 1)
  // and show it.
  void MouseStart(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                  std::uint16_t cursorType, std::uint16_t screenMask, std::uint16_t cursorMask);
  void MouseShow(bool visible);
  // Without a driver the outputs keep what the caller had in them.
  void MouseState(std::uint16_t& buttons, std::uint16_t& column, std::uint16_t& row);
  void MouseMoveTo(std::uint16_t column, std::uint16_t row);
  // Presses of a button (0 left, 1 right, 2 middle) since its previous query.
  std::uint8_t MousePresses(std::uint16_t button);
  // Steps the wheel turned since its previous query: positive down (towards the
  // user), negative up; 0 without a driver.
  std::int16_t MouseWheel();
  void MouseSetArea(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2);
  void MouseSetTextCursor(std::uint16_t cursorType, std::uint16_t screenMask,
                          std::uint16_t cursorMask);

  bool Present() const { return present_; }

 private:
  platform::Machine& machine_;
  bool present_ = false;
};

}  // namespace tessary::mouse
