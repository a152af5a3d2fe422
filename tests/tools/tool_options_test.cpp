#include "tools/tool_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/run_tool.h"
#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using Arguments = std::vector<std::string>;

struct OptionCase {
  Arguments arguments;
  Tool tool;
  Arguments operands;
  std::string error;
};

TEST(ParseToolOptions, OptionsComeFirstAndEverythingElseGoesToTheViewer) {
  const OptionCase cases[] = {
      {{}, Tool::Viewer, {}, ""},
      {{"guide", "/n1f", "--check"}, Tool::Viewer, {"guide", "/n1f", "--check"}, ""},
      {{"/43"}, Tool::Viewer, {"/43"}, ""},
      {{"--", "--odd name", "/n1f"}, Tool::Viewer, {"--odd name", "/n1f"}, ""},
      {{"--check", "a.tsy", "b"}, Tool::Check, {"a.tsy", "b"}, ""},
      {{"--check", "--", "--a.tsy"}, Tool::Check, {"--a.tsy"}, ""},
      {{"--dump", "guide"}, Tool::Dump, {"guide"}, ""},
      {{"--dump", "guide", "Long pages"}, Tool::Dump, {"guide", "Long pages"}, ""},
      {{"--html", "guide", "site"}, Tool::Html, {"guide", "site"}, ""},
      {{"--help"}, Tool::Help, {}, ""},
      {{"--version"}, Tool::Version, {}, ""},
      {{"--check"}, Tool::UsageError, {}, "usage: tessary --check DOC..."},
      {{"--dump", "a", "b", "c"}, Tool::UsageError, {}, "usage: tessary --dump DOC [PAGE]"},
      {{"--html", "a"}, Tool::UsageError, {}, "usage: tessary --html DOC DIR"},
      {{"--help", "x"}, Tool::UsageError, {}, "--help takes no operand"},
      {{"--check", "a", "--dump"},
       Tool::UsageError,
       {},
       "\"--dump\" cannot follow --check (only one option at a time; \"--\" ends the options)"},
      {{"--colour"}, Tool::UsageError, {}, "unknown option \"--colour\""},
      {{"--check=a"}, Tool::UsageError, {}, "unknown option \"--check=a\""},
  };
  for (const OptionCase& test : cases) {
    std::string shown;
    for (const std::string& argument : test.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE(shown);
    const ToolRequest request = ParseToolOptions(test.arguments);
    EXPECT_EQ(request.tool, test.tool);
    EXPECT_EQ(request.operands, test.operands);
    EXPECT_EQ(request.error, test.error);
  }
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun RunArguments(const Arguments& arguments) {
  testing::ToolFixture fixture;
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunTool(ParseToolOptions(arguments), fixture.Context(), out, err);
  return {status, out.str(), err.str()};
}

TEST(RunTool, UsageErrorsSayWhatIsWrongAndEndWithStatus2) {
  const ToolRun run = RunArguments({"--frobnicate"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tessary: unknown option \"--frobnicate\"\n"
            "Try \"tessary --help\" for more information.\n");
}

TEST(RunTool, HelpAndVersionGoToStandardOutput) {
  const ToolRun help = RunArguments({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kHelpText);
  EXPECT_EQ(help.err, "");
  const ToolRun version = RunArguments({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Tessary V1.4\n");
}

}  // namespace
}  // namespace tessary::tools
