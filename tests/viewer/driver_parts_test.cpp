/*
 * Checks small pieces used around the viewer's start and end: cutting a name's extension, joining
 * arguments into one command tail, recognising standard input in that tail, and showing the
 * closing notice. The first three are plain text functions checked by tables; the notice needs an
 * emulated machine and a console.
 */
#include <gtest/gtest.h>

#include "platform/emulated/emulated_machine.h"
#include "screen/text_console.h"
#include "viewer/closing_notice.h"
#include "viewer/command_tail.h"
#include "viewer/document_name.h"

namespace tessary::viewer {
namespace {

// A dot counts only after the last slash, so "my.dir/guide" stays whole. A leading dot counts too:
// ".tsy" leaves nothing and "docs/.hidden" leaves "docs/".
TEST(WithoutExtensionTest, CutsAtTheLastDotOfTheLastComponentOnly) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"MANUAL.TXT", "MANUAL"},
      {"guide", "guide"},
      {"guide.tsy.bak", "guide.tsy"},
      {"my.notes.tsy", "my.notes"},
      {"my.notes", "my"},
      {"./guide", "./guide"},
      {"../docs/guide.tsy", "../docs/guide"},
      {"my.dir/guide", "my.dir/guide"},
      {"my.dir/my.notes.tsy", "my.dir/my.notes"},
      {"x.bat.d/tool", "x.bat.d/tool"},
      {".tsy", ""},
      {"docs/.hidden", "docs/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutExtension(c.name), c.base) << c.name;
}

// An argument starting with "/" is attached without a space, others get one: "my", "guide", "/43"
// become "my guide/43". Spaces inside an argument are kept.
TEST(CommandTailTest, JoinsArgumentsSoThatSeparateSwitchesStayValid) {
  const struct {
    std::vector<std::string> arguments;
    const char* tail;
  } cases[] = {
      {{"guide", "/n1f", "/l1e"}, "guide/n1f/l1e"},
      {{"guide/n1f"}, "guide/n1f"},
      {{"MANUAL /N70 /S07"}, "MANUAL /N70 /S07"},
      {{"my", "guide", "/43"}, "my guide/43"},
      {{"/n1f"}, "/n1f"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandTailFrom(c.arguments), c.tail);
}

// What stands before the first "/" must be a dash and otherwise only spaces: "-/43" qualifies,
// "./-" has a dot there and "/-" nothing.
TEST(CommandTailTest, OnlyALoneDashBeforeAnySwitchNamesStandardInput) {
  const struct {
    const char* tail;
    bool standardInput;
  } cases[] = {
      {"-", true},         {"- ", true},       {"  -", true}, {"-/43", true},
      {"-/N1F/L1E", true}, {"./-", false},     {"-x", false}, {"--", false},
      {"- extra", false},  {"guide/-", false}, {"/-", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TailNamesStandardInput(c.tail), c.standardInput) << c.tail;
}

TEST(ClosingNoticeTest, PrintsElevenLinesOfPlainTextAndWaitsForAKey) {
  platform::EmulatedMachine machine;
  screen::TextConsole console(machine);
  console.CurrentAttribute = 0x07;
  // The key is queued first because the notice waits for one.
  machine.Type('x');
  ShowClosingNotice(console);
  EXPECT_TRUE(machine.Keyboard().Empty());  // the key was read
  EXPECT_EQ(console.CursorRow(), 12);       // eleven lines, each ended
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_NE(machine.RowBytes(2).find("Tessary V1.4"), std::string::npos) << machine.ScreenText();
  for (int row = 1; row <= 11; ++row) {
    for (unsigned char c : machine.RowBytes(row)) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "row " << row << machine.ScreenText();
    }
  }
}

}  // namespace
}  // namespace tessary::viewer
