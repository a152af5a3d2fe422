/*
 * Checks the command line in two stages: ParseToolOptions alone, on tables of argument lists with
 * the request each must give, then RunTool on a parsed request, judged by its status and its two
 * output streams. Runs that need files take them from a ToolFixture, whose directory listing shows
 * afterwards what a run wrote or left behind. The statuses expected here are 0 for success, 1 for
 * a page list with nothing to print, and 2 for wrong usage or a file that cannot be read or
 * written.
 */
#include "tools/tool_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "document/page_record.h"
#include "tools/run_tool.h"
#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using Arguments = std::vector<std::string>;

// One command line and the whole request expected from it; error is empty unless tool is
// UsageError.
struct OptionCase {
  Arguments arguments;
  Tool tool;
  Arguments operands;
  std::string error;
};

TEST(ParseToolOptions, OptionsComeFirstAndEverythingElseGoesToTheViewer) {
  // Parsing stops at the first word that is no option, so in "guide /n1f --check" the last word is
  // an operand of the viewer. "--" is dropped and ends the options early, which lets "--odd name"
  // through as an operand. After --check, "--dump" is refused even behind an operand, while "-h"
  // is taken as a document name. A usage error carries no operands, even when some were given.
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
      {{"--write-index", "guide.tsy", "guide.ndx"},
       Tool::WriteIndex,
       {"guide.tsy", "guide.ndx"},
       ""},
      {{"--write-index", "guide.tsy"},
       Tool::UsageError,
       {},
       "usage: tessary --write-index DOC NDX"},
      {{"--list-pages", "guide"}, Tool::ListPages, {"guide"}, ""},
      {{"--list-pages", "--", "--a"}, Tool::ListPages, {"--a"}, ""},
      {{"--list-pages"}, Tool::UsageError, {}, "usage: tessary --list-pages DOC"},
      {{"--list-pages", "a", "b"}, Tool::UsageError, {}, "usage: tessary --list-pages DOC"},
      {{"--help"}, Tool::Help, {}, ""},
      {{"-h"}, Tool::Help, {}, ""},
      {{"-h", "x"}, Tool::UsageError, {}, "--help takes no operand"},
      {{"--", "-h"}, Tool::Viewer, {"-h"}, ""},
      {{"guide", "-h"}, Tool::Viewer, {"guide", "-h"}, ""},
      {{"--check", "-h"}, Tool::Check, {"-h"}, ""},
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
    // Brackets keep the argument boundaries visible in a failure: " [--] [--odd name]" is two
    // arguments, not three.
    for (const std::string& argument : test.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE(shown);
    const ToolRequest request = ParseToolOptions(test.arguments);
    EXPECT_EQ(request.tool, test.tool);
    EXPECT_EQ(request.operands, test.operands);
    EXPECT_EQ(request.error, test.error);
  }
}

