#include "viewer/startup/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "platform/terminal/display/colour_map.h"
#include "screen/display_adapter.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;
using platform::EmulatedSetup;

// One machine and one viewer state, the settings loaded from a command tail.
class SettingsRun {
 public:
  explicit SettingsRun(const EmulatedSetup& setup = {}) : machine(setup), state(machine) {}
  // Without a name the picker runs; an Esc leaves it with the empty name.
  void Load(std::string tail) {
    state.commandTail = std::move(tail);
    machine.Type(0x1B, 0x01);
    LoadSettings(state);
  }
  EmulatedMachine machine;
  ViewerState state;
};

// A command tail and what LoadSettings makes of it.
struct TailCase {
  std::string tail;
  std::string name;  // as shown
  std::string path;  // for opening
  ColourScheme colours;
};

void ExpectLoaded(const ViewerState& s, const TailCase& c) {
  EXPECT_EQ(s.DocumentName.View(), c.name) << c.tail;
  EXPECT_EQ(s.documentPath, c.path) << c.tail;
  EXPECT_EQ(s.Colours.normal, c.colours.normal) << c.tail;
  EXPECT_EQ(s.Colours.selected, c.colours.selected) << c.tail;
  EXPECT_EQ(s.Colours.link, c.colours.link) << c.tail;
  EXPECT_EQ(s.Colours.border, c.colours.border) << c.tail;
}

std::vector<std::string> WordsOf(std::string tail) {
  std::vector<std::string> words{NextCommandWord(tail)};
  while (!tail.empty()) words.push_back(NextCommandWord(tail));
  return words;
}

TEST(NextCommandWordTest, WordsAreSeparatedBySlashesAlone) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"MANUAL/N1F/L1E", {"MANUAL", "N1F", "L1E"}},
      {"MANUAL /N70 /S07", {"MANUAL ", "N70 ", "S07"}},
      {"   MANUAL", {"MANUAL"}},
      {"one two", {"one two"}},
      {"/N1F", {"", "N1F"}},
      {"  /N1F", {"", "N1F"}},
      {"x/  y z ", {"x", "y z "}},
      {"A//B/", {"A", "", "B"}},
      {"   ", {""}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordsOf(c.tail), c.words) << "tail \"" << c.tail << '"';
}

TEST(ParseSwitchValueTest, ReadsDollarAndHexDigitsAfterTheLetter) {
  struct Case {
    const char* word;
    bool ok;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"N1F", true, 0x1F},
      {"L11B", true, 0x1B},  // the low 8 bits
      {"Sff", true, 0xFF},
      {"B0", true, 0x00},
      {"43", true, 0x03},
      {"xFFFFFFFF", true, 0xFF},      // the largest 32-bit number
      {"N00000000001E", true, 0x1E},  // leading zeros do not count against 32 bits
      {"N100000000", false, 0},       // 33 bits
      {"N+1F", false, 0},
      {"N-1", false, 0},
      {"N", false, 0},
      {"NG1", false, 0},
      {"N1G", false, 0},
      {"N70 ", false, 0},
      {"N 70", false, 0},
      {"N$1F", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    std::uint8_t value = 0xAA;
    EXPECT_EQ(ParseSwitchValue(c.word, value), c.ok) << c.word;
    EXPECT_EQ(value, c.ok ? c.value : 0xAA) << c.word;
  }
}

