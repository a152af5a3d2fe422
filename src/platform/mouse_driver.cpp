/*
 * Keeps the state of one mouse between the events that change it and the queries that read it.
 * Positions go through MoveTo, which clamps them, and each change of limits runs it again, so the
 * pointer stays within the current limits. Presses and wheel steps add up until a query takes and
 * clears them.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

namespace tessary::platform {

MouseDriver::MouseDriver(int screenRows) {
  SetScreenRows(screenRows);
}

bool MouseDriver::Installed() const {
  return vector_.segment != 0 && vector_.offset != 0 && vector_.handlerFirstByte != 0xCF;
}

void MouseDriver::ShowPointer() {
  // The count stops at 0, so extra shows are not saved up: one later hide still hides the pointer,
  // while two hides need two shows.
  if (visibleCount_ < 0) ++visibleCount_;
}

void MouseDriver::HidePointer() {
  --visibleCount_;
}

void MouseDriver::ReadState(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) const {
  buttons = buttons_;
  x = x_;
  y = y_;
}

void MouseDriver::SetPosition(std::uint16_t x, std::uint16_t y) {
  MoveTo(x, y);
}

std::uint16_t MouseDriver::TakePresses(std::uint16_t button) {
  if (button >= presses_.size()) return 0;
  const std::uint16_t count = presses_[button];
  presses_[button] = 0;
  if (count != 0) ++pressesTaken_;
  return count;
}

std::int16_t MouseDriver::TakeWheel() {
  const std::int16_t steps = wheel_;
  wheel_ = 0;
  if (steps != 0) ++pressesTaken_;
  return steps;
}

void MouseDriver::SetHorizontalLimits(std::uint16_t minimum, std::uint16_t maximum) {
  // Limits given in reverse are swapped, since std::clamp needs the lower bound first.
  minX_ = std::min(minimum, maximum);
  maxX_ = std::max(minimum, maximum);
  MoveTo(x_, y_);
}

void MouseDriver::SetVerticalLimits(std::uint16_t minimum, std::uint16_t maximum) {
  minY_ = std::min(minimum, maximum);
  maxY_ = std::max(minimum, maximum);
  MoveTo(x_, y_);
}

void MouseDriver::SetTextPointer(std::uint16_t type, std::uint16_t screenMask,
                                 std::uint16_t cursorMask) {
  pointerType_ = type;
  screenMask_ = screenMask;
  cursorMask_ = cursorMask;
}

void MouseDriver::MoveTo(int x, int y) {
  x_ = static_cast<std::uint16_t>(std::clamp(x, static_cast<int>(minX_), static_cast<int>(maxX_)));
  y_ = static_cast<std::uint16_t>(std::clamp(y, static_cast<int>(minY_), static_cast<int>(maxY_)));
}

void MouseDriver::ButtonDown(int button) {
  if (button < 0 || button >= static_cast<int>(presses_.size())) return;
  const auto bit = static_cast<std::uint16_t>(1u << button);
  // Only a change from up to down counts, so a repeated down event adds no press.
  if ((buttons_ & bit) == 0) ++presses_[button];
  buttons_ = static_cast<std::uint16_t>(buttons_ | bit);
}

void MouseDriver::ButtonUp(int button) {
  if (button < 0 || button >= static_cast<int>(presses_.size())) return;
  // The press count stays, so a click that ends between two queries is still reported.
  buttons_ = static_cast<std::uint16_t>(buttons_ & ~(1u << button));
}

void MouseDriver::WheelTurned(int steps) {
  if (!PointerVisible()) return;
  constexpr int kMostSteps = 0x7FFF;
  wheel_ = static_cast<std::int16_t>(std::clamp(wheel_ + steps, -kMostSteps, kMostSteps));
}

void MouseDriver::SetScreenRows(int rows) {
  minX_ = 0;
  maxX_ = 639;
  minY_ = 0;
  // 25 rows give 0 to 199, and a pointer at 300 then moves to 199.
  maxY_ = static_cast<std::uint16_t>(rows * 8 - 1);
  MoveTo(x_, y_);
}

}  // namespace tessary::platform