TEST(ParseToolOptions, WatchAndNoWatchGoWithTheViewerOrCheck) {
  // The watch options combine with a tool instead of choosing one, so --watch may stand before
  // --check or right after it, but not behind an operand. With --dump both orders fail, with
  // different messages: "--watch --dump" is a wrong pair, "--dump --watch" an option in the wrong
  // place.
  const struct {
    std::vector<std::string> arguments;
    Tool tool;
    std::vector<std::string> operands;
    // Three states: nullopt means neither option was given, which the parser must keep apart from
    // an explicit false by --no-watch.
    std::optional<bool> watch;
    std::string error;
  } cases[] = {
      {{"guide"}, Tool::Viewer, {"guide"}, std::nullopt, ""},
      {{"--no-watch", "guide", "/n1f"}, Tool::Viewer, {"guide", "/n1f"}, false, ""},
      {{"--watch", "guide"}, Tool::Viewer, {"guide"}, true, ""},
      {{"--no-watch", "--", "--odd"}, Tool::Viewer, {"--odd"}, false, ""},
      {{"--no-watch"}, Tool::Viewer, {}, false, ""},
      {{"--check", "--watch", "a", "b"}, Tool::Check, {"a", "b"}, true, ""},
      {{"--watch", "--check", "a"}, Tool::Check, {"a"}, true, ""},
      {{"--check", "a"}, Tool::Check, {"a"}, std::nullopt, ""},
      {{"guide", "--no-watch"}, Tool::Viewer, {"guide", "--no-watch"}, std::nullopt, ""},
      {{"--check", "a", "--watch"},
       Tool::UsageError,
       {},
       std::nullopt,
       "\"--watch\" cannot follow --check (only one option at a time; \"--\" ends the options)"},
      {{"--watch", "--dump", "a"},
       Tool::UsageError,
       {},
       std::nullopt,
       "--watch goes with the viewer or --check only"},
      {{"--dump", "--watch", "a"},
       Tool::UsageError,
       {},
       std::nullopt,
       "\"--watch\" cannot follow --dump (only one option at a time; \"--\" ends the options)"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE(shown);
    const ToolRequest request = ParseToolOptions(c.arguments);
    EXPECT_EQ(request.tool, c.tool);
    EXPECT_EQ(request.operands, c.operands);
    EXPECT_EQ(request.watch, c.watch);
    EXPECT_EQ(request.error, c.error);
  }
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Parses and runs in a fresh, empty directory that is gone on return. It suits runs judged by
// status and text alone; a test that needs files before or after keeps its own fixture.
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
  // The parser's error text comes without the program name or the hint; RunTool adds both around
  // it.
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

// The records the viewer's builder writes: a page per page line, its text starting
// after that line, its line count up to the next page line (the last page's one
// fewer, as the builder counts); nothing of the preamble.
TEST(RunTool, WriteIndexWritesTheViewersRecordsWholeOrNotAtAll) {
  testing::ToolFixture fixture;
  // Line ends are mixed on purpose, since offsets count bytes. "Preamble\r\n" is 10 bytes and
  // "@Home\r\n" 7, so the text of Home starts at 17. Its two lines take 5 bytes each and "@Next\n"
  // 6, which puts the text of Next at 33.
  fixture.WriteFile("doc.tsy", "Preamble\r\n@Home\r\none\r\ntwo\r\n@Next\nlast\n");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunTool(ParseToolOptions({"--write-index", "doc.tsy", "built.ndx"}), fixture.Context(),
                    out, err),
            0);
  EXPECT_EQ(err.str(), "");
  std::string expected;
  for (const auto& [name, lines, offset] : {std::tuple{"Home", 2, 17}, std::tuple{"Next", 0, 33}}) {
    document::PageRecord record;
    record.name.Assign(name);
    record.lineCount = static_cast<std::uint8_t>(lines);
    record.textOffset = offset;
    const document::PackedPageRecord packed = document::PackPageRecord(record);
    // The index is the packed records end to end, in document order, with nothing before, between
    // or after them.
    expected.append(packed.begin(), packed.end());
  }
  EXPECT_EQ(fixture.ReadFile("built.ndx"), expected);
  // Listing the directory also shows that no temporary file outlived the write.
  EXPECT_EQ(fixture.Entries(), (std::vector<std::string>{"built.ndx", "doc.tsy"}));

  const ToolRun missing = RunArguments({"--write-index", "/nonexistent/doc.tsy", "x.ndx"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "tessary: cannot read /nonexistent/doc.tsy: no such file\n");

  std::ostringstream unwritable;
  // The output directory does not exist. The run must fail without creating it, and the index
  // written earlier must still be the only one.
  EXPECT_EQ(RunTool(ParseToolOptions({"--write-index", "doc.tsy", "no/such/dir/x.ndx"}),
                    fixture.Context(), out, unwritable),
            2);
  EXPECT_EQ(unwritable.str(), "tessary: cannot write no/such/dir/x.ndx\n");
  EXPECT_EQ(fixture.Entries(), (std::vector<std::string>{"built.ndx", "doc.tsy"}));
}

// make install runs it, often as root: a link planted where an index is about to be
// written (as at the name beside it that a plain writer would use) is never written
// through, and the new index replaces the old one whole.
TEST(RunTool, WriteIndexNeverWritesThroughAPlantedLink) {
  testing::ToolFixture fixture;
  fixture.WriteFile("doc.tsy", "@Home\r\none\r\n");
  fixture.WriteFile("victim", "precious");
  fixture.WriteFile("built.ndx", "old index");
  // The link's target is in the same directory, so a write through the link would show as changed
  // bytes in "victim".
  std::filesystem::create_symlink(fixture.PathOf("victim"), fixture.PathOf("built.ndx.new"));
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunTool(ParseToolOptions({"--write-index", "doc.tsy", "built.ndx"}), fixture.Context(),
                    out, err),
            0)
      << err.str();
  EXPECT_EQ(fixture.ReadFile("victim"), "precious");
  // One page line gives one record, so the size alone shows that nothing of "old index" remains.
  EXPECT_EQ(fixture.ReadFile("built.ndx").size(), document::kPageRecordSize);
  // The link must also survive as a link: the run neither removes it nor puts a file in its place.
  EXPECT_TRUE(std::filesystem::is_symlink(fixture.PathOf("built.ndx.new")));
  for (const std::string& entry : fixture.Entries()) {
    // The hyphen matters: "built.ndx" and the planted "built.ndx.new" are expected entries and do
    // not match this prefix.
    EXPECT_FALSE(entry.starts_with("built.ndx-")) << "a new index was left: " << entry;
  }
}

// The completion's question: each name once, in the document's order, as --dump
// takes it; names that cannot be typed or would act on a terminal are left out;
// the document is only read, and no index appears.
TEST(RunTool, ListPagesNamesEachTypablePageOnceAndWritesNothing) {
  struct ListCase {
    const char* what;
    std::string document;
    std::string out;
  };
  // Names are printed as they stand, one to a line, so blanks, quotes and "$(touch x)" need no
  // escaping here. In the second case 45 letters come out as 40. The encoding decides which bytes
  // pass: \x82 drops its name in a code page 437 document, while \xc3\xa9 is one accepted
  // character in a UTF-8 one.
  const ListCase cases[] = {
      {"pages in order, blanks kept, a repeated name once, the empty name left out",
       "Preamble\r\n@Main menu\r\nx\r\n@Keys\r\n@\r\n@Main menu\r\n@ two  blanks \r\n\x1a",
       "Main menu\nKeys\n two  blanks \n"},
      {"a name cut to its first 40 bytes, and one of shell characters",
       "@" + testing::Repeat("n", 45) + "\n@$(touch x) 'q' \"d\" *\nend\n",
       testing::Repeat("n", 40) + "\n$(touch x) 'q' \"d\" *\n"},
      {"code page 437: bytes beyond ASCII and controls left out",
       "@Caf\x82\r\n@Bell\x07\r\n@Esc\x1b[2J\r\n@Plain\r\ntext\r\n", "Plain\n"},
      {"UTF-8: characters kept, C1 and bidirectional controls left out",
       "@Caf\xc3\xa9\n@C1 \xc2\x9b\n@RLO \xe2\x80\xae\n@\xe6\x97\xa5\xe6\x9c\xac\ntext\n",
       "Caf\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac\n"},
      {"the last line a page line starts no page", "@Only\nline\n@Last", "Only\n"},
  };
  for (const ListCase& test : cases) {
    SCOPED_TRACE(test.what);
    // A new directory for each case, so the listing below can hold only that case's document.
    testing::ToolFixture fixture;
    fixture.WriteFile("doc.tsy", test.document);
    std::ostringstream out;
    std::ostringstream err;
    // The operand is "doc" and the file "doc.tsy": the extension is found by the tool.
    EXPECT_EQ(RunTool(ParseToolOptions({"--list-pages", "doc"}), fixture.Context(), out, err), 0);
    EXPECT_EQ(out.str(), test.out);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(fixture.Entries(), std::vector<std::string>{"doc.tsy"});
  }

  testing::ToolFixture fixture;
  fixture.WriteFile("empty.tsy", "no page here\n");
  fixture.WriteFile("lastonly.tsy", "text\r\n@Last");  // its only page line starts no page
  std::ostringstream out;
  std::ostringstream err;
  // A page line was seen but no page came of it, so the list is empty and the status 1, unlike the
  // document without page lines below, which succeeds.
  EXPECT_EQ(
      RunTool(ParseToolOptions({"--list-pages", "lastonly.tsy"}), fixture.Context(), out, err), 1);
  EXPECT_EQ(out.str(), "");
  // Without any page line the document is one page, named after it.
  EXPECT_EQ(RunTool(ParseToolOptions({"--list-pages", "empty.tsy"}), fixture.Context(), out, err),
            0);
  // Both runs share this stream; the first wrote nothing, so the text is the second's alone.
  EXPECT_EQ(out.str(), "empty\n");
  const ToolRun missing = RunArguments({"--list-pages", "/nonexistent/doc"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  // The message repeats the name as it was typed, with no extension added.
  EXPECT_EQ(missing.err, "tessary: cannot read /nonexistent/doc: no such file\n");
}

}  // namespace
}  // namespace tessary::tools
