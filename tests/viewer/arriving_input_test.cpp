// The whole viewer with a document on standard input that is still coming, on the
// emulated machine: what shows before the input ends, and how paging, links and
// search work on what has come. Each screen is compared, cell for cell, with the
// same screen of the whole document piped at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
constexpr std::uint8_t kEnterScan = 0x1C;
constexpr int kHeadingRow = 3;

// A home page of 30 lines (two screens of 18), a second page, and a page that the
// home page's first link names.
std::string Document() {
  std::string text = "@Home\r\nSee <Later page> or <Second>.\r\n";
  for (int line = 2; line <= 30; ++line) text += "Home line " + std::to_string(line) + "\r\n";
  text += "@Second\r\nA zebra lives here.\r\n";
  text += "@Later page\r\nThe quokka came last.\r\n";
  return text;
}

// Where `text` begins in the document.
std::size_t At(const std::string& text) {
  const std::size_t at = Document().find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return at;
}

std::vector<Cell> Cells(const EmulatedMachine& machine) {
  std::vector<Cell> cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      cells.push_back(machine.CellAt(column, row));
    }
  }
  return cells;
}

// What the user sees before each scripted event, in turn: the screen of the last
// wait before it is delivered (index 0: before the first event).
struct PipedRun {
  EmulatedMachine machine;
  std::vector<std::vector<Cell>> screens;
  std::vector<std::string> texts;
  std::vector<std::string> headings;
  std::vector<std::size_t> inputRead;  // how much of the input had been read then
  ScriptedInput* input = nullptr;

  explicit PipedRun(ScriptedInput scripted) {
    input = &machine.SetStandardInput(std::move(scripted));
  }
  ProgramExit Start() {
    const std::size_t events = machine.PendingEvents();
    screens.resize(events + 1);
    texts.resize(events + 1);
    headings.resize(events + 1);
    inputRead.resize(events + 1);
    machine.OnWait([this, events](EmulatedMachine& m) {
      const std::size_t turn = events - m.PendingEvents();
      screens[turn] = Cells(m);
      texts[turn] = m.ScreenText();
      headings[turn] = m.RowBytes(kHeadingRow, 3, 15);
      inputRead[turn] = input->Position();
    });
    return testing::RunViewerToExit(machine, "-");
  }
};

// The screens of the whole document piped at once, after the same keys.
std::vector<std::vector<Cell>> WholeDocumentScreens(
    const std::function<void(EmulatedMachine&)>& keys) {
  PipedRun run{ScriptedInput(Document())};
  keys(run.machine);
  run.Start();
  return run.screens;
}

TEST(ArrivingInputTest, TheFirstScreenShowsBeforeTheInputEnds) {
  // The first screen and the line after it: 19 lines of the home page.
  PipedRun run{ScriptedInput(Document()).InPiecesOf(16).HoldingBackFrom(At("Home line 21"))};
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  EXPECT_LT(run.inputRead[0], Document().size()) << "the whole input was read first";
  EXPECT_EQ(run.screens[0], WholeDocumentScreens([](EmulatedMachine& m) { m.Type(kEsc, 0x01); })[0])
      << run.texts[0];
  EXPECT_EQ(run.headings[0], "Home           ") << run.texts[0];
}

TEST(ArrivingInputTest, NextLeadsIntoTextThatCameLaterAndTheScreenGrowsAsItComes) {
  PipedRun run{ScriptedInput(Document()).InPiecesOf(16).HoldingBackFrom(At("Home line 24"))};
  run.machine.Type(' ');                       // Next: lines 19 to 23 have come
  run.machine.ArriveInput(Document().size());  // the rest, and the end
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  const std::vector<std::vector<Cell>> whole = WholeDocumentScreens([](EmulatedMachine& m) {
    m.Type(' ');
    m.Type(kEsc, 0x01);
  });
  // Before the rest came: the second screen up to line 23, nothing after it.
  const std::string& partial = run.texts[1];
  EXPECT_NE(partial.find("Home line 23"), std::string::npos) << partial;
  EXPECT_EQ(partial.find("Home line 24"), std::string::npos) << partial;
  // Once it came, drawn again as the whole document's second screen.
  EXPECT_EQ(run.screens[2], whole[1]) << run.texts[2];
  EXPECT_NE(run.screens[1], run.screens[2]);
}

// The home page's first link names the last page, whose page line comes in two
// parts: before its second part, following the link waits with the counts.
class LinkToAPageStillComing : public ::testing::Test {
 protected:
  LinkToAPageStillComing()
      : run(ScriptedInput(Document()).InPiecesOf(16).HoldingBackFrom(At("@Later page") + 4)) {}
  PipedRun run;
};

