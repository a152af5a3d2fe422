#include "tools/check/check_watch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/run_tool.h"
#include "tools/tool_fixture.h"
#include "tools/tool_options.h"

namespace tessary::tools {
namespace {

// --check --watch with a wait that edits the document in place of the user: each
// run prints the messages of the text as it then stands, under the line that says
// it ran again; the wait gets the files the names were read from, also for a name
// that could not be read.
TEST(CheckWatch, ChecksAgainAfterEveryChangeUntilTheWaitEnds) {
  testing::ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "See <Nowhere>."});
  const std::vector<std::string> edits = {
      "@Home\nSee <Elsewhere>.\n",
      "@Home\nAll is well.\n",
  };
  std::vector<std::vector<std::string>> waitedOn;
  ToolContext context = fixture.Context();
  context.changeWait = [&](const std::vector<std::string>& files, std::ostream&) {
    waitedOn.push_back(files);
    if (waitedOn.size() > edits.size()) return false;  // Ctrl-C
    fixture.WriteFile("doc.tsy", edits[waitedOn.size() - 1]);
    return true;
  };
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      RunTool(ParseToolOptions({"--check", "--watch", "doc", "missing"}), context, out, err);
  EXPECT_EQ(status, 0) << "Ctrl-C ends a watch as a success";

  const std::string text = out.str();
  const std::string again = std::string(kCheckedAgainLine) + "\n";
  const std::size_t second = text.find(again);
  ASSERT_NE(second, std::string::npos) << text;
  const std::size_t third = text.find(again, second + 1);
  ASSERT_NE(third, std::string::npos) << text;
  EXPECT_EQ(text.find(again, third + 1), std::string::npos) << text;
  const std::string first = text.substr(0, second);
  const std::string middle = text.substr(second, third - second);
  const std::string last = text.substr(third + again.size());
  EXPECT_NE(first.find("\"Nowhere\""), std::string::npos) << text;
  EXPECT_EQ(middle.find("\"Nowhere\""), std::string::npos) << text;
  EXPECT_NE(middle.find("\"Elsewhere\""), std::string::npos) << text;
  EXPECT_EQ(last.find("error"), std::string::npos) << text;
  // The unreadable name is said at each run.
  std::size_t said = 0;
  const std::string errors = err.str();
  for (std::size_t at = errors.find("cannot read"); at != std::string::npos;
       at = errors.find("cannot read", at + 1)) {
    ++said;
  }
  EXPECT_EQ(said, 3u) << errors;

  ASSERT_EQ(waitedOn.size(), 3u);
  const std::vector<std::string> expected = {
      fixture.PathOf("doc.tsy"), fixture.PathOf("missing.tsy"), fixture.PathOf("missing")};
  for (const std::vector<std::string>& files : waitedOn) EXPECT_EQ(files, expected);
}

}  // namespace
}  // namespace tessary::tools
