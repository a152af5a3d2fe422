/*
 * Checks how a terminal's cursor position report is picked out of the input, and how that position
 * tells whether a program left output on the screen.
 */
#include "platform/terminal/host/program_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessary::platform {
namespace {

struct ReportCase {
  const char* bytes;
  std::optional<CursorPosition> expected;
};

// Row comes before column, and both count from one, so a zero is refused. Missing or non-numeric
// parts give no position instead of a partial one.
TEST(CursorReportTest, ReadsTheAnswerAmongOtherBytes) {
  const ReportCase cases[] = {
      {"\x1b[1;1R", CursorPosition{1, 1}},
      {"\x1b[24;80R", CursorPosition{24, 80}},
      {"ab\x1b[3;7R", CursorPosition{3, 7}},        // typed ahead first
      {"\x1b[A\x1b[12;1R", CursorPosition{12, 1}},  // a key's sequence first
      {"\x1b[1;1", std::nullopt},                   // not whole yet
      {"\x1b[;1R", std::nullopt},
      {"\x1b[1R", std::nullopt},
      {"\x1b[0;5R", std::nullopt},
      {"\x1b[2;xR", std::nullopt},
      {"", std::nullopt},
  };
  for (const ReportCase& c : cases) {
    EXPECT_EQ(ParseCursorReport(c.bytes), c.expected)
        << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(ProgramOutputTest, AnyPlaceButTheTopLeftOrNoAnswerMeansOutput) {
  EXPECT_FALSE(ProgramLeftOutput(CursorPosition{1, 1}));
  EXPECT_TRUE(ProgramLeftOutput(CursorPosition{2, 1}));
  EXPECT_TRUE(ProgramLeftOutput(CursorPosition{1, 2}));
  // Without an answer the screen's state is unknown, and it is treated as holding output.
  EXPECT_TRUE(ProgramLeftOutput(std::nullopt));
}

}  // namespace
}  // namespace tessary::platform
