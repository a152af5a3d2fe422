#include "viewer/startup/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary::viewer {
namespace {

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