TEST(LoadSettingsTest, ReadsTheNameAndAppliesSwitchesFromLeftToRight) {
  using Case = TailCase;
  // The colour defaults of start-up mode 3: normal 1Bh, selected 6Eh, link 1Eh, border 03h.
  const Case cases[] = {
      {"MANUAL/N1F/L1E", "MANUAL", "MANUAL", {0x1F, 0x6E, 0x1E, 0x03}},
      // N70 followed by a blank is no value; the blank before it stays in the name.
      {"MANUAL /N70 /S07", "MANUAL ", "MANUAL", {0x1B, 0x07, 0x1E, 0x03}},
      {"MANUAL/N11B/B1", "MANUAL", "MANUAL", {0x1B, 0x6E, 0x1E, 0x01}},
      {"guide/n2f/l3e/s4f/b05", "guide", "guide", {0x2F, 0x4F, 0x3E, 0x05}},
      {"MANUAL/N1F/N2F", "MANUAL", "MANUAL", {0x2F, 0x6E, 0x1E, 0x03}},
      {"MANUAL/N+1F/L/SG0/B100000000", "MANUAL", "MANUAL", {0x1B, 0x6E, 0x1E, 0x03}},
      {"MANUAL/X12/Q1/43x", "MANUAL", "MANUAL", {0x1B, 0x6E, 0x1E, 0x03}},
      {"MANUAL//N1F", "MANUAL", "MANUAL", {0x1F, 0x6E, 0x1E, 0x03}},
      {"  MANUAL.TSY", "MANUAL.TSY", "MANUAL.TSY", {0x1B, 0x6E, 0x1E, 0x03}},
      // A tail that starts with "/" names no document; its switches still apply.
      {"/N1F/L1E", "", "", {0x1F, 0x6E, 0x1E, 0x03}},
      {"", "", "", {0x1B, 0x6E, 0x1E, 0x03}},
  };
  for (const Case& c : cases) {
    SettingsRun run;
    run.Load(c.tail);
    ExpectLoaded(run.state, c);
  }
}

struct ModeCase {
  std::uint8_t startupMode;
  bool startupFont8x8;
  ColourScheme colours;
};

TEST(LoadSettingsTest, ColourDefaultsFollowTheStartupMode) {
  const ColourScheme grey{0x07, 0x70, 0x0F, 0x07};
  const ColourScheme colour{0x1B, 0x6E, 0x1E, 0x03};
  const ModeCase cases[] = {
      {2, false, grey},   {7, false, grey},   {7, true, grey},   {0, false, colour},
      {1, false, colour}, {3, false, colour}, {3, true, colour},
  };
  for (const ModeCase& c : cases) {
    EmulatedSetup setup;
    setup.startupMode = c.startupMode;
    setup.startupFont8x8 = c.startupFont8x8;
    SettingsRun run(setup);
    run.Load("MANUAL");
    const ViewerState& s = run.state;
    EXPECT_EQ(s.SavedMode, c.startupMode);
    EXPECT_EQ(s.Colours.normal, c.colours.normal) << "mode " << int{c.startupMode};
    EXPECT_EQ(s.Colours.selected, c.colours.selected) << "mode " << int{c.startupMode};
    EXPECT_EQ(s.Colours.link, c.colours.link) << "mode " << int{c.startupMode};
    EXPECT_EQ(s.Colours.border, c.colours.border) << "mode " << int{c.startupMode};
  }
}

// A found text's look: the scheme's own, another where switches take it, and in
// every depth a terminal draws unlike the text, the links and the highlight.
TEST(LoadSettingsTest, AFoundTextKeepsALookOfItsOwnInEveryColourMode) {
  struct Case {
    std::uint8_t startupMode;
    const char* tail;
    TextAttribute match;
  };
  const Case cases[] = {
      {3, "MANUAL", 0x70},
      {7, "MANUAL", 0x01},  // underlined: the highlight is already reversed
      {2, "MANUAL", 0x01},
      {3, "MANUAL/S70", 0x2F},
      {3, "MANUAL/N70/L2F/S4F", 0x0F},
      {7, "MANUAL/S01", 0x09},
      {7, "MANUAL/N01/L09/S70", 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + " in mode " + std::to_string(c.startupMode));
    EmulatedSetup setup;
    setup.startupMode = c.startupMode;
    SettingsRun run(setup);
    run.Load(c.tail);
    const ColourScheme& colours = run.state.Colours;
    EXPECT_EQ(colours.match, c.match);
    const bool monochrome = c.startupMode != 3;
    const std::vector<platform::ColourDepth> depths =
        monochrome ? std::vector{platform::ColourDepth::Monochrome}
                   : std::vector{platform::ColourDepth::Eight, platform::ColourDepth::Sixteen};
    for (const platform::ColourDepth depth : depths) {
      const platform::CellStyle found = platform::StyleOf(colours.match, depth);
      for (const TextAttribute other : {colours.normal, colours.link, colours.selected}) {
        EXPECT_NE(found, platform::StyleOf(other, depth))
            << "against " << int{other} << " in depth " << static_cast<int>(depth);
      }
    }
  }
}

