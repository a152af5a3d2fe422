#include "platform/terminal/display/terminal_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tessary::platform {

namespace {

// By curses colour: black, red, green, yellow, blue, magenta, cyan, white, then
// the bright eight.
constexpr std::array<std::uint32_t, 16> kLinuxConsoleRgb = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
constexpr std::array<std::uint32_t, 16> kXtermRgb = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr std::array<std::uint32_t, 16> kTangoRgb = {
    0x000000, 0xCC0000, 0x4E9A06, 0xC4A000, 0x3465A4, 0x75507B, 0x06989A, 0xD3D7CF,
    0x555753, 0xEF2929, 0x8AE234, 0xFCE94F, 0x729FCF, 0xAD7FA8, 0x34E2E2, 0xEEEEEC,
};

// Curses colour numbers, for reading the tables below.
enum : std::uint8_t {
  kBlack,
  kRed,
  kGreen,
  kYellow,
  kBlue,
  kMagenta,
  kCyan,
  kWhite,
  kGrey,
  kLightRed,
  kLightGreen,
  kLightYellow,
  kLightBlue,
  kLightMagenta,
  kLightCyan,
  kBrightWhite,
};

// As CursesColour, for the tables worked out as the program is compiled.
constexpr int Swapped(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2) | (pcColour & 8);
}

constexpr ColourMapping Straight(bool eight) {
  ColourMapping mapping;
  for (int colour = 0; colour < 16; ++colour) {
    mapping.foreground[static_cast<std::size_t>(colour)] =
        static_cast<std::uint8_t>(Swapped(eight ? colour & 7 : colour));
  }
  for (int colour = 0; colour < 8; ++colour) {
    mapping.background[static_cast<std::size_t>(colour)] =
        static_cast<std::uint8_t>(Swapped(colour));
  }
  mapping.boldBright = eight;
  return mapping;
}

// The straight mapping with the colours of the default scheme moved: text light
// cyan (PC 11) on blue (PC 1), links yellow (PC 14) on blue, the highlight yellow
// on brown (PC 6), the frame bright white (PC 15) on black (PC 0), the key summary
// bright white on cyan (PC 3). Each pair keeps at least the contrast it has on a
// VGA, up to 7:1, and the page text, links and highlight at least 4.5:1; of the
// choices that do, these change the fewest colours, and those the least.
struct Moved {
  std::uint8_t lightCyan, yellow, brightWhite;  // foregrounds
  std::uint8_t black, blue, cyan, brown;        // backgrounds
};

constexpr ColourMapping With(Moved moved, bool eight) {
  ColourMapping mapping = Straight(eight);
  mapping.foreground[11] = moved.lightCyan;
  mapping.foreground[14] = moved.yellow;
  mapping.foreground[15] = moved.brightWhite;
  mapping.background[0] = moved.black;
  mapping.background[1] = moved.blue;
  mapping.background[3] = moved.cyan;
  mapping.background[6] = moved.brown;
  // Terminals brighten bold text or not as they are set up: with 8 colours the
  // colour sent is the whole colour.
  mapping.boldBright = false;
  return mapping;
}

//                     text on page      link on page   highlight      frame         keys
// Linux console,  8:  cyan on black     white on black white on blue  white/black   white/blue
// Linux console, 16:  the VGA's own colours: nothing moves
// xterm,          8:  cyan on black     yellow/black   yellow on blue white/black   white/blue
// xterm,         16:  lt cyan on blue   lt yellow/blue lt yellow/red  br white/black br white/blue
// Tango,          8:  cyan on black     white on black white/magenta  white/black   white/blue
// Tango,         16:  lt cyan on black  lt yellow/black lt yellow/mag br white/black br white/cyan
// With 8 colours no light colour reads well enough on the families' blues, and on
// Tango's eight the highlight reaches 4.5:1, not 7:1, on any colour but black.
constexpr ColourMapping kLinuxEight =
    With({kCyan, kWhite, kWhite, kBlack, kBlack, kBlue, kBlue}, true);
constexpr ColourMapping kLinuxSixteen = Straight(false);
constexpr ColourMapping kXtermEight =
    With({kCyan, kYellow, kWhite, kBlack, kBlack, kBlue, kBlue}, true);
constexpr ColourMapping kXtermSixteen =
    With({kLightCyan, kLightYellow, kBrightWhite, kBlack, kBlue, kBlue, kRed}, false);
constexpr ColourMapping kTangoEight =
    With({kCyan, kWhite, kWhite, kBlack, kBlack, kBlue, kMagenta}, true);
constexpr ColourMapping kTangoSixteen =
    With({kLightCyan, kLightYellow, kBrightWhite, kBlack, kBlack, kCyan, kMagenta}, false);

constexpr ColourMapping kStraightEight = Straight(true);
constexpr ColourMapping kStraightSixteen = Straight(false);

double Linear(int channel) {
  const double value = channel / 255.0;
  return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t rgb) {
  return 0.2126 * Linear(static_cast<int>((rgb >> 16) & 0xFF)) +
         0.7152 * Linear(static_cast<int>((rgb >> 8) & 0xFF)) +
         0.0722 * Linear(static_cast<int>(rgb & 0xFF));
}

}  // namespace

PaletteFamily PaletteFamilyOf(const char* terminalType, const char* vteVersion) {
  const std::string_view type = terminalType == nullptr ? "" : terminalType;
  if (type == "linux" || type.starts_with("linux-")) return PaletteFamily::LinuxConsole;
  if (vteVersion != nullptr && *vteVersion != '\0') return PaletteFamily::Tango;
  return PaletteFamily::Xterm;
}

std::uint32_t FamilyRgb(PaletteFamily family, int index) {
  const auto entry = static_cast<std::size_t>(index & 15);
  switch (family) {
    case PaletteFamily::LinuxConsole:
      return kLinuxConsoleRgb[entry];
    case PaletteFamily::Tango:
      return kTangoRgb[entry];
    case PaletteFamily::Xterm:
      break;
  }
  return kXtermRgb[entry];
}

double ContrastRatio(std::uint32_t first, std::uint32_t second) {
  const double a = Luminance(first);
  const double b = Luminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

const ColourMapping& StraightMapping(ColourDepth depth) {
  return depth == ColourDepth::Eight ? kStraightEight : kStraightSixteen;
}

const ColourMapping& FamilyMapping(PaletteFamily family, ColourDepth depth) {
  const bool eight = depth == ColourDepth::Eight;
  switch (family) {
    case PaletteFamily::LinuxConsole:
      return eight ? kLinuxEight : kLinuxSixteen;
    case PaletteFamily::Tango:
      return eight ? kTangoEight : kTangoSixteen;
    case PaletteFamily::Xterm:
      break;
  }
  return eight ? kXtermEight : kXtermSixteen;
}

}  // namespace tessary::platform
