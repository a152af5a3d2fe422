#include "viewer/program_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/worked_example.h"
#include "platform/emulated/emulated_machine.h"
#include "support/document_bytes.h"
#include "viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;
using platform::EmulatedSetup;
using platform::ProgramExit;

// The character code of Esc. Where Type gets a second value it is the keyboard scan code: 0x01 for
// Esc, 0x1C for Enter, 0x10 for Q.
constexpr std::uint8_t kEsc = 0x1B;

using test_support::Document;
using test_support::EndMark;

// The worked example as guide.tsy, and the key that leaves the screen on which
// its index is built.
void PrepareGuide(EmulatedMachine& machine) {
  machine.WriteFile("guide.tsy", fixtures::WorkedExample());
  // Input is taken in queue order, so tests call this before adding their own keys.
  machine.Type(' ');
}

EmulatedSetup WithMouse() {
  EmulatedSetup setup;
  setup.mouseDriver = true;
  return setup;
}

// Positions count from 1 with the row first, whereas CellAt takes the column first: CellAt(80, 25)
// is the bottom right corner of a 25-row screen.
std::string Text(const EmulatedMachine& machine, int row, int column, int count) {
  return machine.RowBytes(row, column, count);
}

TEST(ProgramDriverTest, AMissingDocumentStopsWithTheMessageAndExitCode1) {
  EmulatedMachine machine;
  const ProgramExit exit = testing::RunViewerToExit(machine, "missing");
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.report, "missing.tsy: no such file");
  // No key was queued, so this shows that the failure path ends without waiting for one.
  EXPECT_FALSE(exit.inputExhausted);
  EXPECT_EQ(Text(machine, 5, 20, 24), "Reading file missing.TSY");
  EXPECT_EQ(Text(machine, 7, 20, 26), "Unable to open missing.tsy") << machine.ScreenText();
}

TEST(ProgramDriverTest, TheNameIsCutAtTheLastDotOfItsLastComponent) {
  // Dots in directory names don't count, and just one extension is cut: "guide.tsy.bak" loses
  // ".bak" and then gains ".tsy", giving "guide.tsy.tsy".
  const struct {
    const char* tail;
    const char* message;
  } cases[] = {
      {"MANUAL.TXT", "Unable to open MANUAL.tsy"},
      {"my.notes.tsy", "Unable to open my.notes.tsy"},
      {"guide.tsy.bak", "Unable to open guide.tsy.tsy"},
      {"sub/../docs/guide.tsy", "Unable to open sub/../docs/guide.tsy"},
      {"./guide", "Unable to open ./guide.tsy"},
      {"docs/.tsy", "Unable to open docs/.tsy"},
      {".tsy", "Unable to open .tsy"},
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    // With both directories present, it is the document that can't be found, not the way to it.
    std::filesystem::create_directories(machine.PathOf("sub"));
    std::filesystem::create_directories(machine.PathOf("docs"));
    machine.Type(kEsc, 0x01);  // leaves the picker where no name remains
    EXPECT_EQ(testing::RunViewerToExit(machine, c.tail).code, 1);
    const std::string message = c.message;
    EXPECT_EQ(Text(machine, 7, 20, static_cast<int>(message.size())), message) << c.tail;
  }
}

// Beside my.tsy, the document my.notes.tsy opens by its full name, by its name
// without extension and from the picker; another extension still gives way to
// ".tsy".
TEST(ProgramDriverTest, ADottedNameOpensTheDocumentOfThatName) {
  // "my.notes" is the telling case: cutting at its last dot would give my.tsy, which also exists
  // here.
  const struct {
    const char* tail;  // empty: the picker, whose first name is my.notes.tsy
    const char* opened;
  } cases[] = {
      {"my.notes.tsy", "my.notes"}, {"my.notes", "my.notes"}, {"", "my.notes"},
      {"my.notes.txt", "my.notes"}, {"my.tsy", "my"},
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    machine.WriteFile("my.tsy", Document({"@My home", "text"}));
    machine.WriteFile("my.notes.tsy", Document({"@Notes home", "text"}));
    // Queued for the picker alone; in the other cases this Enter would answer a later wait and
    // shift the keys behind it.
    if (std::string_view(c.tail).empty()) machine.Type('\r', 0x1C);
    machine.Type(' ');  // "Press a key to continue" after the index is built
    machine.Type(kEsc, 0x01);
    // No key is left for the closing notice, so the run stops there. Which document was opened is
    // then read from the index file it left behind.
    EXPECT_TRUE(testing::RunViewerToExit(machine, c.tail).inputExhausted)
        << c.tail << machine.ScreenText();
    const bool notes = std::string_view(c.opened) != "my";
    EXPECT_EQ(machine.Files().IsRegularFile("my.notes.ndx"), notes) << c.tail;
    EXPECT_EQ(machine.Files().IsRegularFile("my.ndx"), !notes) << c.tail;
  }
}

