#pragma once

#include <array>
#include <cstdint>

namespace tessary::platform {

// The resident mouse driver as interrupt 33h offers it, in the driver's virtual
// pixels (8 per text cell). The machines feed it motion and button events; the
// mouse services of the viewer call the numbered functions.
class MouseDriver {
 public:
  // The interrupt 33h vector at 0000:00CC and the first byte of the handler it
  // points to, as the presence test reads them. A machine without a driver leaves
  // the vector zero.
  struct Vector {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    std::uint8_t handlerFirstByte = 0xCF;  // IRET
  };

  explicit MouseDriver(int screenRows = 25);

  Vector InterruptVector() const { return vector_; }
  void InstallDriver(Vector vector) { vector_ = vector; }
  bool Installed() const;

  // Function 1 and 2: the driver counts hides; the pointer shows at count 0.
  void ShowPointer();
  void HidePointer();
  bool PointerVisible() const { return visibleCount_ == 0; }
  // Function 3: button status (bit 0 left, 1 right, 2 middle) and position.
  void ReadState(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) const;
  // Function 4: set the position, kept within the limits.
  void SetPosition(std::uint16_t x, std::uint16_t y);
  // Function 5: presses of a button (0 left, 1 right, 2 middle) since the last query
  // for it; the query clears the count. Returns 0 for any other button number.
  std::uint16_t TakePresses(std::uint16_t button);
  // How many queries have found presses or wheel movement so far.
  std::uint64_t PressesTaken() const { return pressesTaken_; }
  // The wheel, as drivers with one count it: the steps it turned since the last
  // query, positive towards the user (down), negative away; the query clears them.
  std::int16_t TakeWheel();
  // Functions 7 and 8: the pointer's limits.
  void SetHorizontalLimits(std::uint16_t minimum, std::uint16_t maximum);
  void SetVerticalLimits(std::uint16_t minimum, std::uint16_t maximum);
  // Function 0Ah: type 0 software pointer with the two masks; 1 hardware cursor.
  void SetTextPointer(std::uint16_t type, std::uint16_t screenMask, std::uint16_t cursorMask);

  std::uint16_t X() const { return x_; }
  std::uint16_t Y() const { return y_; }
  std::uint16_t PointerType() const { return pointerType_; }
  std::uint16_t ScreenMask() const { return screenMask_; }
  std::uint16_t CursorMask() const { return cursorMask_; }
  // The cell value the software pointer shows over a screen cell (attribute x 256 + char).
  std::uint16_t PointerCell(std::uint16_t cell) const {
    return static_cast<std::uint16_t>((cell & screenMask_) ^ cursorMask_);
  }

  // --- What the hardware does (fed by the machines) ---
  void MoveTo(int x, int y);  // clipped to the limits
  void ButtonDown(int button);
  void ButtonUp(int button);
  // Steps of the wheel (positive down). They count only while the pointer shows:
  // a program that has not shown it, or has hidden it again, is not using the
  // mouse, and a turn made then is not kept for later.
  void WheelTurned(int steps);
  // A mode switch resets the limits to the new screen, as drivers do.
  void SetScreenRows(int rows);

 private:
  Vector vector_;
  int visibleCount_ = -1;
  std::uint16_t x_ = 0;
  std::uint16_t y_ = 0;
  std::uint16_t buttons_ = 0;
  std::array<std::uint16_t, 3> presses_{};
  std::int16_t wheel_ = 0;
  std::uint64_t pressesTaken_ = 0;
  std::uint16_t minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
  std::uint16_t pointerType_ = 0;
  std::uint16_t screenMask_ = 0x77FF;
  std::uint16_t cursorMask_ = 0x7700;
};

}  // namespace tessary::platform
