#include "viewer/reload/document_reload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "platform/pc_keys.h"
#include "viewer/program_driver.h"
#include "viewer/reload/document_change.h"
#include "viewer/reload/reload_position.h"

namespace tessary::viewer {
namespace {

namespace fs = std::filesystem;
namespace pc_keys = platform::pc_keys;
using platform::EmulatedMachine;
using platform::ProgramExit;

constexpr int kHeadingRow = 3;
constexpr int kFirstTextRow = 4;
constexpr int kKeyRow = 25;
constexpr std::uint8_t kSelected = 0x6E;

// A home page of `lines` lines saying `version` (two screens from 19 lines on), its
// 20th line (or its last, when shorter) with links to Second and Third; Second says "needle" where
// `needleOn` is "Second", Third where it is "Third".
std::string Document(const std::string& version, int lines = 30, bool withSecond = true,
                     const std::string& needleOn = "Second") {
  std::string text = "@Home\r\n";
  for (int line = 1; line <= lines; ++line) {
    text += line == std::min(lines, 20) ? "Go to <Second> or <Third>.\r\n"
                                        : version + " line " + std::to_string(line) + "\r\n";
  }
  if (withSecond) {
    text += "@Second\r\nThe second page, " + version + (needleOn == "Second" ? ", needle" : "") +
            ".\r\n";
  }
  text +=
      "@Third\r\nThe third page, " + version + (needleOn == "Third" ? ", needle" : "") + ".\r\n";
  return text + "\x1a";
}

class DocumentReloadTest : public testing::Test {
 protected:
  DocumentReloadTest() { Reset(); }
  // A new machine with the old document, before its first start.
  void Reset() {
    machine = std::make_unique<EmulatedMachine>();
    machine->WriteFile("doc.tsy", Document("old"));
    Press(pc_keys::Space);  // "Press a key to continue": the first index is built
  }
  void Press(platform::PcKey key) { machine->Type(key.character, key.scan); }
  // The document replaced by `bytes`, as an editor saves, at the next wait.
  void Save(std::string bytes) {
    machine->ChangeDocument([bytes](EmulatedMachine& m) { m.WriteFile("doc.tsy", bytes); });
  }
  ProgramExit Run(std::optional<bool> watch = std::nullopt) {
    try {
      RunViewer(*machine, "doc", {}, watch);
    } catch (const ProgramExit& exit) {
      return exit;
    }
    ADD_FAILURE() << "the viewer returned";
    return {};
  }
  std::string Heading() const {
    const std::string row = machine->RowText(kHeadingRow, 3, 40);
    return row.substr(0, row.find(' '));
  }
  std::string TopLine() const { return machine->RowText(kFirstTextRow, 3, 20); }
  std::string KeyRow() const { return machine->RowText(kKeyRow); }
  // The text of the highlighted link's cells.
  std::string Highlighted() const {
    std::string text;
    for (int row = kFirstTextRow; row < kKeyRow - 2; ++row) {
      const std::vector<std::uint8_t> attributes = machine->RowAttributes(row);
      for (int column = 1; column <= 80; ++column) {
        if (attributes[column - 1] == kSelected) text += machine->RowText(row, column, 1);
      }
    }
    return text;
  }

