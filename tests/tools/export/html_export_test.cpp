/*
 * Exports documents written into a fixture directory and compares the exit status, messages,
 * directory entries and page text with what is expected. Most tests go through Export, which calls
 * RunHtml and collects its error stream; two call PageFileName and StyleSheet directly. The last
 * three put files, links or directories where the output goes before they export, to pin down how
 * names already there and failed writes are handled.
 */
#include "tools/export/html_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/export/html_text.h"
#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using testing::ToolFixture;
using Lines = std::vector<std::string>;

struct HtmlRun {
  int status = -1;
  std::string err;
};

// The name and directory are passed on as given, and the messages repeat them in that form:
// "taken", not the full path.
HtmlRun Export(const ToolFixture& fixture, const std::string& name, const std::string& directory) {
  std::ostringstream err;
  HtmlRun run;
  run.status = RunHtml(fixture.Context(), name, directory, err);
  run.err = err.str();
  return run;
}

TEST(HtmlExport, PagesLinkToThePagesTheViewerFinds) {
  ToolFixture fixture;
  // Home is record 0 and becomes index.html, and Second page is record 1. Nowhere matches no page,
  // so its link leads to index.html and is marked with the class "missing".
  fixture.WriteDocument("doc.tsy", {"@Home", "Go to <Second page> or <Nowhere>; run |clock.exe|.",
                                    "@Second page", "Back to <Home>."});
  ASSERT_EQ(Export(fixture, "doc", "site").status, 0);
  // The whole tree is compared, so a stray file fails the test as surely as an absent one.
  EXPECT_EQ(fixture.Entries(), (Lines{"doc.tsy", "site", "site/index.html",
                                      "site/page-1-second-page.html", "site/tessary.css"}));
  EXPECT_EQ(fixture.ReadFile("site/index.html"),
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Home - doc</title>\n<link rel=\"stylesheet\" href=\"tessary.css\">\n"
            "</head>\n<body>\n<main>\n<h1>Home</h1>\n"
            "<pre>Go to <a href=\"page-1-second-page.html\">Second page</a> or "
            "<a class=\"missing\" href=\"index.html\" title=\"no such page: the home page\">"
            "Nowhere</a>; run <code class=\"program\">clock.exe</code>.\n"
            "</pre>\n</main>\n</body>\n</html>\n");
  // This page ends with a paragraph that leads home; index.html has none.
  EXPECT_EQ(fixture.ReadFile("site/page-1-second-page.html"),
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Second page - doc</title>\n<link rel=\"stylesheet\" href=\"tessary.css\">\n"
            "</head>\n<body>\n<main>\n<h1>Second page</h1>\n"
            "<pre>Back to <a href=\"index.html\">Home</a>.\n</pre>\n"
            "<p class=\"home\"><a href=\"index.html\">Home</a></p>\n</main>\n</body>\n</html>\n");
}

