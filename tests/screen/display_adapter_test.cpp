/*
 * Checks display detection, the border colour, cursor hiding and the console's choice of video
 * segment against an emulated PC. Detection and segment cases put their inputs into an
 * EmulatedSetup first, because the machine takes it at construction, and so build a new machine
 * for each row. The cursor and border tests instead change a running machine through its video
 * state and read the result back from there.
 */
#include "screen/display_adapter.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"

namespace tessary::screen {
namespace {

using platform::CursorShape;
using platform::EmulatedMachine;
using platform::EmulatedSetup;
using platform::VideoBiosAnswers;

DisplayAdapter DetectWith(const VideoBiosAnswers& answers) {
  EmulatedSetup setup;
  setup.bios = answers;
  EmulatedMachine machine(setup);
  return DetectDisplayAdapter(machine);
}

struct CombinationCase {
  std::uint8_t activeDisplay;  // BL of function 1Ah
  DisplayAdapter expected;
};

TEST(DetectDisplayAdapterTest, MapsEveryDisplayCombinationCode) {
  const CombinationCase cases[] = {
      {0x00, NoDisplay},
      {0x01, MDA},
      {0x02, CGA},
      {0x04, EGAColour},
      {0x05, EGAMono},
      {0x07, VGAMono},
      {0x08, VGAColour},
      {0x0A, MCGAColour},
      {0x0B, MCGAMono},
      {0x0C, MCGAColour},
      // Combinations the table does not list count as a CGA: 06h is the PGA.
      {0x03, CGA},
      {0x06, CGA},
      {0x09, CGA},
      {0x0D, CGA},
      {0x80, CGA},
      {0xFF, CGA},
  };
  for (const CombinationCase& c : cases) {
    // Fresh answers for each row, so nothing carries over from the row before.
    VideoBiosAnswers answers;
    answers.hasDisplayCombination = true;
    answers.activeDisplay = c.activeDisplay;
    // The EGA answers must not matter once function 1Ah answers.
    answers.hasEgaInformation = true;
    // If detection wrongly fell through to the EGA answers, this value would give EGAMono, which
    // only the 05h row expects.
    answers.egaColourMode = 1;
    EXPECT_EQ(DetectWith(answers), c.expected) << "display code " << int{c.activeDisplay};
  }
}

struct FallbackCase {
  const char* what;
  bool hasEgaInformation;
  std::uint8_t egaColourMode;   // BH of function 12h
  std::uint16_t equipmentWord;  // bits 4-5: initial video mode
  DisplayAdapter expected;
};

// The EGA rows carry equipment words that would give another result by themselves (0030h means
// MDA, 0020h means CGA), so they also prove that the EGA answer comes first. In the last row 423Fh
// masked with 0030h leaves 0030h, hence MDA.
TEST(DetectDisplayAdapterTest, WithoutDisplayCombinationFallsBackToEgaThenEquipment) {
  const FallbackCase cases[] = {
      {"EGA in a colour mode", true, 0, 0x0030, EGAColour},
      {"EGA in a monochrome mode", true, 1, 0x0020, EGAMono},
      {"EGA answering another BH", true, 0x5A, 0x0020, EGAMono},
      {"no EGA, no initial video mode", false, 0, 0x0000, NoDisplay},
      {"no EGA, 40x25 colour", false, 0, 0x0010, CGA},
      {"no EGA, 80x25 colour", false, 0, 0x0020, CGA},
      {"no EGA, 80x25 monochrome", false, 0, 0x0030, MDA},
      // Only bits 4 and 5 of the equipment word count.
      {"no EGA, other equipment bits, mode 0", false, 0, 0xFFCF, NoDisplay},
      {"no EGA, other equipment bits, monochrome", false, 0, 0x423F, MDA},
  };
  for (const FallbackCase& c : cases) {
    VideoBiosAnswers answers;
    answers.hasDisplayCombination = false;
    // 08h would map to VGAColour, which no row here expects, so reading it would fail every row.
    answers.activeDisplay = 0x08;  // must be ignored
    answers.hasEgaInformation = c.hasEgaInformation;
    answers.egaColourMode = c.egaColourMode;
    answers.equipmentWord = c.equipmentWord;
    EXPECT_EQ(DetectWith(answers), c.expected) << c.what;
  }
}

TEST(BorderColourTest, SetsTheBorderColour) {
  EmulatedMachine machine;
  SetBorderColour(machine, 0x03);
  EXPECT_EQ(machine.Video().BorderColour(), 0x03);
  // Going back to 0 shows that a call replaces the earlier colour instead of merging bits into it.
  SetBorderColour(machine, 0);
  EXPECT_EQ(machine.Video().BorderColour(), 0);
}

class CursorTest : public ::testing::Test {
 protected:
  EmulatedMachine machine;
  // Reads the shape anew at each call, so a check sees the effect of the call just before it.
  CursorShape Shape() { return machine.Video().ReadCursorShape(); }
};

TEST_F(CursorTest, HideKeepsTheShapeAndDoesNotNest) {
  machine.Video().SetCursorShape(CursorShape{6, 7});
  HideCursor(machine);
  EXPECT_FALSE(Shape().Visible());
  // Hiding sets bit 5 of the start line and leaves the rest: 06h becomes 26h, and the end line
  // stays 7.
  EXPECT_EQ(Shape(), (CursorShape{0x26, 7}));
  HideCursor(machine);
  // The bit is set, not toggled; a toggle would bring the start line back to 06h here.
  EXPECT_EQ(Shape(), (CursorShape{0x26, 7}));
  // One restore after two hides shows the cursor in its old shape.
  RestoreCursor(machine);
  EXPECT_TRUE(Shape().Visible());
  EXPECT_EQ(Shape(), (CursorShape{6, 7}));
}

TEST_F(CursorTest, RestoreKeepsOnlyTheLowFourBitsOfTheStartLine) {
  // Bit 4 is set but bit 5 is not, so this cursor is not hidden; restoring still masks 1Ch down to
  // 0Ch.
  machine.Video().SetCursorShape(CursorShape{0x1C, 0x0D});
  RestoreCursor(machine);
  EXPECT_EQ(Shape(), (CursorShape{0x0C, 0x0D}));
  machine.Video().SetCursorShape(CursorShape{0x7B, 0x0C});  // hidden, bits 4 and 6 set
  RestoreCursor(machine);
  EXPECT_EQ(Shape(), (CursorShape{0x0B, 0x0C}));
}

TEST_F(CursorTest, AModeSwitchShowsTheCursor) {
  TextConsole console(machine);
  HideCursor(machine);
  // Without this check the test would also pass if hiding had done nothing.
  ASSERT_FALSE(Shape().Visible());
  console.SetTextMode(3);
  EXPECT_TRUE(Shape().Visible());
}

struct SegmentCase {
  std::uint8_t startupMode;
  bool startupFont8x8;
  // The startup mode in the low byte, with 0100h added when the 8x8 font is loaded: mode 3 gives
  // 0103h.
  std::uint16_t expectedStartupMode;
  std::uint16_t expectedSegment;
};

TEST(VideoSegmentTest, FollowsTheStartupModeWhateverTheFont) {
  const SegmentCase cases[] = {
      {7, true, 0x0107, 0xB000},  {7, false, 0x0007, 0xB000}, {3, true, 0x0103, 0xB800},
      {3, false, 0x0003, 0xB800}, {2, false, 0x0002, 0xB800},
  };
  for (const SegmentCase& c : cases) {
    EmulatedSetup setup;
    setup.startupMode = c.startupMode;
    setup.startupFont8x8 = c.startupFont8x8;
    EmulatedMachine machine(setup);
    TextConsole console(machine);
    EXPECT_EQ(console.StartupMode(), c.expectedStartupMode) << "mode " << int{c.startupMode};
    EXPECT_EQ(console.VideoSegment(), c.expectedSegment) << "mode " << int{c.startupMode};
  }
}

TEST(VideoSegmentTest, IsNotChangedByLaterModeSwitches) {
  EmulatedSetup setup;
  setup.startupMode = 7;
  EmulatedMachine machine(setup);
  TextConsole console(machine);
  // Mode 3 with the 8x8 font flag. A console started in mode 3 has segment B800h, so B000h
  // afterwards shows that the segment still follows the startup mode 7.
  console.SetTextMode(0x103);
  EXPECT_EQ(console.VideoSegment(), 0xB000);
}

}  // namespace
}  // namespace tessary::screen
