#include "platform/terminal/display/colour_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace tessary::platform {
namespace {

TEST(ColourMapTest, SwapsBlueAndRedAndKeepsBrightness) {
  // PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey, +8 bright.
  // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), expected[pc]) << "PC colour " << pc;
}

struct StyleCase {
  std::uint8_t attribute;
  ColourDepth depth;
  CellStyle expected;
};

class StyleTable : public testing::TestWithParam<StyleCase> {};

TEST_P(StyleTable, DrawsTheAttribute) {
  EXPECT_EQ(StyleOf(GetParam().attribute, GetParam().depth), GetParam().expected)
      << "attribute " << std::hex << int{GetParam().attribute};
}

CellStyle Colours(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  style.bold = bold;
  style.blink = blink;
  return style;
}

CellStyle Mono(bool bold, bool blink, bool underline, bool reverse, bool hidden) {
  CellStyle style;
  style.bold = bold;
  style.blink = blink;
  style.underline = underline;
  style.reverse = reverse;
  style.hidden = hidden;
  return style;
}

// "Sixteen1B": the colour depth and the attribute byte in hex.
std::string StyleName(const testing::TestParamInfo<StyleCase>& style) {
  static const char* const depths[] = {"Monochrome", "Eight", "Sixteen"};
  static const char* const hex = "0123456789ABCDEF";
  const int attribute = style.param.attribute;
  return std::string(depths[static_cast<int>(style.param.depth)]) + hex[attribute >> 4] +
         hex[attribute & 0xF];
}

INSTANTIATE_TEST_SUITE_P(
    Depths, StyleTable,
    testing::Values(
        // Light cyan on blue: 16 colours give bright cyan (14) on blue (4).
        StyleCase{0x1B, ColourDepth::Sixteen, Colours(14, 4)},
        StyleCase{0x4E, ColourDepth::Sixteen, Colours(11, 1)},               // yellow on red
        StyleCase{0x9E, ColourDepth::Sixteen, Colours(11, 4, false, true)},  // blinking
        StyleCase{0x07, ColourDepth::Sixteen, Colours(7, 0)},
        // With 8 colours the bright half is bold.
        StyleCase{0x1B, ColourDepth::Eight, Colours(6, 4, true)},
        StyleCase{0x17, ColourDepth::Eight, Colours(7, 4)},
        StyleCase{0xF0, ColourDepth::Eight, Colours(0, 7, false, true)},
        // Monochrome: read as a monochrome adapter shows the byte.
        StyleCase{0x07, ColourDepth::Monochrome, Mono(false, false, false, false, false)},
        StyleCase{0x0F, ColourDepth::Monochrome, Mono(true, false, false, false, false)},
        StyleCase{0x70, ColourDepth::Monochrome, Mono(false, false, false, true, false)},
        StyleCase{0x01, ColourDepth::Monochrome, Mono(false, false, true, false, false)},
        StyleCase{0x09, ColourDepth::Monochrome, Mono(true, false, true, false, false)},
        StyleCase{0x00, ColourDepth::Monochrome, Mono(false, false, false, false, true)},
        StyleCase{0x87, ColourDepth::Monochrome, Mono(false, true, false, false, false)},
        StyleCase{0x1F, ColourDepth::Monochrome, Mono(true, false, false, false, false)}),
    StyleName);

TEST(ColourMapTest, PairNumbersAreDistinctAndWithinThePairsNeeded) {
  for (const ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) {
    const int foregrounds = depth == ColourDepth::Sixteen ? 16 : 8;
    for (const bool spare : {true, false}) {
      std::set<int> seen;
      for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
          const int pair = PairNumber(foreground, background, depth, spare);
          EXPECT_TRUE(seen.insert(pair).second) << foreground << " on " << background;
          EXPECT_GE(pair, spare ? 1 : 0);
          EXPECT_LE(pair, PairsNeeded(depth) - (spare ? 0 : 1));
        }
      }
      // Without a spare pair only white on black may fall on the default pair 0.
      if (!spare) {
        EXPECT_EQ(PairNumber(7, 0, depth, spare), 0);
      }
    }
  }
  EXPECT_EQ(PairNumber(3, 5, ColourDepth::Monochrome, true), 0);
}

// The VGA's colours and the entries of the 256-colour palette drawn for them. The
// entries are worked out by hand from the cube's levels (0, 95, 135, 175, 215, 255)
// and the grey ramp (8 to 238 in steps of 10): each VGA level 55h (85) is nearest 95,
// AAh (170) nearest 175; the two greys fall on the ramp, nearer than the cube's.
struct VgaCase {
  int pcColour;
  std::uint32_t rgb;
  int entry;
};

