#include "platform/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace
}  // namespace tessary::platform