TEST(HtmlExport, MarkupInTheDocumentIsTextAndNamesNeverLeaveTheDirectory) {
  ToolFixture fixture;
  // A link ends at its first '>', so <<script>alert(1)> links to the name "<script". No page has
  // that name, since the page is called "<script>alert(1)", and the rest of the line stays plain
  // text.
  fixture.WriteDocument(
      "doc.tsy",
      {"@Home", "<../../escape> <<script>alert(1)> <a/b\\c> <> <\x82\xE9> <Tom \"&\" Jerry's>",
       "Plain > & \" ' \x01 text", "@../../escape", "x", "@<script>alert(1)", "x", "@a/b\\c", "x",
       "@", "x", "@\x82\xE9", "x", "@Tom \"&\" Jerry's", "x"});
  ASSERT_EQ(Export(fixture, "doc", "site").status, 0);
  // The record number keeps the names apart even when nothing of a page's name can be used: the
  // empty name gives page-4.html and the two accented bytes give page-5.html.
  EXPECT_EQ(fixture.Entries(),
            (Lines{"doc.tsy", "site", "site/index.html", "site/page-1-escape.html",
                   "site/page-2-script-alert-1.html", "site/page-3-a-b-c.html", "site/page-4.html",
                   "site/page-5.html", "site/page-6-tom-jerry-s.html", "site/tessary.css"}));

  const std::string home = fixture.ReadFile("site/index.html");
  EXPECT_NE(home.find("<pre><a href=\"page-1-escape.html\">../../escape</a> "
                      "<a class=\"missing\" href=\"index.html\" title=\"no such page: the "
                      "home page\">&lt;script</a>alert(1)&gt; "
                      "<a href=\"page-3-a-b-c.html\">a/b\\c</a> <a href=\"page-4.html\"></a> "
                      "<a href=\"page-5.html\">\xC3\xA9\xCE\x98</a> "
                      "<a href=\"page-6-tom-jerry-s.html\">Tom &quot;&amp;&quot; "
                      "Jerry&#39;s</a>\n"
                      "Plain &gt; &amp; &quot; &#39; \xE2\x98\xBA text\n</pre>"),
            std::string::npos)
      << home;
  const std::string script = fixture.ReadFile("site/page-2-script-alert-1.html");
  EXPECT_NE(script.find("<title>&lt;script&gt;alert(1) - doc</title>"), std::string::npos);
  EXPECT_NE(script.find("<h1>&lt;script&gt;alert(1)</h1>"), std::string::npos);
  EXPECT_EQ(script.find("<script"), std::string::npos);
}

TEST(HtmlExport, AUtf8DocumentIsWrittenAsItsCharacters) {
  ToolFixture fixture;
  // The byte-order mark does not show in the output. On the second line U+0085, U+202E and the
  // ill-formed byte FF each become U+FFFD, while \x01 becomes U+2401 and not the smiling face it
  // is in a code page 437 document.
  fixture.WriteFile("doc.tsy",
                    "\xEF\xBB\xBF@Caf\xC3\xA9\r\n"
                    "\xE4\xB8\xAD <R\xC3\xA9sum\xC3\xA9> \xC2\x85\xE2\x80\xAE\xFF\x01\r\n"
                    "@R\xC3\xA9sum\xC3\xA9\r\nx\r\n\x1A");
  ASSERT_EQ(Export(fixture, "doc", "site").status, 0);
  // Controls, bidirectional ones included, and ill-formed bytes show as the
  // viewer shows them.
  EXPECT_EQ(
      fixture.ReadFile("site/index.html"),
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Caf\xC3\xA9 - doc</title>\n<link rel=\"stylesheet\" href=\"tessary.css\">\n"
      "</head>\n<body>\n<main>\n<h1>Caf\xC3\xA9</h1>\n"
      "<pre>\xE4\xB8\xAD <a href=\"page-1-r-sum.html\">R\xC3\xA9sum\xC3\xA9</a> "
      "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x90\x81\n</pre>\n</main>\n</body>\n</html>\n");
  // Only the file name loses the accented letters: each one counts as a separator and the last
  // leaves no hyphen behind, so the name becomes "r-sum" while the heading keeps it whole.
  EXPECT_NE(fixture.ReadFile("site/page-1-r-sum.html").find("<h1>R\xC3\xA9sum\xC3\xA9</h1>"),
            std::string::npos);
}