constexpr VgaCase kVgaCases[] = {
    {0, 0x000000, 16},   {1, 0x0000AA, 19},   {2, 0x00AA00, 34},   {3, 0x00AAAA, 37},
    {4, 0xAA0000, 124},  {5, 0xAA00AA, 127},  {6, 0xAA5500, 130},  {7, 0xAAAAAA, 248},
    {8, 0x555555, 240},  {9, 0x5555FF, 63},   {10, 0x55FF55, 83},  {11, 0x55FFFF, 87},
    {12, 0xFF5555, 203}, {13, 0xFF55FF, 207}, {14, 0xFFFF55, 227}, {15, 0xFFFFFF, 231},
};

TEST(PaletteTest, EachPcColourIsTheVgaColourAndItsNearestEntry) {
  for (const VgaCase& vga : kVgaCases) {
    SCOPED_TRACE("PC colour " + std::to_string(vga.pcColour));
    EXPECT_EQ(VgaRgb(vga.pcColour), vga.rgb);
    EXPECT_EQ(NearestPaletteEntry(vga.rgb), vga.entry);
    const int curses = CursesColour(vga.pcColour);
    EXPECT_EQ(TerminalColour(curses, Palette::Vga256), vga.entry);
    EXPECT_EQ(TerminalColour(curses, Palette::Terminal), curses);
  }
}

TEST(PaletteTest, DirectColourSendsTheVgaValuesAndBlackOutsideThePaletteNumbers) {
  for (const VgaCase& vga : kVgaCases) {
    const auto sent =
        static_cast<std::uint32_t>(TerminalColour(CursesColour(vga.pcColour), Palette::VgaDirect));
    if (vga.pcColour == 0) {
      // 0 to 7 name the palette there; one step of green is the nearest other value.
      EXPECT_EQ(sent, 0x000100U);
    } else {
      EXPECT_EQ(sent, vga.rgb) << "PC colour " << vga.pcColour;
    }
  }
}

TEST(PaletteTest, EntriesAreTheCubeAndTheGreyRamp) {
  const std::pair<int, std::uint32_t> cases[] = {
      {16, 0x000000},  {17, 0x00005F},  {21, 0x0000FF},  {22, 0x005F00},  {52, 0x5F0000},
      {130, 0xAF5F00}, {231, 0xFFFFFF}, {232, 0x080808}, {244, 0x808080}, {255, 0xEEEEEE},
  };
  for (const auto& [entry, rgb] : cases) {
    EXPECT_EQ(PaletteEntryRgb(entry), rgb) << "entry " << entry;
    EXPECT_EQ(NearestPaletteEntry(rgb), entry) << "an entry's own colour gives the entry";
  }
  // Between two greys of the ramp, and a colour between cube levels.
  EXPECT_EQ(NearestPaletteEntry(0x0C0C0C), 232);
  EXPECT_EQ(NearestPaletteEntry(0x0E0E0E), 233);
  EXPECT_EQ(NearestPaletteEntry(0x7F0000), 88) << "127 is nearer 135 than 95";
}

struct PaletteChoice {
  int colours;
  bool directColour;
  const char* variable;
  Palette expected;
};

TEST(PaletteTest, ThePaletteFollowsTheTerminalAndTheVariable) {
  const PaletteChoice cases[] = {
      {256, false, nullptr, Palette::Vga256},
      {256, false, "", Palette::Vga256},
      {256, false, "vga", Palette::Vga256},
      {256, false, "terminal", Palette::Terminal},
      {0x1000000, true, nullptr, Palette::VgaDirect},
      {0x1000000, true, "terminal", Palette::Terminal},
      {88, false, nullptr, Palette::Terminal},
      {16, false, nullptr, Palette::Terminal},
      {8, false, nullptr, Palette::Terminal},
  };
  for (const PaletteChoice& choice : cases) {
    EXPECT_EQ(ChoosePalette(choice.colours, choice.directColour, choice.variable), choice.expected)
        << choice.colours << " colours, variable " << (choice.variable ? choice.variable : "unset");
  }
}

TEST(PaletteTest, DirectColourIsAskedForByColorTermAndNamedAfterTheFamily) {
  EXPECT_TRUE(DirectColourRequested("truecolor"));
  EXPECT_TRUE(DirectColourRequested("24bit"));
  for (const char* other : {"", "yes", "256color", "TRUECOLOR", "truecolour"}) {
    EXPECT_FALSE(DirectColourRequested(other)) << other;
  }
  EXPECT_FALSE(DirectColourRequested(nullptr));

  EXPECT_EQ(DirectColourEntryName("xterm-256color"), "xterm-direct");
  EXPECT_EQ(DirectColourEntryName("xterm"), "xterm-direct");
  EXPECT_EQ(DirectColourEntryName("tmux-256color"), "tmux-direct");
  EXPECT_EQ(DirectColourEntryName("xterm-direct"), "xterm-direct");
}

}  // namespace
}  // namespace tessary::platform
