// The exported site in a real browser: headless Chromium reads the pages and the
// test follows a link by the address the browser parsed out of the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/export/html_export.h"
#include "tools/process_run.h"
#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using testing::ToolFixture;

// Exports a small document with RunHtml, loads the pages in headless Chromium and checks the DOM
// it serialises. FindChromium picks the executable and DumpDom runs it once for each page. The
// second page's file name comes out of the first page's dump, so the link is tested by following
// it. The export has to succeed before the browser is started, and where there is no Chromium the
// test is skipped.
constexpr int kBrowserTimeoutSeconds = 30;

// Tries the names in order and returns the first one found. An empty string means that neither was
// found, which the test turns into a skip.
std::string FindChromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    std::string path = testing::FindOnPath(name);
    if (!path.empty()) return path;
  }
  return {};
}

// The page's DOM as the browser built it, serialised.
std::string DumpDom(const std::string& chromium, const ToolFixture& fixture,
                    const std::string& file) {
  // The profile lives in the fixture's directory, so a run does not touch the user's own profile;
  // the successive dumps of one test share it.
  std::vector<std::string> arguments = {chromium,
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + fixture.PathOf("profile"),
                                        "--dump-dom"};
  // The browser's sandbox refuses to run as root.
  if (::geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.push_back("file://" + fixture.PathOf(file));
  const testing::ProcessResult result = testing::RunProcess(arguments, kBrowserTimeoutSeconds);
  // ASSERT_* cannot be used in a function that returns a value, so a failed run is only recorded
  // here and whatever it printed still goes back to the caller.
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(HtmlInBrowser, FollowsALinkToTheExportedPage) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "headless Chromium is not installed: install chromium";

  ToolFixture fixture;
  // The bytes \x01 and \x82 are code page 437; the pages must show them as U+263A and U+00E9 in
  // UTF-8.
  fixture.WriteDocument("doc.tsy", {"@Home", "Start with <Getting started>, or <Nowhere>.",
                                    "Tom & Jerry > |clock| \x01", "@<script>alert(1)",
                                    "@Getting started", "Welcome \x82 <Home>."});
  std::ostringstream err;
  ASSERT_EQ(RunHtml(fixture.Context(), "doc", "site", err), 0) << err.str();

  const std::string home = DumpDom(chromium, fixture, "site/index.html");
  EXPECT_NE(home.find("<h1>Home</h1>"), std::string::npos) << home;
  // The document's own text is text in the page, never markup.
  EXPECT_NE(home.find("Tom &amp; Jerry &gt; <code class=\"program\">clock</code> \xE2\x98\xBA"),
            std::string::npos)
      << home;
  std::smatch link;
  ASSERT_TRUE(std::regex_search(home, link, std::regex("<a href=\"([^\"]+)\">Getting started</a>")))
      << home;
  const std::string target = link[1].str();
  // The address must be a bare file name, which is what makes "site/" + target below the page that
  // the link leads to.
  EXPECT_EQ(target.find('/'), std::string::npos) << target;

  const std::string page = DumpDom(chromium, fixture, "site/" + target);
  EXPECT_NE(page.find("<title>Getting started - doc</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<h1>Getting started</h1>"), std::string::npos) << page;
  EXPECT_NE(page.find("Welcome \xC3\xA9 <a href=\"index.html\">Home</a>."), std::string::npos)
      << page;

  // The home page has no link to this page, so its file name is spelled out.
  const std::string hostile = DumpDom(chromium, fixture, "site/page-1-script-alert-1.html");
  EXPECT_NE(hostile.find("<h1>&lt;script&gt;alert(1)</h1>"), std::string::npos) << hostile;
  // The search leaves out the closing '>' so that a tag with attributes would be caught too; the
  // escaped heading does not match it.
  EXPECT_EQ(hostile.find("<script"), std::string::npos) << hostile;
}

}  // namespace
}  // namespace tessary::tools