  std::unique_ptr<EmulatedMachine> machine;
};

TEST_F(DocumentReloadTest, TheSameScreenOfThePageShowsTheNewTextWithTheSameLinkHighlighted) {
  Press(pc_keys::Space);
  Press(pc_keys::Right);  // link 2: Third
  Save(Document("new"));
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(Heading(), "Home") << machine->ScreenText();
  EXPECT_EQ(TopLine().substr(0, 11), "new line 19") << machine->ScreenText();
  EXPECT_EQ(Highlighted(), "Third") << machine->ScreenText();
  EXPECT_NE(KeyRow().find(kReloadedNotice), std::string::npos) << KeyRow();
  // The index beside the document is the new text's, written by the safe writer.
  EXPECT_EQ(fs::file_size(machine->PathOf("doc.ndx")), 3u * 46u);
  EXPECT_EQ(machine->WatchedDocument(), machine->PathOf("doc.tsy"));
}

TEST_F(DocumentReloadTest, ALinkNumberTheNewScreenLacksLeavesTheFirstLinkHighlighted) {
  Press(pc_keys::Space);
  Press(pc_keys::Right);
  Press(pc_keys::Right);  // link 3: Previous
  std::string plain = "@Home\r\n";
  for (int line = 1; line <= 25; ++line) plain += "new line " + std::to_string(line) + "\r\n";
  Save(plain + "\x1a");
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(TopLine().substr(0, 11), "new line 19") << machine->ScreenText();
  EXPECT_EQ(Highlighted(), "Previous") << machine->ScreenText();
}

TEST_F(DocumentReloadTest, APageThatLostItsScreenShowsItsFirstAndAGonePageTheHomePage) {
  struct Case {
    const char* name;
    std::vector<platform::PcKey> keys;  // to the screen shown
    std::string saved;
    std::string heading;
    std::string topLine;
    std::string keyRow;       // a part of it
    std::string highlighted;  // link 1 of the screen shown afresh
  };
  const Case cases[] = {
      {"the page is one screen now",
       {pc_keys::Space},
       Document("new", 17),
       "Home",
       "new line 1 ",
       std::string(kReloadedNotice),
       "Second"},
      {"the page shown is gone",
       {pc_keys::Space, pc_keys::Enter},
       Document("new", 30, false),
       "Home",
       "new line 1 ",
       "Page Second is gone",
       "Next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (const platform::PcKey key : c.keys) Press(key);
    Save(c.saved);
    ASSERT_TRUE(Run().inputExhausted);
    EXPECT_EQ(Heading(), c.heading) << machine->ScreenText();
    EXPECT_EQ(TopLine().substr(0, c.topLine.size()), c.topLine) << machine->ScreenText();
    EXPECT_NE(KeyRow().find(c.keyRow), std::string::npos) << KeyRow();
    EXPECT_EQ(Highlighted(), c.highlighted) << machine->ScreenText();
  }
}

TEST_F(DocumentReloadTest, ADocumentRemovedKeepsItsTextAndShowsAgainWhenItComesBack) {
  std::vector<std::pair<std::string, std::string>> seen;  // top line, key row, at each wait
  machine->OnWait([&](EmulatedMachine& m) {
    seen.emplace_back(m.RowText(kFirstTextRow, 3, 20), m.RowText(kKeyRow));
  });
  machine->ChangeDocument([](EmulatedMachine& m) { fs::remove(m.PathOf("doc.tsy")); });
  Press(pc_keys::Space);  // paging goes on in the text held
  Save(Document("back"));
  ASSERT_TRUE(Run().inputExhausted);
  ASSERT_GE(seen.size(), 3u);
  const auto& [removedTop, removedRow] = seen[seen.size() - 3];
  EXPECT_EQ(removedTop.substr(0, 10), "old line 1") << removedRow;
  EXPECT_NE(removedRow.find("Cannot read"), std::string::npos) << removedRow;
  EXPECT_NE(removedRow.find(kKeptTextNotice), std::string::npos) << removedRow;
  EXPECT_EQ(seen[seen.size() - 2].first.substr(0, 11), "old line 19");
  // Back, on the screen that was shown: the second.
  EXPECT_EQ(TopLine().substr(0, 12), "back line 19") << machine->ScreenText();
  EXPECT_NE(KeyRow().find(kReloadedNotice), std::string::npos) << KeyRow();
}

TEST_F(DocumentReloadTest, TheVisitHistoryKeepsItsScreensByPageName) {
  Press(pc_keys::Space);
  Press(pc_keys::Enter);  // Second, from the home page's second screen
  // Longer lines before every page: each lies elsewhere in the new text.
  std::string longer = Document("a much longer version of the text");
  Save(longer);
  Press(pc_keys::Backspace);
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(Heading(), "Home") << machine->ScreenText();
  EXPECT_EQ(TopLine(), "a much longer versio") << machine->ScreenText();
  EXPECT_NE(machine->RowText(kFirstTextRow).find("line 19"), std::string::npos)
      << machine->ScreenText();
}

TEST_F(DocumentReloadTest, AChangeWhileHelpIsUpShowsOnTheReturn) {
  Press(pc_keys::Space);
  Press(pc_keys::F1);
  Save(Document("new"));
  Press(pc_keys::Space);  // leaves the help screen
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(TopLine().substr(0, 11), "new line 19") << machine->ScreenText();
}

TEST_F(DocumentReloadTest, TheNextMatchIsLookedForInTheNewText) {
  machine->TypeText("/needle\r");
  Save(Document("new", 30, true, "Third"));
  machine->TypeText("n");
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(Heading(), "Third") << machine->ScreenText();
}

TEST_F(DocumentReloadTest, AnUnchangedDocumentIsNotReadAgain) {
  machine->ChangeDocument();
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(KeyRow().find("Reloaded"), std::string::npos) << KeyRow();
  EXPECT_EQ(TopLine().substr(0, 10), "old line 1");
}

TEST_F(DocumentReloadTest, WatchingIsTurnedOffByTheOptionOrTheEnvironment) {
  struct Case {
    std::optional<bool> option;
    std::optional<std::string> variable;  // TESSARY_WATCH
    bool followed;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {false, std::nullopt, false},
      {std::nullopt, "0", false},
      {std::nullopt, "1", true},
      {true, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << (c.option ? int(*c.option) : -1)
                                      << " variable " << c.variable.value_or("none"));
    Reset();
    if (c.variable) machine->SetEnvironment(std::string(kWatchVariable), *c.variable);
    Save(Document("new"));
    ASSERT_TRUE(Run(c.option).inputExhausted);
    EXPECT_EQ(machine->WatchCalls(), c.followed ? 1 : 0);
    EXPECT_EQ(TopLine().substr(0, 10), c.followed ? "new line 1" : "old line 1");
  }
}

TEST_F(DocumentReloadTest, AWatchTheMachineRefusesIsSaidOnTheKeyRow) {
  machine->RefuseWatches();
  ASSERT_TRUE(Run().inputExhausted);
  EXPECT_EQ(KeyRow().substr(0, kNotFollowedNotice.size()), kNotFollowedNotice);
}

// A file read as itself is followed under its own name, a document without page
// lines keeps the name of its one page; a document from standard input, which
// cannot be read again, is not followed at all.
TEST(DocumentReloadSources, AFileReadAsItselfOrWithoutPagesIsFollowedAndStandardInputIsNot) {
  {
    EmulatedMachine machine;
    machine.WriteFile("notes.txt", "first text\n");
    machine.ChangeDocument([](EmulatedMachine& m) { m.WriteFile("notes.txt", "second text\n"); });
    try {
      RunViewer(machine, "notes.txt");
    } catch (const ProgramExit& exit) {
      EXPECT_TRUE(exit.inputExhausted);
    }
    EXPECT_EQ(machine.WatchedDocument(), machine.PathOf("notes.txt"));
    EXPECT_EQ(machine.RowText(kFirstTextRow, 3, 11), "second text") << machine.ScreenText();
  }
  {
    // A document without page lines is one page named after it, before and after.
    EmulatedMachine machine;
    machine.WriteFile("plain.tsy", "first text\n");
    machine.Type(' ');  // its empty index is built and saved: "Press a key to continue"
    machine.ChangeDocument([](EmulatedMachine& m) { m.WriteFile("plain.tsy", "second text\n"); });
    try {
      RunViewer(machine, "plain");
    } catch (const ProgramExit& exit) {
      EXPECT_TRUE(exit.inputExhausted);
    }
    EXPECT_EQ(machine.RowText(kHeadingRow, 3, 6), "plain ") << machine.ScreenText();
    EXPECT_EQ(machine.RowText(kFirstTextRow, 3, 11), "second text") << machine.ScreenText();
    EXPECT_EQ(machine.RowText(kKeyRow).find("gone"), std::string::npos) << machine.ScreenText();
  }
  {
    EmulatedMachine machine;
    machine.SetStandardInput(platform::ScriptedInput(Document("old")));
    machine.ChangeDocument();
    try {
      RunViewer(machine, "-");
    } catch (const ProgramExit& exit) {
      EXPECT_TRUE(exit.inputExhausted);
    }
    EXPECT_EQ(machine.WatchCalls(), 0);
    EXPECT_EQ(machine.RowText(kFirstTextRow, 3, 10), "old line 1") << machine.ScreenText();
  }
}

}  // namespace
}  // namespace tessary::viewer