TEST(ProgramDriverTest, ADocumentGivenByItsPathOpensAndItsIndexStaysBesideIt) {
  EmulatedMachine machine;
  std::filesystem::create_directories(machine.PathOf("docs"));
  machine.WriteFile("docs/guide.tsy", fixtures::WorkedExample());
  machine.Type(' ');
  machine.Type(kEsc, 0x01);
  machine.Type('x');
  EXPECT_EQ(testing::RunViewerToExit(machine, "docs/guide.tsy /N1F").code, 0);
  // The same size as the index built for this document in the current directory, in
  // AnIndexKeptFromAnEarlierRunIsNotRebuilt.
  EXPECT_EQ(machine.ReadFile("docs/guide.ndx").size(), 138u);
}

TEST(ProgramDriverTest, WithoutANameThePickerChoosesTheDocument) {
  EmulatedMachine machine;
  machine.WriteFile("alpha.tsy", Document({"@Alpha home", "text"}));
  machine.WriteFile("beta.tsy", Document({"@Beta home", "text"}));
  machine.PressExtended(0x4D);  // Right: beta
  machine.Type('\r', 0x1C);
  machine.Type(' ');  // "Press a key to continue" after the index is built
  machine.Type(kEsc, 0x01);
  const ProgramExit exit = testing::RunViewerToExit(machine, "");
  EXPECT_TRUE(exit.inputExhausted);  // waiting at the closing notice
  EXPECT_TRUE(machine.Files().IsRegularFile("beta.ndx"));
  EXPECT_FALSE(machine.Files().IsRegularFile("alpha.ndx"));
}

// Choosing no document is no failure: nothing is opened, no notice is shown, and
// the key typed after it is left for whoever reads next.
TEST(ProgramDriverTest, LeavingThePickerWithEscQOrShiftQEndsQuietly) {
  for (const std::uint8_t leave : {kEsc, std::uint8_t{'q'}, std::uint8_t{'Q'}}) {
    SCOPED_TRACE(::testing::Message() << "left with " << leave);
    EmulatedMachine machine;
    machine.Type(leave, leave == kEsc ? 0x01 : 0x10);
    machine.Type('x');
    const ProgramExit exit = testing::RunViewerToExit(machine, "/N1F");
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(exit.inputExhausted);
    EXPECT_EQ(machine.ScreenText().find("Reading file"), std::string::npos);
    EXPECT_EQ(machine.ScreenText().find("Unable to open"), std::string::npos);
    EXPECT_EQ(machine.ScreenText().find("Tessary"), std::string::npos) << machine.ScreenText();
    EXPECT_TRUE(machine.Video().ReadCursorShape().Visible());
    EXPECT_EQ(machine.PendingEvents(), 1u);
  }
}

// Esc ends with the closing notice, which takes a key; q and Q end at once, on the
// same cleared screen, and leave the key typed after them unread.
TEST(ProgramDriverTest, ShowsTheHomePageThenEscQOrShiftQRestoresTheScreen) {
  for (const std::uint8_t leave : {kEsc, std::uint8_t{'q'}, std::uint8_t{'Q'}}) {
    SCOPED_TRACE(::testing::Message() << "left with " << leave);
    const bool notice = leave == kEsc;
    EmulatedMachine machine;
    PrepareGuide(machine);
    bool sawHome = false;
    machine.OnWait(
        [&](EmulatedMachine& m) { sawHome = sawHome || m.RowBytes(3, 3, 9) == "Main menu"; });
    machine.Type(leave, leave == kEsc ? 0x01 : 0x10);
    machine.Type('x');  // the closing notice's key, or the next program's
    const ProgramExit exit = testing::RunViewerToExit(machine, "guide");
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(exit.inputExhausted);
    EXPECT_TRUE(sawHome);
    // The closing notice stands at the top of a screen cleared in the start-up
    // attribute, and the cursor is visible again.
    EXPECT_EQ(Text(machine, 2, 1, 80).find("Tessary") != std::string::npos, notice)
        << machine.ScreenText();
    if (!notice) {
      EXPECT_EQ(machine.ScreenText().find_first_not_of(" \n"), std::string::npos);
    }
    EXPECT_EQ(machine.CellAt(80, 25).attribute, 0x07);
    EXPECT_EQ(machine.CellAt(1, 24).character, ' ');
    EXPECT_TRUE(machine.Video().ReadCursorShape().Visible());
    EXPECT_EQ(machine.PendingEvents(), notice ? 0u : 1u);
  }
}

