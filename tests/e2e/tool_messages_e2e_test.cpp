// Names from outside in the messages of the tools and of the viewer: on a terminal
// their control bytes show as escapes and never act on it; through a pipe they are
// written as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

constexpr const char* kTessary = TESSARY_BINARY;

// A name that would retitle the terminal's window: OSC 2, ended by BEL.
const std::string kName = "e\x1b]2;X\af";
const std::string kShownName = "e\\x1b]2;X\\x07f";
// A directory name that would clear the screen.
const std::string kBinName = "b\x1b[2Jin";
const std::string kShownBinName = "b\\x1b[2Jin";

struct MessageCase {
  const char* name;
  // The arguments after the binary; "DIR/" stands for the test's directory.
  std::vector<std::string> arguments;
  int status;
  // Part of a message line with every outside name as a terminal shows it, and the
  // same line as a pipe carries it.
  std::string onTerminal;
  std::string throughPipe;
};

std::string InDirectory(const TempDirectory& directory, const std::string& argument) {
  return argument.rfind("DIR/", 0) == 0 ? directory.PathOf(argument.substr(4)) : argument;
}

class ToolMessagesE2ETest : public testing::TestWithParam<MessageCase> {
 protected:
  void SetUp() override {
    directory_.Write(kName + ".tsy",
                     Document({"@Home", "Run |prog|.", "See <Gone>."}, EndMark::Absent));
    std::filesystem::create_directory(directory_.PathOf(kBinName));
    directory_.Write(kBinName + "/prog.com", "");
    ::chmod(directory_.PathOf(kBinName + "/prog.com").c_str(), 0755);
    directory_.Write("taken", "a file, not a directory");
  }

