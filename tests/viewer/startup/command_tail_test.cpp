/*
 * Runs tables of arguments and tails through the functions that join arguments into one command
 * tail, split off a start page, and recognise a tail that means standard input.
 */
#include "viewer/startup/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary::viewer {
namespace {

// Arguments are joined with a space unless the next one begins with a slash: my, guide, /43 gives
// "my guide/43".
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

// An argument is a switch only if it begins with a slash, so "MANUAL /N70 /S07" counts as the
// name. The name also moves ahead of earlier switches: /43, guide, Keys, /b5 gives guide/43/b5 and
// page Keys.
TEST(CommandTailTest, TheSecondArgumentWithoutASlashNamesTheStartPage) {
  const struct {
    std::vector<std::string> arguments;
    const char* tail;
    const char* page;
  } cases[] = {
      {{"guide", "Keys"}, "guide", "Keys"},
      {{"guide", "/n1f", "Main menu", "/l1e"}, "guide/n1f/l1e", "Main menu"},
      {{"/43", "guide", "Keys", "/b5"}, "guide/43/b5", "Keys"},
      {{"/n1f"}, "/n1f", ""},
      {{"MANUAL /N70 /S07"}, "MANUAL /N70 /S07", ""},
      {{"MANUAL /N70 /S07", "Keys"}, "MANUAL /N70 /S07", "Keys"},
      {{"-", "Keys"}, "-", "Keys"},
      {{"guide", "Keys", "more"}, "guide more", "Keys"},
      {{"guide"}, "guide", ""},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    const ViewerArguments read = SplitViewerArguments(c.arguments);
    EXPECT_EQ(read.commandTail, c.tail);
    EXPECT_EQ(read.startPage, c.page);
  }
}

// Blanks around the dash are ignored, but any other text before a slash, as in "- extra", rules
// standard input out.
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

}  // namespace
}  // namespace tessary::viewer