TEST(ProgramDriverTest, TheClosingNoticeWaitsForAKey) {
  EmulatedMachine machine;
  PrepareGuide(machine);
  machine.Type(kEsc, 0x01);
  const ProgramExit exit = testing::RunViewerToExit(machine, "guide");
  EXPECT_TRUE(exit.inputExhausted);  // still waiting after the notice
  EXPECT_NE(Text(machine, 2, 1, 80).find("Tessary"), std::string::npos);
}

TEST(ProgramDriverTest, AnIndexKeptFromAnEarlierRunIsNotRebuilt) {
  EmulatedMachine machine;
  PrepareGuide(machine);
  machine.Type(kEsc, 0x01);
  machine.Type('x');
  ASSERT_EQ(testing::RunViewerToExit(machine, "guide").code, 0);
  const std::string index = machine.ReadFile("guide.ndx");
  EXPECT_EQ(index.size(), 138u);
  // No "press a key" this time: Esc goes straight to the page.
  machine.Type(kEsc, 0x01);
  machine.Type('x');
  // Two keys are enough this time. Had the index been rebuilt, Esc would have answered the "press
  // a key" wait, 'x' would have gone to the page, and no key would have been left for the notice.
  // The byte comparison below couldn't show this alone, as a rebuild from the same document may
  // give the same bytes.
  EXPECT_EQ(testing::RunViewerToExit(machine, "guide").code, 0);
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_EQ(machine.ReadFile("guide.ndx"), index);
}

TEST(ProgramDriverTest, TheTallModeTheViewerSwitchedToIsUndoneAtExit) {
  EmulatedMachine machine;  // a VGA: /43 gives 50 rows
  PrepareGuide(machine);
  int rowsWhileViewing = 0;
  machine.OnWait([&](EmulatedMachine& m) {
    // Three keys are queued: Space, Esc and 'x'. Two pending means that Space is used up and the
    // page is waiting for Esc, so the sample is taken while viewing.
    if (m.PendingEvents() == 2) rowsWhileViewing = m.Video().Rows();
  });
  machine.Type(kEsc, 0x01);
  machine.Type('x');
  EXPECT_EQ(testing::RunViewerToExit(machine, "guide /43").code, 0);
  EXPECT_EQ(rowsWhileViewing, 50);
  EXPECT_EQ(machine.Video().Rows(), 25);

  // A screen that already had 50 rows is left in that mode.
  EmulatedSetup tall;
  // The machine starts with 50 rows and the run has no /43, so there is no switch for the exit to
  // undo.
  tall.startupFont8x8 = true;
  EmulatedMachine already(tall);
  PrepareGuide(already);
  already.Type(kEsc, 0x01);
  already.Type('x');
  EXPECT_EQ(testing::RunViewerToExit(already, "guide").code, 0);
  EXPECT_EQ(already.Video().Rows(), 50);
}

TEST(ProgramDriverTest, OnACgaTheBorderIsBlackAfterExitAndElsewhereUntouched) {
  EmulatedSetup cga;
  cga.bios.activeDisplay = 0x02;
  for (const bool isCga : {true, false}) {
    EmulatedMachine machine(isCga ? cga : EmulatedSetup{});
    // A colour that is neither black nor the 5 of /B5, so an untouched border can be told from a
    // changed one.
    machine.Video().SetBorderColour(9);
    PrepareGuide(machine);
    // Matches neither expected colour, so the test fails if the callback never takes its sample.
    std::uint8_t borderWhileViewing = 0xFF;
    machine.OnWait([&](EmulatedMachine& m) {
      if (m.PendingEvents() == 2) borderWhileViewing = m.Video().BorderColour();
    });
    machine.Type(kEsc, 0x01);
    machine.Type('x');
    EXPECT_EQ(testing::RunViewerToExit(machine, "guide /B5").code, 0);
    EXPECT_EQ(borderWhileViewing, isCga ? 5 : 9);
    // On the CGA the border goes from 9 to 5 and ends at 0, not back at 9.
    EXPECT_EQ(machine.Video().BorderColour(), isCga ? 0 : 9);
  }
}

TEST(ProgramDriverTest, ADocumentWithoutPagesSaysSoAndEscQOrShiftQLeaves) {
  for (const std::uint8_t leave : {kEsc, std::uint8_t{'q'}, std::uint8_t{'Q'}}) {
    const bool notice = leave == kEsc;
    EmulatedMachine machine;
    machine.WriteFile("empty.tsy", Document({"just a preamble", "@last line"}, EndMark::Absent));
    machine.Type(' ');
    std::string shown;
    machine.OnWait([&](EmulatedMachine& m) {
      if (m.PendingEvents() == 2) shown = m.ScreenText();
    });
    machine.Type('w');  // ignored
    machine.Type(leave);
    machine.Type('x');  // the closing notice's key after Esc only
    EXPECT_EQ(testing::RunViewerToExit(machine, "empty").code, 0);
    EXPECT_NE(shown.find("no pages"), std::string::npos) << shown;
    EXPECT_EQ(machine.PendingEvents(), notice ? 0u : 1u) << "left with " << leave;
    EXPECT_EQ(machine.ScreenText().find("Tessary") != std::string::npos, notice);
  }
}

