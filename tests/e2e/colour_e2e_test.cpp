// The viewer's colours as the terminal shows them: the worked example's first screen
// read back cell by cell on a 256-colour terminal, a direct-colour one, 8- and
// 16-colour ones of the xterm and VTE families, and with the terminal's own palette asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/worked_example.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

// How a cell shows: the harness reports palette entries as they are and 24-bit
// colours as 0x1RRGGBB.
struct Look {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  friend bool operator==(const Look&, const Look&) = default;
};

constexpr int Rgb(int rgb) {
  return 0x1000000 | rgb;
}

std::string ColourName(int colour) {
  if (colour < 0x1000000) return std::to_string(colour);
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "#%06X", colour & 0xFFFFFF);
  return rgb;
}

std::string Describe(const Look& look) {
  return "fg " + ColourName(look.foreground) + " bg " + ColourName(look.background) +
         (look.bold ? " bold" : "");
}

struct ColourCase {
  const char* name;
  const char* term;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  bool needsDirectEntry;  // the terminal is opened through the xterm-direct entry
  Look normal;            // 1Bh, light cyan on blue
  Look link;              // 1Eh, yellow on blue
  Look selected;          // 6Eh, yellow on brown
  Look frame;             // 0Fh, bright white on black
  Look keySummary;        // 3Fh, bright white on cyan
  // Between updates curses leaves the terminal in its own colours; with 8 colours,
  // where no colour pair is left for them, in white on black.
  Look betweenUpdates = {-1, -1};
};

void PrintTo(const ColourCase& colourCase, std::ostream* out) {
  *out << colourCase.name;
}

bool TerminfoEntryInstalled(const std::string& name) {
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    if (std::filesystem::exists(std::string(directory) + "/" + name[0] + "/" + name)) return true;
  }
  return false;
}

class ColourE2ETest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourE2ETest, TheFirstScreenShowsTheSchemeInThePalette) {
  const ColourCase& colours = GetParam();
  if (colours.needsDirectEntry && !TerminfoEntryInstalled("xterm-direct")) {
    GTEST_SKIP() << "the terminfo entry xterm-direct is not installed (Debian: ncurses-term)";
  }
  TempDirectory directory;
  directory.Write("example.tsy", fixtures::WorkedExample());
  PtyOptions options;
  options.term = colours.term;
  options.environment = colours.environment;
  ViewerRun run(directory, {"example"}, options);
  ASSERT_TRUE(run.PassIndexScreen());
  // Not by the heading's colour, which is what differs between the cases.
  ASSERT_TRUE(run.T().WaitForText("Welcome. Pick a topic:")) << run.T().ScreenText();
  ASSERT_TRUE(run.T().WaitQuiet());

