// The whole viewer with its document on standard input ("-"), on the emulated
// machine: what it shows, what it leaves alone on disk, and how it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/worked_example.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/program_driver.h"
#include "viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::Cell;
using platform::EmulatedMachine;
using platform::ProgramExit;
using platform::ScriptedInput;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kSelectedAttribute = 0x6E;
constexpr std::uint8_t kF10Scan = 0x44;

std::vector<Cell> Cells(const EmulatedMachine& machine, int fromRow = 1, int toRow = 25) {
  std::vector<Cell> cells;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      cells.push_back(machine.CellAt(column, row));
    }
  }
  return cells;
}

// The names in the machine's directory.
std::vector<std::string> DirectoryNames(const EmulatedMachine& machine) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(machine.Directory())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// A document named "-.tsy" lies beside the viewer, to show that "-" never opens it.
constexpr const char* kDecoy = "@Decoy\r\nThe file named -.tsy\r\n";

TEST(StandardInputTest, TheDocumentComesFromStandardInputUnderTheTitleDashAndNoFileIsWritten) {
  EmulatedMachine machine;
  machine.WriteFile("-.tsy", kDecoy);
  machine.SetStandardInput(ScriptedInput(fixtures::WorkedExample())).InPiecesOf(7);
  std::map<std::size_t, std::string> shown;
  machine.OnWait([&](EmulatedMachine& m) { shown[m.PendingEvents()] = m.ScreenText(); });
  machine.Type('\r', 0x1C);  // the first link, Getting started
  const ProgramExit exit = testing::RunViewerToExit(machine, "-");
  EXPECT_TRUE(exit.inputExhausted) << exit.report << machine.ScreenText();

  // No index screen: the first wait is the home page, under the title "-".
  ASSERT_EQ(shown.count(1), 1u);
  EXPECT_NE(shown[1].find("Main menu"), std::string::npos) << shown[1];
  EXPECT_EQ(machine.RowBytes(1, 38, 5), "\xDB - \xDB") << machine.ScreenText();
  for (int column = 39; column <= 41; ++column) {
    EXPECT_EQ(machine.CellAt(column, 1).attribute, kSelectedAttribute) << column;
  }
  EXPECT_EQ(machine.RowBytes(3, 3, 15), "Getting started") << machine.ScreenText();
  EXPECT_EQ(DirectoryNames(machine), std::vector<std::string>{"-.tsy"});
}

// A piped UTF-8 document is read as UTF-8, its byte-order mark no text.
TEST(StandardInputTest, AUtf8DocumentShowsItsCharacters) {
  EmulatedMachine machine;
  machine
      .SetStandardInput(
          ScriptedInput("\xEF\xBB\xBF@R\xC3\xA9sum\xC3\xA9\nna\xC3\xAFve \xE4\xB8\xAD!\n"))
      .InPiecesOf(3);
  std::string shown;
  machine.OnWait([&](EmulatedMachine& m) { shown = m.ScreenText(); });
  const ProgramExit exit = testing::RunViewerToExit(machine, "-");
  EXPECT_TRUE(exit.inputExhausted) << exit.report;
  EXPECT_NE(shown.find("R\xC3\xA9sum\xC3\xA9"), std::string::npos) << shown;
  EXPECT_NE(shown.find("na\xC3\xAFve \xE4\xB8\xAD!"), std::string::npos) << shown;
}

TEST(StandardInputTest, ADotSlashNamesTheFileCalledDash) {
  EmulatedMachine machine;
  machine.WriteFile("-.tsy", kDecoy);
  machine.SetStandardInput(ScriptedInput(fixtures::WorkedExample()));
  machine.Type(' ');  // the index screen of the file
  EXPECT_TRUE(testing::RunViewerToExit(machine, "./-").inputExhausted);
  EXPECT_EQ(machine.RowBytes(3, 3, 5), "Decoy") << machine.ScreenText();
}

