/*
 * Checks that the default colours stay readable when PC attributes are shown in the palettes of
 * different terminals. An attribute goes through StyleOf with a mapping to terminal colour
 * numbers, FamilyRgb turns those into RGB values, and ContrastRatio compares foreground with
 * background. The result is held against the contrast the same attribute has on a VGA. Further
 * tests pin down the parts this rests on: the contrast formula, the palette values, the family
 * read from the terminal type, and the choice of mapping.
 */
#include "platform/terminal/display/terminal_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/display/colour_map.h"
#include "platform/terminal/display/colour_setup.h"

namespace tessary::platform {
namespace {

// The pairs of the default colours: page text, links, the highlighted link (and
// the titles in the frame), the frame, and the key summary on the border colour.
struct SchemePair {
  // The name only labels a failure; the attribute holds the foreground in its low four bits and
  // the background in bits 4 to 6.
  const char* name;
  std::uint8_t attribute;
  bool read;  // page text, a link or the highlight: at least 4.5:1 everywhere
};
constexpr SchemePair kSchemePairs[] = {
    {"Text", 0x1B, true},   {"Link", 0x1E, true},  {"Highlight", 0x6E, true},
    {"Frame", 0x0F, false}, {"Keys", 0x3F, false},
};

// Bit 7 is blink, not a brighter background, so it is masked off: 6Eh gives foreground 14 on
// background 6.
double VgaContrast(std::uint8_t attribute) {
  return ContrastRatio(VgaRgb(attribute & 0x0F), VgaRgb((attribute >> 4) & 0x07));
}

// Only the colour numbers of the style count here. Its bold flag is ignored, so any brightness a
// terminal might add for bold earns no contrast.
double ShownContrast(std::uint8_t attribute, PaletteFamily family, ColourDepth depth,
                     const ColourMapping& mapping) {
  const CellStyle style = StyleOf(attribute, depth, mapping);
  return ContrastRatio(FamilyRgb(family, style.foreground), FamilyRgb(family, style.background));
}

struct PaletteCase {
  const char* name;
  PaletteFamily family;
  ColourDepth depth;
  double cap;  // the VGA's contrast is kept up to this
};

class SchemeContrast : public testing::TestWithParam<PaletteCase> {};

TEST_P(SchemeContrast, EveryPairIsReadableAndKeepsTheVgaContrast) {
  const PaletteCase& palette = GetParam();
  const ColourMapping& mapping = FamilyMapping(palette.family, palette.depth);
  for (const SchemePair& pair : kSchemePairs) {
    const double shown = ShownContrast(pair.attribute, palette.family, palette.depth, mapping);
    // The highlight 6Eh has about 4.91:1 on a VGA. A cap of 7.0 leaves that as the floor, while a
    // cap of 4.5 lowers it to 4.5. Pairs not marked as read only have to reach the smaller of VGA
    // contrast and cap, since no ratio is below 1.0.
    const double floor =
        std::max(pair.read ? 4.5 : 1.0, std::min(VgaContrast(pair.attribute), palette.cap));
    EXPECT_GE(shown, floor) << pair.name << ": " << shown << " against a VGA's "
                            << VgaContrast(pair.attribute);
  }
}

// Contrast within a pair does not show that pairs differ from each other: a mapping could give
// links the text's colour and still pass the test above. Links must differ in foreground on the
// same background, the highlight in background.
TEST_P(SchemeContrast, TheHighlightAndLinksStandApart) {
  const PaletteCase& palette = GetParam();
  const ColourMapping& mapping = FamilyMapping(palette.family, palette.depth);
  const CellStyle text = StyleOf(0x1B, palette.depth, mapping);
  const CellStyle link = StyleOf(0x1E, palette.depth, mapping);
  const CellStyle highlight = StyleOf(0x6E, palette.depth, mapping);
  EXPECT_NE(text.foreground, link.foreground);
  EXPECT_EQ(text.background, link.background);
  EXPECT_NE(highlight.background, link.background);
}

// A cap of 21.0 is no cap at all, being the ratio of black to white, so the sixteen console
// colours must keep the full VGA contrast.
INSTANTIATE_TEST_SUITE_P(
    Palettes, SchemeContrast,
    testing::Values(PaletteCase{"LinuxEight", PaletteFamily::LinuxConsole, ColourDepth::Eight, 7.0},
                    PaletteCase{"LinuxSixteen", PaletteFamily::LinuxConsole, ColourDepth::Sixteen,
                                21.0},
                    PaletteCase{"XtermEight", PaletteFamily::Xterm, ColourDepth::Eight, 7.0},
                    PaletteCase{"XtermSixteen", PaletteFamily::Xterm, ColourDepth::Sixteen, 7.0},
                    // No light colour reaches 7:1 on Tango's eight but on black, and the
                    // highlight needs a colour of its own.
                    PaletteCase{"TangoEight", PaletteFamily::Tango, ColourDepth::Eight, 4.5},
                    PaletteCase{"TangoSixteen", PaletteFamily::Tango, ColourDepth::Sixteen, 7.0}),
    [](const testing::TestParamInfo<PaletteCase>& param) { return std::string(param.param.name); });

TEST(SchemeContrastTest, EightColoursNeedNoBoldForBrightness) {
  for (const PaletteFamily family :
       {PaletteFamily::LinuxConsole, PaletteFamily::Xterm, PaletteFamily::Tango}) {
    const ColourMapping& mapping = FamilyMapping(family, ColourDepth::Eight);
    // Stops at 7Fh, which covers every foreground and background pair without blink. Colour
    // numbers of 8 and above do not exist on an eight-colour terminal, so brightness has to be
    // expressed by picking another of the eight.
    for (int attribute = 0; attribute < 0x80; ++attribute) {
      const CellStyle style =
          StyleOf(static_cast<std::uint8_t>(attribute), ColourDepth::Eight, mapping);
      EXPECT_FALSE(style.bold) << std::hex << attribute;
      EXPECT_LT(style.foreground, 8) << std::hex << attribute;
      EXPECT_LT(style.background, 8) << std::hex << attribute;
    }
  }
}

TEST(SchemeContrastTest, TheStraightColoursHideTheHighlightOnXterm) {
  // Yellow on brown sent as they are: colour 3 on colour 3.
  const double shown = ShownContrast(0x6E, PaletteFamily::Xterm, ColourDepth::Eight,
                                     StraightMapping(ColourDepth::Eight));
  // Foreground and background come out as the same colour, a ratio of 1.0; the margin only allows
  // for rounding. This is the case the family mappings exist to avoid.
  EXPECT_LT(shown, 1.01);
}

TEST(ContrastRatioTest, FollowsTheWcagFormula) {
  EXPECT_DOUBLE_EQ(ContrastRatio(0x000000, 0xFFFFFF), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(0xFFFFFF, 0x000000), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(0x777777, 0x777777), 1.0);
  EXPECT_NEAR(ContrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);
  EXPECT_NEAR(ContrastRatio(0xFFFF55, 0xAA5500), 4.91, 0.01);
}

TEST(FamilyRgbTest, TheConsoleIsTheVga) {
  // CursesColour is needed because the PC and curses number colours differently, with the red and
  // blue bits swapped: PC 1 is blue, which curses counts as 4.
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(FamilyRgb(PaletteFamily::LinuxConsole, CursesColour(pc)), VgaRgb(pc)) << pc;
  EXPECT_EQ(FamilyRgb(PaletteFamily::Xterm, 3), 0xCDCD00u);
  EXPECT_EQ(FamilyRgb(PaletteFamily::Tango, 4), 0x3465A4u);
}

struct FamilyCase {
  const char* term;
  const char* vte;
  PaletteFamily expected;
};

// The console's name decides before the VTE version is looked at, and it must be the whole name or
// be followed by a dash, so "linuxish" does not match. An empty version counts as unset, and an
// unset terminal type falls back to Xterm.
TEST(PaletteFamilyTest, ComesFromTheTerminalType) {
  const FamilyCase cases[] = {
      {"linux", nullptr, PaletteFamily::LinuxConsole},
      {"linux-16color", nullptr, PaletteFamily::LinuxConsole},
      {"linux", "7600", PaletteFamily::LinuxConsole},
      {"xterm", nullptr, PaletteFamily::Xterm},
      {"xterm-16color", "", PaletteFamily::Xterm},
      {"xterm", "7600", PaletteFamily::Tango},
      {"screen", nullptr, PaletteFamily::Xterm},
      {nullptr, nullptr, PaletteFamily::Xterm},
      {"linuxish", nullptr, PaletteFamily::Xterm},
  };
  for (const FamilyCase& c : cases) {
    EXPECT_EQ(PaletteFamilyOf(c.term, c.vte), c.expected)
        << (c.term ? c.term : "(unset)") << " VTE " << (c.vte ? c.vte : "(unset)");
  }
}

TEST(ChooseMappingTest, OnlyTerminalsOfFewColoursAreMapped) {
  const auto& xtermEight = FamilyMapping(PaletteFamily::Xterm, ColourDepth::Eight);
  const auto& xtermSixteen = FamilyMapping(PaletteFamily::Xterm, ColourDepth::Sixteen);
  const auto& straight = StraightMapping(ColourDepth::Sixteen);
  // Addresses are compared, not contents, so these functions have to return references to the same
  // lasting objects on each call; an equal copy would fail.
  EXPECT_EQ(&ChooseMapping(ColourDepth::Eight, Palette::Terminal, 8, PaletteFamily::Xterm, nullptr),
            &xtermEight);
  EXPECT_EQ(
      &ChooseMapping(ColourDepth::Sixteen, Palette::Terminal, 16, PaletteFamily::Xterm, nullptr),
      &xtermSixteen);
  // The 256-colour and direct-colour looks, and the terminal's own colours asked for.
  EXPECT_EQ(
      &ChooseMapping(ColourDepth::Sixteen, Palette::Vga256, 256, PaletteFamily::Xterm, nullptr),
      &straight);
  EXPECT_EQ(&ChooseMapping(ColourDepth::Sixteen, Palette::VgaDirect, 1 << 24, PaletteFamily::Xterm,
                           nullptr),
            &straight);
  // Asking for "terminal" gives the straight mapping even with 16 colours, where the family's own
  // mapping would otherwise be chosen.
  EXPECT_EQ(&ChooseMapping(ColourDepth::Sixteen, Palette::Terminal, 256, PaletteFamily::Xterm,
                           "terminal"),
            &straight);
  EXPECT_EQ(
      &ChooseMapping(ColourDepth::Sixteen, Palette::Terminal, 16, PaletteFamily::Xterm, "terminal"),
      &straight);
}

}  // namespace
}  // namespace tessary::platform