TEST(HtmlExport, FileNamesOfPages) {
  // Record 0 is index.html whatever its name. For the others letters become lower case, a run of
  // other characters becomes one hyphen with none at either end, and the name part is cut to 32
  // characters, so 40 times Z gives 32 times z.
  const struct {
    std::uint32_t record;
    std::string name;
    std::string file;
  } cases[] = {
      {0, "../anything", "index.html"},
      {1, "Getting started", "page-1-getting-started.html"},
      {2, "..", "page-2.html"},
      {3, "/etc/passwd", "page-3-etc-passwd.html"},
      {4, "  Spaced  out  ", "page-4-spaced-out.html"},
      {1303, std::string(40, 'Z'), "page-1303-" + std::string(32, 'z') + ".html"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(PageFileName(test.record, test.name), test.file) << test.name;
  }
}

TEST(HtmlExport, StyleSheetTakesTheViewersColours) {
  viewer::ColourScheme colours;  // 1B text, 1E links, 6E highlight, border 3
  // The low four bits of a colour byte pick the text and the bits above them the background: 6E is
  // colour 14, #ffff55, on colour 6, #aa5500.
  const std::string standard = StyleSheet(colours);
  EXPECT_NE(standard.find("background: #00aaaa;"), std::string::npos);
  EXPECT_NE(standard.find("color: #55ffff; background: #0000aa;"), std::string::npos);
  EXPECT_NE(standard.find("color: #ffff55; background: #0000aa;"), std::string::npos);
  EXPECT_NE(standard.find("color: #ffff55; background: #aa5500;"), std::string::npos);
  // The blink bit is no background colour: 9E is yellow on blue.
  colours.normal = 0x70;
  // Without its top bit the background 9 becomes 1, so the link gets #0000aa as it did with 1E.
  colours.link = 0x9E;
  const std::string other = StyleSheet(colours);
  EXPECT_NE(other.find("color: #000000; background: #aaaaaa;"), std::string::npos) << other;
  EXPECT_NE(other.find("a, code.program { font: inherit; text-decoration: none; color: #ffff55; "
                       "background: #0000aa; }"),
            std::string::npos)
      << other;
}

TEST(HtmlExport, FailuresAndTheirExitStatuses) {
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "text"});
  fixture.WriteDocument("empty.tsy", {"no page"});
  fixture.WriteFile("lastonly.tsy", "text\r\n@Last");  // its only page line starts no page
  fixture.WriteFile("taken", "a file");

  // Missing parent directories are made along with the last one.
  EXPECT_EQ(Export(fixture, "doc", "deep/er/site").status, 0);
  EXPECT_TRUE(fixture.Exists("deep/er/site/index.html"));

  const HtmlRun onFile = Export(fixture, "doc", "taken");
  EXPECT_EQ(onFile.status, 2);
  // rfind with position 0 matches only at the start, so the reason that follows the prefix is left
  // open.
  EXPECT_EQ(onFile.err.rfind("tessary: cannot make the directory taken: ", 0), 0u) << onFile.err;
  const HtmlRun noPage = Export(fixture, "lastonly", "out");
  EXPECT_EQ(noPage.status, 1);
  EXPECT_EQ(noPage.err, "tessary: lastonly.tsy: the document has no page\n");
  // A document without a page fails before the output directory is made. Its status is 1, while
  // files that cannot be read or written give 2.
  EXPECT_FALSE(fixture.Exists("out"));
  // Without any page line the whole text is the home page.
  const HtmlRun whole = Export(fixture, "empty", "site");
  EXPECT_EQ(whole.status, 0) << whole.err;
  ASSERT_TRUE(fixture.Exists("site/index.html")) << ::testing::PrintToString(fixture.Entries());
  EXPECT_NE(fixture.ReadFile("site/index.html").find("no page"), std::string::npos);
  EXPECT_EQ(Export(fixture, "absent", "out").status, 2);
  EXPECT_FALSE(fixture.Exists("doc.ndx"));
}