  const auto lookAt = [&](int column, int row) {
    const ScreenCell cell = run.T().Cell(column, row);
    return Look{cell.foreground, cell.background, cell.bold};
  };
  const std::pair<const char*, std::pair<int, int>> places[] = {
      {"normal text", {3, 4}},    // "Welcome."
      {"selected link", {5, 5}},  // "Getting started", highlighted first
      {"link", {23, 5}},          // "Keys"
      {"frame", {1, 10}},         // the left edge
      {"key summary", {1, 25}},   // "<ENTER>"
  };
  const Look expected[] = {colours.normal, colours.selected, colours.link, colours.frame,
                           colours.keySummary};
  for (std::size_t i = 0; i < std::size(places); ++i) {
    const auto [column, row] = places[i].second;
    EXPECT_EQ(Describe(lookAt(column, row)), Describe(expected[i]))
        << places[i].first << " at column " << column << ", row " << row << "\n"
        << run.T().ScreenText();
  }
  // Between updates the terminal is left in curses' normal state, however the
  // attribute changes were shortened: after the first screen, after a highlight move.
  const auto pen = [&] {
    const ScreenCell cell = run.T().Pen();
    const bool plain =
        !cell.underline && !cell.blink && !cell.reverse && !cell.italic && !cell.strike;
    return Describe(Look{cell.foreground, cell.background, cell.bold}) + (plain ? "" : " and more");
  };
  EXPECT_EQ(pen(), Describe(colours.betweenUpdates)) << "after the first screen";
  run.T().Type(keys::kRight);
  ASSERT_TRUE(run.T().WaitQuiet());
  EXPECT_EQ(Describe(lookAt(23, 5)), Describe(colours.selected)) << "Keys, now highlighted";
  EXPECT_EQ(pen(), Describe(colours.betweenUpdates)) << "after a highlight move";
  run.Quit();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourE2ETest,
    testing::Values(
        // The 256-colour entries nearest the VGA's: 87 #5FFFFF, 19 #0000AF, 227
        // #FFFF5F, 130 #AF5F00 (brown, not yellow), 231 white, 16 black, 37 #00AFAF.
        ColourCase{"Xterm256",
                   "xterm-256color",
                   {},
                   false,
                   {87, 19},
                   {227, 19},
                   {227, 130},
                   {231, 16},
                   {231, 37}},
        // COLORTERM asks for 24-bit colours: the VGA's own values. Black goes as
        // #000100, as the numbers 0 to 7 name palette entries in such entries.
        ColourCase{"Xterm256WithTrueColour",
                   "xterm-256color",
                   {{"COLORTERM", "truecolor"}},
                   true,
                   {Rgb(0x55FFFF), Rgb(0x0000AA)},
                   {Rgb(0xFFFF55), Rgb(0x0000AA)},
                   {Rgb(0xFFFF55), Rgb(0xAA5500)},
                   {Rgb(0xFFFFFF), Rgb(0x000100)},
                   {Rgb(0xFFFFFF), Rgb(0x00AAAA)}},
        ColourCase{"XtermDirectWith24Bit",
                   "xterm-direct",
                   {{"COLORTERM", "24bit"}},
                   true,
                   {Rgb(0x55FFFF), Rgb(0x0000AA)},
                   {Rgb(0xFFFF55), Rgb(0x0000AA)},
                   {Rgb(0xFFFF55), Rgb(0xAA5500)},
                   {Rgb(0xFFFFFF), Rgb(0x000100)},
                   {Rgb(0xFFFFFF), Rgb(0x00AAAA)}},
        // Eight and sixteen colours: the palette's own first colours, moved where the
        // scheme would not be readable in the terminal family's defaults; no bold
        // stands for brightness. xterm: cyan and yellow on black, the highlight
        // yellow on blue.
        ColourCase{"Xterm8",
                   "xterm",
                   {{"VTE_VERSION", std::nullopt}},
                   false,
                   {6, 0},
                   {3, 0},
                   {3, 4},
                   {7, 0},
                   {7, 4},
                   {7, 0}},
        // A VTE terminal (Tango colours) in eight colours: the highlight on magenta.
        ColourCase{"Vte8",
                   "xterm",
                   {{"VTE_VERSION", "7600"}},
                   false,
                   {6, 0},
                   {7, 0},
                   {7, 5},
                   {7, 0},
                   {7, 4},
                   {7, 0}},
        // Sixteen colours on xterm: the page stays blue, the highlight goes on red.
        ColourCase{"Xterm16",
                   "xterm-16color",
                   {{"VTE_VERSION", std::nullopt}},
                   false,
                   {14, 4},
                   {11, 4},
                   {11, 1},
                   {15, 0},
                   {15, 4}},
        // TESSARY_PALETTE=terminal: the terminal's own 16 colours, even where it
        // could show more.
        ColourCase{"TerminalPalette",
                   "xterm-256color",
                   {{"TESSARY_PALETTE", "terminal"}},
                   false,
                   {14, 4},
                   {11, 4},
                   {11, 3},
                   {15, 0},
                   {15, 6}},
        ColourCase{"TerminalPaletteOverTrueColour",
                   "xterm-256color",
                   {{"TESSARY_PALETTE", "terminal"}, {"COLORTERM", "truecolor"}},
                   false,
                   {14, 4},
                   {11, 4},
                   {11, 3},
                   {15, 0},
                   {15, 6}}),
    [](const testing::TestParamInfo<ColourCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessary::e2e