struct AdapterSetup {
  const char* what;
  std::uint8_t activeDisplay;  // BL of function 1Ah
  std::uint8_t startupMode;
  bool font8x8Available;
  int rowsWith8x8Font;
  int textModeRows = 25;
};

EmulatedSetup SetupFor(const AdapterSetup& adapter) {
  EmulatedSetup setup;
  setup.bios.activeDisplay = adapter.activeDisplay;
  setup.bios.font8x8Available = adapter.font8x8Available;
  setup.bios.rowsWith8x8Font = adapter.rowsWith8x8Font;
  setup.bios.textModeRows = adapter.textModeRows;
  setup.startupMode = adapter.startupMode;
  return setup;
}

constexpr AdapterSetup kCga{"CGA", 0x02, 3, true, 50};
constexpr AdapterSetup kMda{"MDA", 0x01, 7, true, 50};
constexpr AdapterSetup kMcga{"MCGA", 0x0C, 3, true, 50};
constexpr AdapterSetup kEga{"EGA", 0x04, 3, true, 43};
constexpr AdapterSetup kEgaMono{"EGA mono", 0x05, 7, true, 43};
constexpr AdapterSetup kVga{"VGA", 0x08, 3, true, 50};
constexpr AdapterSetup kVgaMono{"VGA mono", 0x07, 7, true, 50};
// A terminal with fewer than 50 rows: a VGA that cannot load the 8x8 font.
constexpr AdapterSetup kSmallTerminal{"VGA without the 8x8 font", 0x08, 3, false, 50};
// A terminal of 24 rows: text modes of 24 rows, and no 8x8 font.
constexpr AdapterSetup kShortTerminal{"VGA of 24 rows", 0x08, 3, false, 50, 24};

TEST(LoadSettingsTest, The43SwitchGives43RowsOnAnEgaAnd50OnAVga) {
  struct Case {
    AdapterSetup adapter;
    std::uint8_t adapterCode;
    std::uint8_t rows;
    std::uint8_t flags;
  };
  const Case cases[] = {
      {kCga, screen::CGA, 25, 0x00},
      {kMda, screen::MDA, 25, 0x00},
      {kMcga, screen::MCGAColour, 25, 0x00},
      {kEga, screen::EGAColour, 43, kLineModeCapable | kLineModeSwitched},
      {kEgaMono, screen::EGAMono, 43, kLineModeCapable | kLineModeSwitched},
      {kVga, screen::VGAColour, 50, kLineModeCapable | kLineModeSwitched},
      {kVgaMono, screen::VGAMono, 50, kLineModeCapable | kLineModeSwitched},
      {kSmallTerminal, screen::VGAColour, 25, 0x00},
      {kShortTerminal, screen::VGAColour, 24, 0x00},
  };
  for (const Case& c : cases) {
    SettingsRun run(SetupFor(c.adapter));
    run.Load("MANUAL/43");
    const ViewerState& s = run.state;
    const platform::VideoState& video = run.machine.Video();
    EXPECT_EQ(s.AdapterCode, c.adapterCode) << c.adapter.what;
    EXPECT_EQ(s.ScreenRows, c.rows) << c.adapter.what;
    EXPECT_EQ(s.BottomLinkRow, c.rows - 5) << c.adapter.what;
    EXPECT_EQ(s.LineModeFlags, c.flags) << c.adapter.what;
    EXPECT_EQ(video.Rows(), c.rows) << c.adapter.what;
    EXPECT_EQ(video.Font8x8(), c.rows > 25) << c.adapter.what;
    // The saved mode is the start-up mode, for the way back at exit.
    EXPECT_EQ(s.SavedMode, c.adapter.startupMode) << c.adapter.what;
    if (c.rows > 25) {
      EXPECT_EQ(video.Mode(), 3) << c.adapter.what;
    }
  }
}