// lstat looks at the name itself. stat would follow a symbolic link and report the regular file
// behind it, hiding a link that was left in place. A name that does not exist gives false.
bool IsRegularNotLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(HtmlExport, NamesPlantedInTheDirectoryAreReplacedNeverWrittenThrough) {
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "See <Second>.", "@Second", "x"});
  fixture.WriteFile("home/bashrc", "secret");
  fixture.WriteFile("home/notes", "notes");
  // This file makes the directory exist before the links are planted in it, and the export must
  // leave it there.
  fixture.WriteFile("site/.keep", "");
  const std::string site = fixture.PathOf("site");
  // A link to a file, a link to a file that does not exist yet, a hard link.
  ASSERT_EQ(::symlink("../home/bashrc", (site + "/index.html").c_str()), 0);
  // A relative target is resolved from the directory that holds the link, so ../home is the
  // fixture's home directory.
  ASSERT_EQ(::symlink("../home/profile", (site + "/tessary.css").c_str()), 0);
  ASSERT_EQ(::link(fixture.PathOf("home/notes").c_str(), (site + "/page-1-second.html").c_str()),
            0);

  const HtmlRun run = Export(fixture, "doc", "site");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(fixture.ReadFile("home/bashrc"), "secret");
  // A hard link shares its contents with the other name and looks like a regular file to lstat, so
  // only the unchanged text here shows that the page was not written through it.
  EXPECT_EQ(fixture.ReadFile("home/notes"), "notes");
  EXPECT_EQ(fixture.Entries(),
            (Lines{"doc.tsy", "home", "home/bashrc", "home/notes", "site", "site/.keep",
                   "site/index.html", "site/page-1-second.html", "site/tessary.css"}))
      << "the dangling link's target is never made, and no temporary file is left";
  for (const char* name : {"site/index.html", "site/page-1-second.html", "site/tessary.css"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsRegularNotLink(fixture.PathOf(name)));
  }
  EXPECT_EQ(fixture.ReadFile("site/index.html").rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(fixture.ReadFile("site/tessary.css").find("background"), std::string::npos);
}

TEST(HtmlExport, AFileThatCannotBeWrittenIsNamedAndLeavesNoTemporaryFile) {
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "See <Second>.", "@Second", "x"});
  // A directory where the second page goes: the new file cannot take its name.
  fixture.WriteFile("site/page-1-second.html/inside", "kept");
  const HtmlRun run = Export(fixture, "doc", "site");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tessary: cannot write site/page-1-second.html\n");
  // The failure does not undo index.html, but no tessary.css is there after it.
  EXPECT_EQ(fixture.Entries(),
            (Lines{"doc.tsy", "site", "site/index.html", "site/page-1-second.html",
                   "site/page-1-second.html/inside"}));
}

TEST(HtmlExport, AWriteCutShortByTheFileSizeLimitFailsAndLeavesTheOldPage) {
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", testing::Repeat("long text ", 7)});
  fixture.WriteFile("site/index.html", "old page");
  // The child has its own copy of memory, so its message has to come back through a pipe; its
  // status comes back as the exit status.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  // In a child, so that the limit ends with it: the write fails as on a full disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves by _exit, so neither the rest of the test nor the destructor of its fixture
  // copy runs in it, and the directory stays for the parent to inspect.
  if (child == 0) {
    ::close(pipe[0]);
    // The page's text alone is 70 characters, more than the 64 bytes allowed. The limit applies to
    // files and not to pipes, so the message still gets through.
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const HtmlRun run = Export(fixture, "doc", "site");
    const ssize_t ignored = ::write(pipe[1], run.err.data(), run.err.size());
    static_cast<void>(ignored);
    ::_exit(run.status);
  }
  ::close(pipe[1]);
  std::string err;
  char buffer[256];
  // read returns 0 only when every write end is closed, so the parent has to close its own first
  // or this loop would never end.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
    err.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Going over the limit raises SIGXFSZ, which by default kills the process. The child must exit
  // normally instead, with the status RunHtml returned.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(err, "tessary: cannot write site/index.html\n");
  // The old page must survive whole: a write that fails halfway may neither truncate it nor leave
  // a partial file beside it.
  EXPECT_EQ(fixture.ReadFile("site/index.html"), "old page");
  EXPECT_EQ(fixture.Entries(), (Lines{"doc.tsy", "site", "site/index.html"}));
}

}  // namespace
}  // namespace tessary::tools
