/*
 * Drives MouseServices over the emulated machine: a test sets the driver's state through
 * machine.Mouse(), calls the service, then checks what it reports or reads the driver back. The
 * service works in character cells counted from 1, the driver in pixels counted from 0, with 8 to
 * a cell. The service must first learn of the driver, through MousePresent or MouseStart; until
 * then the wheel reads as 0 even where there is a driver.
 */
#include "mouse/mouse_services.h"

#include <gtest/gtest.h>

#include "platform/emulated/emulated_machine.h"

namespace tessary::mouse {
namespace {

using platform::EmulatedMachine;
using platform::EmulatedSetup;
using platform::MouseDriver;

EmulatedSetup WithDriver() {
  EmulatedSetup setup;
  setup.mouseDriver = true;
  return setup;
}

TEST(MousePresenceTest, NeedsANonZeroVectorThatIsNotABareIret) {
  // A zero in either half of the vector means no driver, and so does a first byte of 0xCF, the
  // IRET opcode, since such a handler returns at once.
  const struct {
    MouseDriver::Vector vector;
    bool present;
  } cases[] = {
      {{0x0000, 0x0000, 0x55}, false}, {{0x0000, 0xC800, 0x55}, false},
      {{0x0100, 0x0000, 0x55}, false}, {{0x0100, 0xC800, 0xCF}, false},
      {{0x0100, 0xC800, 0x55}, true},
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    machine.Mouse().InstallDriver(c.vector);
    MouseServices mouse(machine);
    EXPECT_EQ(mouse.MousePresent(), c.present)
        << std::hex << c.vector.segment << ":" << c.vector.offset;
  }
}

TEST(MouseServicesTest, WithoutADriverEverythingIsANoOp) {
  EmulatedMachine machine;
  machine.Mouse().ButtonDown(0);
  MouseServices mouse(machine);
  mouse.MouseStart(1, 1, 78, 22, 0, 0, 0x03DB);
  EXPECT_FALSE(mouse.Present());
  // Distinct values other than 0, so that a write to any of the three shows.
  std::uint16_t buttons = 11, column = 12, row = 13;
  mouse.MouseState(buttons, column, row);
  EXPECT_EQ(buttons, 11);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(row, 13);
  for (std::uint16_t button = 0; button < 3; ++button) EXPECT_EQ(mouse.MousePresses(button), 0);
  EXPECT_FALSE(machine.Mouse().PointerVisible());
}

TEST(MouseServicesTest, StartConfinesShapesParksAndShowsThePointer) {
  EmulatedMachine machine(WithDriver());
  machine.Mouse().MoveTo(300, 100);
  MouseServices mouse(machine);
  mouse.MouseStart(1, 1, 78, 22, 0, 0, 0x03DB);
  const MouseDriver& hardware = machine.Mouse();
  EXPECT_TRUE(hardware.PointerVisible());
  EXPECT_EQ(hardware.X(), 0);
  EXPECT_EQ(hardware.Y(), 0);
  EXPECT_EQ(hardware.PointerCell(0x1B41), 0x03DB);  // a full block in the border colour
  machine.Mouse().MoveTo(639, 199);                 // the limits hold: 0..616, 0..168
  std::uint16_t buttons = 0, column = 0, row = 0;
  mouse.MouseState(buttons, column, row);
  // 616 / 8 + 1 = 78 and 168 / 8 + 1 = 22, the last column and row given to MouseStart.
  EXPECT_EQ(column, 78);
  EXPECT_EQ(row, 22);
  mouse.MouseShow(false);
  EXPECT_FALSE(hardware.PointerVisible());
}

TEST(MouseServicesTest, ConvertsBetweenCellsAndPixels) {
  EmulatedMachine machine(WithDriver());
  MouseServices mouse(machine);
  ASSERT_TRUE(mouse.MousePresent());
  std::uint16_t buttons = 0, column = 0, row = 0;
  machine.Mouse().MoveTo(7, 8);
  mouse.MouseState(buttons, column, row);
  EXPECT_EQ(column, 1);  // pixel 7 is cell 1
  EXPECT_EQ(row, 2);     // pixel 8 is cell 2
  // The way back gives a cell's first pixel: (40 - 1) * 8 = 312 and (12 - 1) * 8 = 88.
  mouse.MouseMoveTo(40, 12);
  EXPECT_EQ(machine.Mouse().X(), 312);
  EXPECT_EQ(machine.Mouse().Y(), 88);
}

TEST(MouseServicesTest, PressesBeforeTheStartAreReportedOnceThenCleared) {
  EmulatedMachine machine(WithDriver());
  machine.Mouse().ButtonDown(1);
  machine.Mouse().ButtonUp(1);
  MouseServices mouse(machine);
  mouse.MouseStart(1, 1, 78, 22, 0, 0, 0x03DB);
  EXPECT_EQ(mouse.MousePresses(1), 1);
  EXPECT_EQ(mouse.MousePresses(1), 0);
  EXPECT_EQ(mouse.MousePresses(0), 0);
}

TEST(MouseServicesTest, TheWheelIsReadOnceAndIsNothingWithoutADriver) {
  EmulatedMachine machine(WithDriver());
  MouseServices mouse(machine);
  machine.Mouse().ShowPointer();
  machine.Mouse().WheelTurned(2);
  // This query leaves the two steps with the driver, so the one after MouseStart still finds them.
  EXPECT_EQ(mouse.MouseWheel(), 0) << "not started: no driver known yet";
  mouse.MouseStart(1, 1, 78, 22, 0, 0, 0x03DB);
  EXPECT_EQ(mouse.MouseWheel(), 2);
  EXPECT_EQ(mouse.MouseWheel(), 0);
  machine.Mouse().WheelTurned(-1);
  EXPECT_EQ(mouse.MouseWheel(), -1);

  EmulatedMachine bare;
  MouseServices none(bare);
  none.MouseStart(1, 1, 78, 22, 0, 0, 0x03DB);
  // With the pointer shown, the 0 below cannot come from a hidden one.
  bare.Mouse().ShowPointer();
  bare.Mouse().WheelTurned(1);
  EXPECT_EQ(none.MouseWheel(), 0);
}

}  // namespace
}  // namespace tessary::mouse