TEST(LoadSettingsTest, OnlyTheValue3SelectsTheTallScreen) {
  for (const char* tail : {"MANUAL/44", "MANUAL/4", "MANUAL/4 3", "MANUAL/N3"}) {
    SettingsRun run(SetupFor(kVga));
    run.Load(tail);
    EXPECT_EQ(run.state.ScreenRows, 25) << tail;
    EXPECT_EQ(run.state.LineModeFlags, kLineModeCapable) << tail;
    EXPECT_FALSE(run.machine.Video().Font8x8()) << tail;
  }
}

TEST(LoadSettingsTest, AStartupScreenWithThe8x8FontKeepsItsRows) {
  struct Case {
    AdapterSetup adapter;
    std::uint8_t rows;
  };
  for (const Case& c : {Case{kEga, 43}, Case{kVga, 50}, Case{kVgaMono, 50}}) {
    EmulatedSetup setup = SetupFor(c.adapter);
    setup.startupFont8x8 = true;
    SettingsRun run(setup);
    run.Load("MANUAL");
    const ViewerState& s = run.state;
    EXPECT_EQ(s.ScreenRows, c.rows) << c.adapter.what;
    EXPECT_EQ(s.BottomLinkRow, c.rows - 5) << c.adapter.what;
    // The viewer did not switch, so the mode stays as it is at exit.
    EXPECT_EQ(s.LineModeFlags, kLineModeCapable) << c.adapter.what;
    EXPECT_EQ(s.SavedMode, c.adapter.startupMode) << c.adapter.what;
    EXPECT_TRUE(run.machine.Video().Font8x8()) << c.adapter.what;
  }
}

// The whole screen must be blank in the attribute, but for the given texts.
void ExpectScreen(const EmulatedMachine& machine, int rows, std::uint8_t attribute,
                  const std::vector<std::tuple<int, int, std::string>>& texts) {
  std::vector<std::string> expected(rows, std::string(80, ' '));
  for (const auto& [column, row, text] : texts)
    expected[row - 1].replace(column - 1, text.size(), text);
  for (int row = 1; row <= rows; ++row) {
    EXPECT_EQ(machine.RowBytes(row), expected[row - 1]) << "row " << row << "\n"
                                                        << machine.ScreenText();
    EXPECT_EQ(machine.RowAttributes(row), std::vector<std::uint8_t>(80, attribute))
        << "row " << row;
  }
}

TEST(LoadSettingsTest, SavesTheStartupAttributeAndClearsTheScreenInIt) {
  EmulatedSetup setup;
  setup.startupAttribute = 0x9E;  // blink is not part of the console's attribute
  SettingsRun run(setup);
  run.machine.Video().WriteCell(40, 10, {'X', 0x4F});
  run.machine.Video().WriteCell(79, 24, {'Y', 0x70});
  run.Load("MANUAL");
  EXPECT_EQ(run.state.SavedAttribute, 0x1E);
  ExpectScreen(run.machine, 25, 0x1E, {});
}

TEST(LoadSettingsTest, WithoutANameTheScreenAsksForADocument) {
  const std::string title = std::string(kProgramTitle) + std::string(kMakerNotice);
  const std::vector<std::tuple<int, int, std::string>> texts = {
      {20, 21, title}, {20, 3, "Choose a Tessary document to display"}};
  for (const char* tail : {"", "   ", "/N1F"}) {
    SettingsRun run;
    run.machine.Video().WriteCell(5, 5, {'X', 0x4F});
    run.Load(tail);
    EXPECT_TRUE(run.state.DocumentName.Empty()) << tail;
    ExpectScreen(run.machine, 25, 0x07, texts);
  }
  // On a screen switched to 50 rows the texts stay where they are.
  SettingsRun tall;
  tall.Load("/43");
  ExpectScreen(tall.machine, 50, 0x07, texts);
}

TEST(LoadSettingsTest, ALongNameIsShownCutButOpensInFull) {
  const std::string name100 = std::string(60, 'a') + std::string(40, 'b');
  const std::string name300 = std::string(150, 'c') + std::string(150, 'd');
  struct Case {
    std::string name;
    std::string switches;
  };
  // Tails of 105, 150 and 309 characters: longer than the 127 the DOS tail held.
  const Case cases[] = {
      {name100, "/N1F"},
      {name100, "/N1F/L2E/S3F/B04/" + std::string(20, ' ') + "/N1F"},
      {name300, "/N1F/B04"},
  };
  for (const Case& c : cases) {
    SettingsRun run;
    run.Load(c.name + c.switches);
    const ViewerState& s = run.state;
    EXPECT_EQ(s.documentPath, c.name);
    EXPECT_EQ(s.DocumentName.View(), c.name.substr(0, 80));
    EXPECT_EQ(s.Colours.normal, 0x1F) << c.switches;
  }
}