// After F10 and a program link the piped document is still the one shown, on the
// same screen: it is neither read again (from the exhausted input) nor looked for
// as a file named "-".
TEST(StandardInputTest, F10AndAProgramLinkKeepThePipedDocumentAndItsScreen) {
  EmulatedMachine machine;
  machine.WriteFile("-.tsy", kDecoy);
  machine.SetEnvironment("COMSPEC", "/bin/cmd");
  std::filesystem::create_directories(machine.PathOf("bin"));
  machine.WriteFile("bin/CLOCK.exe", "");
  std::filesystem::permissions(machine.PathOf("bin/CLOCK.exe"), std::filesystem::perms::owner_all);
  machine.SetEnvironment("PATH", machine.PathOf("bin"));
  ScriptedInput& input = machine.SetStandardInput(ScriptedInput(fixtures::WorkedExample()));
  std::map<std::size_t, std::vector<Cell>> screens;
  machine.OnWait([&](EmulatedMachine& m) { screens[m.PendingEvents()] = Cells(m); });
  machine.PressExtended(kF10Scan);
  machine.PressExtended(0x4D);  // Right: Keys
  machine.PressExtended(0x4D);  // Right: CLOCK
  machine.Type('\r', 0x1C);     // runs it
  machine.Type('\r', 0x1C);     // the first link again: Getting started
  const ProgramExit exit = testing::RunViewerToExit(machine, "-");
  EXPECT_TRUE(exit.inputExhausted) << exit.report << machine.ScreenText();
  const int readsAfterLoad = input.Reads();

  ASSERT_EQ(machine.Launches().size(), 2u);
  EXPECT_EQ(machine.Launches()[0].program, "/bin/cmd");
  EXPECT_EQ(machine.Launches()[1].program, machine.PathOf("bin/CLOCK.exe"));
  ASSERT_EQ(screens.count(5), 1u);
  ASSERT_EQ(screens.count(4), 1u);
  EXPECT_EQ(screens[4], screens[5]) << "after F10:\n" << machine.ScreenText();
  EXPECT_EQ(machine.RowBytes(3, 3, 15), "Getting started") << machine.ScreenText();
  EXPECT_EQ(input.Reads(), readsAfterLoad);
  EXPECT_EQ(DirectoryNames(machine).size(), 2u);  // -.tsy and bin
}

// An empty input is an empty document, as an empty file is: one empty page named
// after where it came from, not a stop.
TEST(StandardInputTest, AnEmptyInputShowsOneEmptyPageAsAnEmptyFileDoes) {
  std::vector<Cell> fromFile;
  std::string fileHeading;
  {
    EmulatedMachine machine;
    machine.WriteFile("empty.tsy", "");
    machine.Type(' ');  // the index screen
    machine.OnWait([&](EmulatedMachine& m) {
      if (m.PendingEvents() != 1) return;
      fromFile = Cells(m, 4);
      fileHeading = m.RowBytes(3, 3, 15);
    });
    machine.Type(kEsc, 0x01);
    EXPECT_TRUE(testing::RunViewerToExit(machine, "empty").inputExhausted);
  }
  EmulatedMachine machine;
  machine.SetStandardInput(ScriptedInput());
  std::vector<Cell> fromInput;
  std::string inputHeading;
  machine.OnWait([&](EmulatedMachine& m) {
    if (m.PendingEvents() != 1) return;
    fromInput = Cells(m, 4);
    inputHeading = m.RowBytes(3, 3, 15);
  });
  machine.Type(kEsc, 0x01);
  EXPECT_TRUE(testing::RunViewerToExit(machine, "-").inputExhausted) << machine.ScreenText();
  EXPECT_EQ(fileHeading, "empty          ");
  EXPECT_EQ(inputHeading, "standard input ");
  ASSERT_FALSE(fromFile.empty());
  EXPECT_EQ(fromInput, fromFile) << machine.ScreenText();
}

// Input that cannot be held stops the program with exit code 1: the message on the
// screen, the reason on standard error once the terminal is back.
TEST(StandardInputTest, InputThatCannotBeHeldStopsWithAClearReason) {
  const struct {
    const char* name;
    ScriptedInput input;
    std::size_t largestFreeBlock;
    const char* report;
  } cases[] = {
      {"2 GiB", ScriptedInput("@Home\r\n").SayingSize(std::int64_t{1} << 31), std::size_t{1} << 40,
       "standard input: 2 GiB or more"},
      {"no memory", ScriptedInput(std::string(5000, 'x')).InPiecesOf(1000), 3000,
       "standard input: out of memory"},
      {"a failed read", ScriptedInput(std::string(5000, 'x')).FailingAt(2500), std::size_t{1} << 32,
       "standard input: could not be read whole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedMachine machine;
    machine.SetLargestFreeBlock(c.largestFreeBlock);
    machine.SetStandardInput(c.input);
    const ProgramExit exit = testing::RunViewerToExit(machine, "-");
    EXPECT_EQ(exit.code, 1);
    EXPECT_FALSE(exit.inputExhausted);
    EXPECT_EQ(exit.report, c.report);
    EXPECT_EQ(machine.RowBytes(5, 20, 22), "Reading standard input") << machine.ScreenText();
    EXPECT_EQ(machine.RowBytes(7, 20, 29), "Unable to open standard input") << machine.ScreenText();
    EXPECT_TRUE(DirectoryNames(machine).empty());
  }
}

}  // namespace
}  // namespace tessary::viewer