// The page named on the command line is looked up as a followed link looks its
// name up; a name no page has shows the home page, and the key row says so until
// the next key.
TEST(ProgramDriverTest, StartsAtThePageTheCommandLineNames) {
  const struct {
    const char* page;
    const char* heading;
    const char* keyRow;  // its first characters; nullptr: the key summary
  } cases[] = {
      {"Keys", "Keys", nullptr},
      {"Getting started", "Getting started", nullptr},
      {"keys", "Main menu", "No page keys  "},  // letter case counts, as in a link
      {"Nowhere", "Main menu", "No page Nowhere  "},
      {"", "Main menu", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EmulatedMachine machine;
    PrepareGuide(machine);
    std::string heading;
    std::string keyRow;
    std::string keyRowAfterAKey;
    machine.OnWait([&](EmulatedMachine& m) {
      if (m.RowBytes(1, 36, 9) != "\xdb guide \xdb") return;  // the index screen
      if (heading.empty()) {
        heading = Text(m, 3, 3, 40);
        keyRow = Text(m, 25, 1, 79);
      }
      keyRowAfterAKey = Text(m, 25, 1, 79);  // the last wait's: after the key
    });
    machine.PressExtended(0x3C);  // F2, which does nothing
    try {
      RunViewer(machine, "guide", c.page);
    } catch (const ProgramExit& exit) {
      EXPECT_TRUE(exit.inputExhausted);
    }
    EXPECT_EQ(heading.substr(0, heading.find_last_not_of(' ') + 1), c.heading);
    const std::string summary = "<ENTER> choose page";
    if (c.keyRow == nullptr) {
      EXPECT_TRUE(keyRow.starts_with(summary)) << keyRow;
    } else {
      EXPECT_TRUE(keyRow.starts_with(c.keyRow)) << keyRow;
    }
    EXPECT_TRUE(keyRowAfterAKey.starts_with(summary)) << keyRowAfterAKey;
  }
}

TEST(ProgramDriverTest, AMouseDriverIsStartedAndHiddenAtExit) {
  EmulatedMachine machine(WithMouse());
  PrepareGuide(machine);
  bool visibleWhileViewing = false;
  machine.OnWait([&](EmulatedMachine& m) {
    if (m.PendingEvents() == 2) visibleWhileViewing = m.Mouse().PointerVisible();
  });
  machine.Type(kEsc, 0x01);
  machine.Type('x');
  EXPECT_EQ(testing::RunViewerToExit(machine, "guide").code, 0);
  EXPECT_TRUE(visibleWhileViewing);
  EXPECT_FALSE(machine.Mouse().PointerVisible());
  EXPECT_EQ(machine.Mouse().CursorMask(), 0x03DB);
}

TEST(ProgramDriverTest, ARightClickEndsTheViewer) {
  EmulatedMachine machine(WithMouse());
  PrepareGuide(machine);
  // Button 1 is the right one. The click takes the place of the key that leaves the page; the
  // closing notice still needs its own key.
  machine.Click(1, 10, 10);
  machine.Type('x');
  EXPECT_EQ(testing::RunViewerToExit(machine, "guide").code, 0);
  EXPECT_EQ(machine.PendingEvents(), 0u);
  EXPECT_NE(Text(machine, 2, 1, 80).find("Tessary"), std::string::npos);
}

TEST(ProgramDriverTest, ARightClickOnTheHelpScreenEndsTheViewerRightAfterTheKeyThatLeavesIt) {
  EmulatedMachine machine(WithMouse());
  PrepareGuide(machine);
  machine.PressExtended(0x3B);  // F1
  machine.Click(1, 10, 10);     // the help screen does not resume on it
  machine.Type('x');            // resumes; the page's loop then finds the right press
  machine.Type('k');            // the closing notice's key
  const ProgramExit exit = testing::RunViewerToExit(machine, "guide");
  EXPECT_EQ(exit.code, 0);
  // If the right press were forgotten on the help screen, 'k' would go to the page and the notice
  // would run out of input.
  EXPECT_FALSE(exit.inputExhausted);
  EXPECT_EQ(machine.PendingEvents(), 0u);
}

}  // namespace
}  // namespace tessary::viewer
