#include "platform/terminal/display/colour_map.h"

#include <array>
#include <cstring>

#include "platform/terminal/display/terminal_palette.h"

namespace tessary::platform {

int CursesColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2) | (pcColour & 8);
}

CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth) {
  return StyleOf(attribute, depth, StraightMapping(depth));
}

CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth, const ColourMapping& mapping) {
  CellStyle style;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::Sixteen:
    case ColourDepth::Eight:
      style.foreground = mapping.foreground[static_cast<std::size_t>(foreground)];
      style.background = mapping.background[static_cast<std::size_t>(background)];
      style.bold = mapping.boldBright && (foreground & 8) != 0;
      break;
    case ColourDepth::Monochrome:
      style.bold = (foreground & 8) != 0;
      if ((foreground & 7) == 0 && background == 0) {
        style.hidden = true;
      } else if ((foreground & 7) == 0 && background == 7) {
        style.reverse = true;
      } else if ((foreground & 7) == 1 && background == 0) {
        style.underline = true;
      }
      break;
  }
  return style;
}

int PairsNeeded(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 16 * 8;
    case ColourDepth::Eight:
      return 8 * 8;
    case ColourDepth::Monochrome:
      break;
  }
  return 0;
}

int PairNumber(int foreground, int background, ColourDepth depth, bool spareDefaultPair) {
  if (depth == ColourDepth::Monochrome) return 0;
  const int foregrounds = depth == ColourDepth::Sixteen ? 16 : 8;
  // Grey (7) on black comes first, so that without a spare pair it falls on pair 0.
  const int index = background * foregrounds + (foreground ^ 7);
  return spareDefaultPair ? index + 1 : index;
}

namespace {

// The VGA's default palette: levels 00h, 55h, AAh and FFh; brown is dark yellow
// with its green halved.
constexpr std::array<std::uint32_t, 16> kVgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int Red(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
constexpr int Green(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
constexpr int Blue(std::uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

// The "redmean" approximation of perceived distance, squared and scaled by 256:
// cheap, and close to CIELAB for colours as far apart as palette entries.
constexpr long Distance(std::uint32_t a, std::uint32_t b) {
  const long meanRed = (Red(a) + Red(b)) / 2;
  const long red = Red(a) - Red(b);
  const long green = Green(a) - Green(b);
  const long blue = Blue(a) - Blue(b);
  return (512 + meanRed) * red * red + 1024 * green * green + (767 - meanRed) * blue * blue;
}

constexpr std::uint32_t EntryRgb(int entry) {
  if (entry >= 232) {
    const auto level = static_cast<std::uint32_t>(8 + 10 * (entry - 232));
    return level << 16 | level << 8 | level;
  }
  // The cube's six levels: 0, then 95 to 255 in steps of 40.
  const auto level = [](int step) {
    return static_cast<std::uint32_t>(step == 0 ? 0 : 55 + 40 * step);
  };
  const int index = entry - 16;
  return level(index / 36) << 16 | level(index / 6 % 6) << 8 | level(index % 6);
}

constexpr int NearestEntry(std::uint32_t rgb) {
  int nearest = 16;
  long best = Distance(rgb, EntryRgb(nearest));
  for (int entry = 17; entry < 256; ++entry) {
    const long distance = Distance(rgb, EntryRgb(entry));
    if (distance < best) {
      best = distance;
      nearest = entry;
    }
  }
  return nearest;
}

// The entries for the 16 colours, worked out as the program is compiled: the
// colour set-up asks for every one of them many times, and each answer is a search
// of 240 entries.
constexpr std::array<int, 16> kNearestEntries = [] {
  std::array<int, 16> nearest{};
  for (std::size_t colour = 0; colour < nearest.size(); ++colour) {
    nearest[colour] = NearestEntry(kVgaRgb[colour]);
  }
  return nearest;
}();
static_assert(kNearestEntries[6] == 130, "the VGA's brown is entry 130");

}  // namespace

std::uint32_t VgaRgb(int pcColour) {
  return kVgaRgb[static_cast<std::size_t>(pcColour & 15)];
}

std::uint32_t PaletteEntryRgb(int entry) {
  return EntryRgb(entry);
}

int NearestPaletteEntry(std::uint32_t rgb) {
  return NearestEntry(rgb);
}

int TerminalColour(int cursesColour, Palette palette) {
  // Swapping blue and red is its own inverse: the curses colour gives the PC colour.
  const int pcColour = CursesColour(cursesColour & 15);
  switch (palette) {
    case Palette::Vga256:
      return kNearestEntries[static_cast<std::size_t>(pcColour)];
    case Palette::VgaDirect: {
      // Direct-colour terminfo entries keep the numbers 0 to 7 for the palette's
      // first colours; black goes as the nearest value outside them, one step of
      // green, which no eye tells from black.
      constexpr std::uint32_t kFirstTrueColour = 8;
      const std::uint32_t rgb = VgaRgb(pcColour);
      return static_cast<int>(rgb < kFirstTrueColour ? 0x000100 : rgb);
    }
    case Palette::Terminal:
      break;
  }
  return cursesColour;
}

bool TerminalPaletteRequested(const char* paletteVariable) {
  return paletteVariable != nullptr && std::strcmp(paletteVariable, "terminal") == 0;
}

Palette ChoosePalette(int colours, bool directColour, const char* paletteVariable) {
  if (TerminalPaletteRequested(paletteVariable)) return Palette::Terminal;
  if (directColour) return Palette::VgaDirect;
  if (colours >= 256) return Palette::Vga256;
  return Palette::Terminal;
}

bool DirectColourRequested(const char* colorTerm) {
  return colorTerm != nullptr &&
         (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0);
}

std::string DirectColourEntryName(std::string_view terminalType) {
  return std::string(terminalType.substr(0, terminalType.find('-'))) + "-direct";
}

}  // namespace tessary::platform
