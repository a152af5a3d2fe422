// The tessary binary: the options are read before the command tail, and the
// tools print without setting up the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/process_run.h"
#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using testing::ProcessResult;
using testing::RunProcess;

// For each single run, not for a whole test.
constexpr int kTimeoutSeconds = 30;

// Takes the options alone and puts the program in front, where RunProcess expects it. The list is
// a copy, so the caller's stays as it was.
ProcessResult Tessary(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TESSARY_BINARY);
  return RunProcess(arguments, kTimeoutSeconds);
}

TEST(TessaryBinary, ToolsPrintWithoutTouchingTheTerminal) {
  testing::ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "See <Gone>."});
  const std::string document = fixture.PathOf("doc.tsy");

  const ProcessResult dump = Tessary({"--dump", document});
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out,
            "Home\nSee [1]Gone.\n\nLinks:\n[1] page \"Gone\" (no such page: shows the "
            "home page)\n");
  EXPECT_EQ(dump.err, "");

  const ProcessResult check = Tessary({"--check", document});
  // The same dead link counts differently: the dump only notes it and ends with 0, while the check
  // calls it an error and ends with 1.
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, document +
                           ":2:5: error: page link \"Gone\" names no page; following it shows "
                           "the home page\n");
  // Neither of the two runs above may leave a doc.ndx beside the document.
  EXPECT_FALSE(fixture.Exists("doc.ndx"));

  const ProcessResult version = Tessary({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Tessary V1.4\n");

  // -h is --help, without a terminal and without looking for a document "-h".
  const ProcessResult help = Tessary({"--help"});
  // Comparing the two outputs shows that the short form was read as the option; the search for the
  // usage line rules out that both are merely empty.
  const ProcessResult shortHelp = Tessary({"-h"});
  EXPECT_EQ(shortHelp.status, 0);
  EXPECT_EQ(shortHelp.out, help.out);
  EXPECT_NE(help.out.find("Usage: tessary"), std::string::npos);
  EXPECT_EQ(shortHelp.err, "");
}

TEST(TessaryBinary, UnknownOptionsAndUnreadableFilesEndWithStatus2) {
  // The message quotes the option as typed, and the standard output stays empty, so an error
  // cannot be mistaken for a result.
  const ProcessResult unknown = Tessary({"--colour", "1f"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "tessary: unknown option \"--colour\"\nTry \"tessary --help\" for more "
            "information.\n");

  // The check ends with 2 when it cannot read the document, apart from the 1 it gives for errors
  // found inside one.
  const ProcessResult missing = Tessary({"--check", "/nonexistent/doc.tsy"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "tessary: cannot read /nonexistent/doc.tsy: no such file\n");
}

}  // namespace
}  // namespace tessary::tools