TEST_F(LinkToAPageStillComing, WaitsWithTheCountsThenShowsIt) {
  run.machine.Type('\r', kEnterScan);
  run.machine.ArriveInput(10);  // "er page\r\nT": the page line and part of a line
  run.machine.ArriveInput(Document().size());
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  const std::vector<std::vector<Cell>> whole = WholeDocumentScreens([](EmulatedMachine& m) {
    m.Type('\r', kEnterScan);
    m.Type(kEsc, 0x01);
  });
  for (int wait = 1; wait <= 2; ++wait) {
    const std::string& waiting = run.texts[static_cast<std::size_t>(wait)];
    EXPECT_NE(waiting.find("Reading standard input"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("Pages: 2"), std::string::npos) << waiting;
  }
  const std::string bytes = "Bytes: " + std::to_string(At("@Later page") + 4);
  EXPECT_NE(run.texts[1].find(bytes), std::string::npos) << run.texts[1];
  EXPECT_NE(run.texts[2].find("Bytes: " + std::to_string(At("@Later page") + 14)),
            std::string::npos)
      << run.texts[2];
  EXPECT_EQ(run.screens[3], whole[1]) << run.texts[3];
  EXPECT_EQ(run.headings[3], "Later page     ");
}

TEST_F(LinkToAPageStillComing, AKeyCancelsTheWaitAndLeavesTheScreenAsItWas) {
  run.machine.Type('\r', kEnterScan);
  run.machine.Type('x');  // taken by the wait
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  EXPECT_NE(run.texts[1].find("Reading standard input"), std::string::npos) << run.texts[1];
  EXPECT_EQ(run.screens[2], run.screens[0]) << run.texts[2];
  EXPECT_LT(run.input->Position(), Document().size());
}

TEST_F(LinkToAPageStillComing, CtrlCEndsTheInputThereAndTheLinkLeadsAsToAMissingPage) {
  run.machine.Type('\r', kEnterScan);
  run.machine.PressBreak();
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  // The first page under the link's text, as a link to no page leads; nothing
  // more was read.
  EXPECT_EQ(run.headings[2], "Later page     ") << run.texts[2];
  EXPECT_NE(run.texts[2].find("See Later page"), std::string::npos) << run.texts[2];
  EXPECT_EQ(run.input->Position(), At("@Later page") + 4);
}

// Ctrl-C while the user reads and the input still comes ends the input, not the
// viewer (which a break would end once the input is over).
TEST_F(LinkToAPageStillComing, CtrlCWhileReadingEndsTheInputAndTheViewerGoesOn) {
  run.machine.Type(' ');  // Next: the home page's second screen
  run.machine.PressBreak();
  run.machine.Type(kEsc, 0x01);
  const ProgramExit exit = run.Start();
  EXPECT_TRUE(exit.inputExhausted) << "ended with " << exit.code;
  EXPECT_EQ(run.input->Position(), At("@Later page") + 4);
  EXPECT_EQ(run.texts[2], run.texts[1]) << "the screen changed";
  EXPECT_EQ(run.headings[2], "Home           ");
  EXPECT_TRUE(run.input->Ended());
}

TEST_F(LinkToAPageStillComing, SearchFindsWhatHasComeOnly) {
  run.machine.TypeText("/quokka");
  run.machine.Type('\r', kEnterScan);
  run.machine.TypeText("/zebra");
  run.machine.Type('\r', kEnterScan);
  run.machine.ArriveInput(Document().size());
  run.machine.TypeText("/quokka");
  run.machine.Type('\r', kEnterScan);
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  // The waits: the home page, then each key of each search, the result of each.
  std::vector<std::string> results;
  for (std::size_t n = 0; n < run.texts.size(); ++n) {
    const std::string& text = run.texts[n];
    if (text.find("Not found: quokka") != std::string::npos) results.push_back("missed quokka");
    if (text.find("A zebra lives here.") != std::string::npos) results.push_back("zebra");
    if (text.find("The quokka came last.") != std::string::npos) results.push_back("quokka");
  }
  results.erase(std::unique(results.begin(), results.end()), results.end());
  EXPECT_EQ(results, (std::vector<std::string>{"missed quokka", "zebra", "quokka"}));
  EXPECT_EQ(run.headings[run.headings.size() - 2], "Later page     ");
}

TEST(ArrivingInputTest, ADocumentWithoutPageLinesIsOnePageOnceTheInputEnds) {
  const std::string text = "Plain text\r\ncomes in parts\r\nlast line";
  PipedRun run{ScriptedInput(text).InPiecesOf(4)};
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  EXPECT_EQ(run.inputRead[0], text.size());
  EXPECT_EQ(run.headings[0], "standard input ");
  EXPECT_NE(run.texts[0].find("Plain text"), std::string::npos) << run.texts[0];
  EXPECT_NE(run.texts[0].find("last line"), std::string::npos) << run.texts[0];
}

// What came first reads as UTF-8; a byte that no UTF-8 text holds, coming later,
// makes the whole document code page 437 at its end, and the screen is drawn
// again in it.
TEST(ArrivingInputTest, TheEncodingIsDecidedAgainAtTheEndAndTheScreenRedrawn) {
  std::string text = "@Home\r\nCaf\xC3\xA9 au lait\r\n";
  for (int line = 2; line <= 20; ++line) text += "line\r\n";
  const std::size_t late = text.size();
  text += "@Later\r\nA lone \xE9 byte\r\n";
  PipedRun run{ScriptedInput(text).InPiecesOf(8).HoldingBackFrom(late)};
  run.machine.ArriveInput(text.size());
  run.machine.Type(kEsc, 0x01);
  EXPECT_TRUE(run.Start().inputExhausted);
  EXPECT_NE(run.texts[0].find("Caf\xC3\xA9 au lait"), std::string::npos) << run.texts[0];
  EXPECT_NE(run.texts[1].find("Caf\xE2\x94\x9C\xE2\x8C\x90 au lait"), std::string::npos)
      << run.texts[1];
}

}  // namespace
}  // namespace tessary::viewer