  std::vector<std::string> Arguments() const {
    std::vector<std::string> arguments = {kTessary};
    for (const std::string& argument : GetParam().arguments) {
      arguments.push_back(InDirectory(directory_, argument));
    }
    return arguments;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> Environment() const {
    return {{"PATH", directory_.PathOf(kBinName)}};
  }

  TempDirectory directory_;
};

TEST_P(ToolMessagesE2ETest, ATerminalSeesEscapesAndAPipeTheBytes) {
  const MessageCase& c = GetParam();
  {
    PtyOptions options;
    options.directory = directory_.Path();
    options.environment = Environment();
    options.columns = 132;
    PtyTerminal terminal(Arguments(), options);
    const std::optional<ExitStatus> status = terminal.WaitExit();
    ASSERT_TRUE(status) << terminal.ScreenText();
    EXPECT_EQ(status->code, c.status);
    EXPECT_TRUE(terminal.Contains(c.onTerminal)) << terminal.ScreenText();
    // Neither sequence reached the terminal as bytes it acts on.
    EXPECT_EQ(terminal.Output().find("\x1b]2;X"), std::string::npos);
    EXPECT_EQ(terminal.Output().find("\x1b[2Jin"), std::string::npos);
    EXPECT_EQ(terminal.Output().find('\a'), std::string::npos);
  }
  // Through a pipe, with names made whole (it runs in this process's directory).
  std::string throughPipe = c.throughPipe;
  for (std::size_t at; (at = throughPipe.find("DIR/")) != std::string::npos;) {
    throughPipe.replace(at, 4, directory_.Path() + "/");
  }
  std::vector<std::string> arguments = {"/usr/bin/env", "PATH=" + directory_.PathOf(kBinName)};
  for (const std::string& argument : Arguments()) arguments.push_back(argument);
  const DetachedRun run = RunDetached(arguments);
  EXPECT_EQ(run.status.code, c.status);
  EXPECT_NE((run.output + run.error).find(throughPipe), std::string::npos)
      << run.output << run.error;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolMessagesE2ETest,
    testing::Values(
        MessageCase{"CheckMessage",
                    {"--check", "DIR/" + kName + ".tsy"},
                    1,
                    kShownName + ".tsy:3:5: error: page link \"Gone\" names no page",
                    "DIR/" + kName + ".tsy:3:5: error: page link \"Gone\" names no page"},
        MessageCase{"CheckUnreadable",
                    {"--check", "DIR/" + kName + ".x/y"},
                    2,
                    "/" + kShownName + ".x/y: no such file",
                    "tessary: cannot read DIR/" + kName + ".x/y: no such file"},
        MessageCase{"DumpProgramPath",
                    {"--dump", "DIR/" + kName + ".tsy"},
                    0,
                    "/" + kShownBinName + "/prog.com)",
                    "[1] program \"prog\" (runs DIR/" + kBinName + "/prog.com)"},
        MessageCase{"DumpNoSuchPage",
                    {"--dump", "DIR/" + kName + ".tsy", "Other"},
                    1,
                    kShownName + ".tsy: no page is named \"Other\"",
                    kName + ".tsy: no page is named \"Other\""},
        MessageCase{"HtmlDirectory",
                    {"--html", "DIR/" + kName + ".tsy", "DIR/taken/" + kName},
                    2,
                    "/taken/" + kShownName + ": ",
                    "tessary: cannot make the directory DIR/taken/" + kName + ": "},
        MessageCase{"WriteIndexTarget",
                    {"--write-index", "DIR/" + kName + ".tsy", "DIR/none/" + kName + ".ndx"},
                    2,
                    "/none/" + kShownName + ".ndx",
                    "tessary: cannot write DIR/none/" + kName + ".ndx\n"},
        MessageCase{"UnknownOption",
                    {"--" + kName},
                    2,
                    "tessary: unknown option \"--" + kShownName + "\"",
                    "tessary: unknown option \"--" + kName + "\""}),
    [](const testing::TestParamInfo<MessageCase>& each) { return std::string(each.param.name); });

// The viewer's line on standard error, once it gave the terminal back: escaped on
// the terminal, as it is in a file.
TEST(ToolMessagesViewerE2ETest, TheLineThatNamesTheDocumentShowsItsControlBytesAsEscapes) {
  TempDirectory directory;
  PtyOptions options;
  options.directory = directory.Path();
  {
    PtyTerminal terminal({kTessary, "none" + kName}, options);
    const std::optional<ExitStatus> status = terminal.WaitExit();
    ASSERT_TRUE(status) << terminal.ScreenText();
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(terminal.Contains("tessary: none" + kShownName + ".tsy: no such file"))
        << terminal.ScreenText();
    EXPECT_EQ(terminal.Output().find("\x1b]2;X"), std::string::npos);
    ExpectRestored(terminal);
  }
  {
    // The same run with standard error to a file: the name as it is.
    PtyTerminal terminal(
        {"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>err.txt", kTessary, "none" + kName}, options);
    const std::optional<ExitStatus> status = terminal.WaitExit();
    ASSERT_TRUE(status) << terminal.ScreenText();
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(directory.Read("err.txt"), "tessary: none" + kName + ".tsy: no such file\n");
  }
}

// The terminal's type comes from the environment: a refusal shows it escaped too.
TEST(ToolMessagesViewerE2ETest, ATerminalTypeThatCannotBeUsedIsNamedWithEscapes) {
  TempDirectory directory;
  directory.Write("doc.tsy", Document({"@Home", "text"}, EndMark::Absent));
  PtyOptions options;
  options.directory = directory.Path();
  options.term = "xx" + kName;
  PtyTerminal terminal({kTessary, "doc"}, options);
  const std::optional<ExitStatus> status = terminal.WaitExit();
  ASSERT_TRUE(status) << terminal.ScreenText();
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(terminal.Contains("tessary: cannot use the terminal type \"xx" + kShownName + "\""))
      << terminal.ScreenText();
  EXPECT_EQ(terminal.Output().find("\x1b]2;X"), std::string::npos);
}

}  // namespace
}  // namespace tessary::e2e