TEST(LoadSettingsTest, SwitchesAreReadFromAWorkingTailOf255Characters) {
  // After the name: 250 characters of an ignored word, then one switch that still
  // lies within the working tail and one that does not.
  const std::string filler = "X" + std::string(249, ' ');
  SettingsRun run;
  run.Load("MANUAL/" + filler + "/L2/N1F");
  EXPECT_EQ(run.state.Colours.link, 0x02);
  EXPECT_EQ(run.state.Colours.normal, 0x1B);
}

// Here "/" also separates directories: a name that leads to an existing document
// across "/"s is taken whole, and the switches follow it.
class DocumentPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(run.machine.PathOf("docs/more"));
    run.machine.WriteFile("docs/guide.tsy", "@Home\n");
    run.machine.WriteFile("docs/more/deep.tsy", "@Home\n");
  }
  SettingsRun run;
};

TEST_F(DocumentPathTest, ANameWithDirectoriesIsTakenWhole) {
  using Case = TailCase;
  const std::string absolute = run.machine.PathOf("docs/more/deep");
  const Case cases[] = {
      {"docs/guide /N1F", "docs/guide ", "docs/guide", {0x1F, 0x6E, 0x1E, 0x03}},
      {"docs/guide.tsy/L2E", "docs/guide.tsy", "docs/guide.tsy", {0x1B, 0x6E, 0x2E, 0x03}},
      {"docs/GUIDE.TSY", "docs/GUIDE.TSY", "docs/GUIDE.TSY", {0x1B, 0x6E, 0x1E, 0x03}},
      {"docs/guide.txt", "docs/guide.txt", "docs/guide.txt", {0x1B, 0x6E, 0x1E, 0x03}},
      {"docs/more/deep/S2F/B1", "docs/more/deep", "docs/more/deep", {0x1B, 0x2F, 0x1E, 0x01}},
      {absolute + " /N1F", (absolute + " ").substr(0, 80), absolute, {0x1F, 0x6E, 0x1E, 0x03}},
      // No document there: a "/" after an existing directory still separates
      // directories, unless a switch follows; elsewhere "/" separates words.
      {"docs/missing/N1F", "docs/missing", "docs/missing", {0x1F, 0x6E, 0x1E, 0x03}},
      {"docs/more/N1F", "docs/more", "docs/more", {0x1F, 0x6E, 0x1E, 0x03}},
      {"docs/N1F", "docs", "docs", {0x1F, 0x6E, 0x1E, 0x03}},
      {"nodir/missing/N1F", "nodir", "nodir", {0x1F, 0x6E, 0x1E, 0x03}},
      {"docs /missing", "docs ", "docs", {0x1B, 0x6E, 0x1E, 0x03}},
  };
  for (const Case& c : cases) {
    run.Load(c.tail);
    ExpectLoaded(run.state, c);
  }
}

TEST(LoadSettingsTest, ALoneDashIsStandardInputEvenWhereADirectoryOrFileHasThatName) {
  SettingsRun run;
  std::filesystem::create_directories(run.machine.PathOf("-"));
  run.machine.WriteFile("-/N1F.tsy", "@Home\n");
  run.machine.WriteFile("-.tsy", "@Home\n");
  run.Load("-/N1F");
  EXPECT_TRUE(run.state.documentFromInput);
  EXPECT_EQ(run.state.DocumentName.View(), "-");
  EXPECT_EQ(run.state.Colours.normal, 0x1F);  // a switch, not a directory's document

  run.Load("./-/N1F");
  EXPECT_FALSE(run.state.documentFromInput);
  EXPECT_EQ(run.state.documentPath, "./-/N1F");
}

}  // namespace
}  // namespace tessary::viewer
