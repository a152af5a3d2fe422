/*
 * Runs the document check over documents written into a fixture directory and compares its
 * messages, error output and exit status word for word. A helper runs the check on string streams
 * and splits the output into lines, so the tests compare whole lists in their order. A table pairs
 * small documents with their messages; the tests after it set up what needs more: long chains of
 * pages, search paths, file modes and owners, several names at once, and files that are not
 * regular. The status is 0 without errors, 1 with an error in a document and 2 when a document
 * could not be read.
 */
#include "tools/check/document_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/document_bytes.h"
#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using testing::Repeat;
using testing::ToolFixture;
using Lines = std::vector<std::string>;

using test_support::Document;
using test_support::EndMark;

// The status starts at -1, a value no test expects, so one that was never set cannot pass for a
// result.
struct CheckRun {
  int status = -1;
  Lines out;
  std::string err;
};

// Findings about a document arrive on out and failures to read one on err. The context is taken
// from the fixture at each call, so a test can change the environment between two runs.
CheckRun Check(const ToolFixture& fixture, const std::vector<std::string>& names) {
  std::ostringstream out;
  std::ostringstream err;
  CheckRun run;
  run.status = RunCheck(fixture.Context(), names, out, err);
  std::istringstream lines(out.str());
  // getline drops the line feed and adds no empty line after the last one, so a run without
  // messages gives an empty list.
  for (std::string line; std::getline(lines, line);) run.out.push_back(line);
  run.err = err.str();
  return run;
}

// The expected lines are the whole output in order, and an empty list means that nothing may be
// said. The status stands apart from them because warnings alone leave it at 0.
struct CheckCase {
  const char* what;
  std::string bytes;
  Lines expected;
  int status;
};

// One small document for every kind of message, with the exit status it gives.
// The fixture directory holds clock.com and job.bat; there is no PATH, COMSPEC or
// SHELL, so the program search looks in the fixture directory alone.
std::vector<CheckCase> CheckCases() {
  // The link on the home page matters: without it the page would draw the warning that no link
  // reaches it.
  std::vector<std::string> tall = {"@Home", "<Tall>", "@Tall"};
  for (int n = 1; n <= 300; ++n) tall.push_back("line " + std::to_string(n));
  Lines crowded = {"@Home"};
  // Nine lines of five links make 45 on one screen, so 5 are past the limit of 40. They all name
  // an existing page, which leaves the count as the one thing to report.
  for (int n = 0; n < 9; ++n) crowded.push_back("<Home> <Home> <Home> <Home> <Home>");
  // 36 lines: two screens of 36 links at 25 rows, one of 72 at 43 rows.
  Lines twoLinkRows = {"@Home"};
  // A screen at 25 rows takes 18 of these lines, which is 36 links and under the limit; at 43 rows
  // all 36 lines fit, and 72 links exceed it by 32.
  for (int n = 0; n < 36; ++n) twoLinkRows.push_back("<Home> <Home>");
  Lines lastLineUncounted = {"@Home", "<Last>", "@Last"};
  // The nineteenth line is one more than a screen of 25 rows takes, and it is also the last of a
  // document that ends without a mark.
  for (int n = 1; n <= 19; ++n) lastLineUncounted.push_back("l" + std::to_string(n));
  // Used for a link and for its page name: both are cut to the same 40 characters, so the link
  // still finds the page and only the lengths are reported.
  const std::string name45 = Repeat("A", 45);

  return {
      {"a clean document",
       Document({"Preamble", "@Home", "Go <Second>.", "@Second", "<Home>"}),
       {},
       0},
      {"a page link to no page",
       Document({"@Home", "See <Nowhere> and <Second>.", "@Second", "<Home>"}),
       {"doc.tsy:2:5: error: page link \"Nowhere\" names no page; following it shows the home "
        "page"},
       1},
      {"a later page of the same name",
       Document({"@Home", "<Twin>", "@Twin", "<Home>", "@Twin", "second"}),
       {"doc.tsy:5:1: error: page \"Twin\" has the same name as the page at line 3; links lead "
        "to that one, so this page cannot be reached"},
       1},
      {"names that agree in their first 40 characters",
       Document({"@Home", "<" + Repeat("n", 40) + ">", "@" + Repeat("n", 40) + "1", "<Home>",
                 "@" + Repeat("n", 40) + "2", "x"}),
       {"doc.tsy:3:42: warning: page name is 41 characters long; only its first 40 count",
        "doc.tsy:5:1: error: page \"" + Repeat("n", 40) +
            "\" has a name whose first 40 characters are those of the page at line 3; links "
            "lead to that one, so this page cannot be reached",
        "doc.tsy:5:42: warning: page name is 41 characters long; only its first 40 count"},
       1},
      {"link texts and page names past 40 characters",
       Document({"@Home", "<" + name45 + ">", "|" + Repeat("p", 42) + "|", "@" + name45, "<Home>"}),
       {"doc.tsy:2:1: warning: link text is 45 characters long; only its first 40 show and "
        "count",
        "doc.tsy:3:1: warning: link text is 42 characters long; only its first 40 show and "
        "count",
        "doc.tsy:3:1: warning: program link \"" + Repeat("p", 40) +
            "\": the launch search finds no such program in the current directory or along "
            "PATH",
        "doc.tsy:4:42: warning: page name is 45 characters long; only its first 40 count"},
       0},
      // A line that exactly fills the window keeps to its row: nothing to say.
      {"lines past 80 characters, cut to the window, or filling it",
       Document({"@Home", Repeat("x", 81), Repeat("y", 77), Repeat("z", 76),
                 "<" + Repeat("v", 74) + ">"}),
       {"doc.tsy:2:81: error: line is 81 characters long; the viewer reads only the first 80",
        ("doc.tsy:3:77: warning: line is 77 characters long, longer than the window's 76 "
         "columns: its end is not shown"),
        ("doc.tsy:5:1: warning: link text is 74 characters long; only its first 40 show and "
         "count"),
        "doc.tsy:5:1: error: page link \"" + Repeat("v", 40) +
            "\" names no page; following it shows the home page"},
       1},
      // "Next" goes on while the page does: every line of these is shown.
      {"a page past 255 text lines", Document(tall), {}, 0},
      {"a last line without an end-of-file mark",
       Document(lastLineUncounted, EndMark::Absent),
       {},
       0},
      {"a screen of more than 40 links",
       Document(crowded),
       {"doc.tsy:2:1: error: screen 1 of page \"Home\" holds 45 links at 25 rows; only 40 can "
        "be chosen, so the last 5 links of its text cannot be followed"},
       1},
      {"a screen of more than 40 links only at 43 rows",
       Document(twoLinkRows),
       {"doc.tsy:2:1: error: screen 1 of page \"Home\" holds 72 links at 43 rows; only 40 can "
        "be chosen, so the last 32 links of its text cannot be followed"},
       1},
      {"program-link markup read as plain text or as a page link",
       Document({"@Home", "see |A| and <Home>", "|Tool| see x>", "|clock|", "|job.bat|"}),
       {"doc.tsy:2:5: warning: program link \"|A|\" shows as plain text, bars included: a "
        "\"<\" later on the line opens the link instead",
        "doc.tsy:3:1: warning: \"|\" opens a link that the \">\" at column 13 closes: it is a "
        "page link to \"Tool| see x\", not a program link",
        "doc.tsy:3:1: error: page link \"Tool| see x\" names no page; following it shows the "
        "home page",
        "doc.tsy:5:1: warning: program link \"job.bat\" finds \"job.bat\", which would not "
        "start: a batch file needs COMSPEC or SHELL, and a full path may have at most 80 "
        "characters"},
       1},
      {"page-link markup read as a program link",
       Document({"@Home", "<clock|def", "<clock", "|clock"}),
       {"doc.tsy:2:1: warning: \"<\" opens a link that no \">\" closes: the \"|\" at column 7 "
        "makes it the program link \"clock\"",
        "doc.tsy:3:1: warning: \"<\" opens a link that nothing closes: the rest of the line "
        "becomes the program link \"clock\"",
        "doc.tsy:4:1: warning: \"|\" opens a link that nothing closes: the rest of the line "
        "becomes the program link \"clock\""},
       0},
      {"a page that no link from the home page reaches",
       Document({"@Home", "text", "@Island", "<Home>"}),
       {"doc.tsy:3:1: warning: page \"Island\" is not reached by any link from the home page"},
       0},
      {"a page line that is the last line",
       Document({"@Home", "<Home>", "@Trailer"}, EndMark::Absent),
       {"doc.tsy:3:1: warning: page line is the document's last line, so it starts no page"},
       0},
      // Its text is the one page's, checked as any page's is.
      {"no page line",
       Document({"just text", Repeat("x", 77), "<Nowhere>"}),
       {"doc.tsy:1:1: warning: document has no page line (no line begins with \"@\"): the "
        "viewer shows all of its text as one page",
        "doc.tsy:2:77: warning: line is 77 characters long, longer than the window's 76 "
        "columns: its end is not shown",
        "doc.tsy:3:1: error: page link \"Nowhere\" names no page; following it shows the home "
        "page"},
       1},
      {"an empty file",
       "",
       {"doc.tsy:1:1: warning: document has no page line (no line begins with \"@\"): the "
        "viewer shows all of its text as one page"},
       0},
      {"the only page line last",
       Document({"text", "@Last"}, EndMark::Absent),
       {"doc.tsy:2:1: error: document has no page: its only page line is its last line, which "
        "starts no page"},
       1},
      {"bytes that write over text or ring the bell",
       Document({"@Home", "<Home>\b\bJust text", "SAFE\rEVIL", "ding\a", "cr at end\r"}),
       {"doc.tsy:2:7: warning: backspace moves the cursor back, so the text after it is drawn "
        "over text already shown",
        "doc.tsy:2:8: warning: backspace moves the cursor back, so the text after it is drawn "
        "over text already shown",
        "doc.tsy:3:5: warning: carriage return without a line feed moves the cursor to the "
        "row's start, so the text after it is drawn over text already shown",
        "doc.tsy:4:5: warning: bell character rings the bell each time the screen is drawn",
        "doc.tsy:5:10: warning: carriage return without a line feed moves the cursor to the "
        "row's start, so the text after it is drawn over text already shown"},
       0},
      // The viewer reads LF as it reads CR LF: nothing to say about either.
      {"lines ended by a line feed alone",
       Document({"@Home", "one", "two"}, EndMark::Present, "\n"),
       {},
       0},
      {"lengths in a document of LF lines",
       Document(
           {"@Home", Repeat("x", 81), "<" + Repeat("n", 40) + ">", "@" + Repeat("n", 41), "<Home>"},
           EndMark::Present, "\n"),
       {"doc.tsy:2:81: error: line is 81 characters long; the viewer reads only the first 80",
        "doc.tsy:4:42: warning: page name is 41 characters long; only its first 40 count"},
       1},
      // A UTF-8 document is measured in the cells its characters take, its columns
      // counted in characters, its names in bytes.
      {"a UTF-8 document with a byte-order mark before its first page line",
       "\xEF\xBB\xBF" + Document({"@R\xC3\xA9sum\xC3\xA9", "Caf\xC3\xA9 <Zweite>", "@Zweite",
                                  "<R\xC3\xA9sum\xC3\xA9> \xE4\xB8\xAD"}),
       {},
       0},
      {"ill-formed UTF-8 after a byte-order mark",
       "\xEF\xBB\xBF" + Document({"@Home", "\xC3\xA9t\xC3\xA9 \xFF and \xE2\x82", "ok",
                                  "\xC2\x85 \xE2\x80\xAE"}),
       {"doc.tsy:2:5: error: bytes that are no UTF-8 character show as \"\xEF\xBF\xBD\""},
       1},
      // Without the mark, a byte that is no UTF-8 makes the document code page 437.
      {"bytes that are no UTF-8 without a byte-order mark",
       Document({"@Home", "\xC3\xA9 \xFF"}),
       {},
       0},
      {"UTF-8 lines measured in cells",
       Document({"@Home", Repeat("\xE4\xB8\xAD", 39), Repeat("\xC3\xA9", 80),
                 Repeat("\xC3\xA9", 81), Repeat("\xE4\xB8\xAD", 38), Repeat("\xC3\xA9", 76),
                 "e\xCC\x81" + Repeat("x", 75)}),
       {("doc.tsy:2:39: warning: line is 78 columns wide, longer than the window's 76 columns: "
         "its end is not shown"),
        ("doc.tsy:3:77: warning: line is 80 characters long, longer than the window's 76 "
         "columns: its end is not shown"),
        "doc.tsy:4:81: error: line is 81 characters long; the viewer reads only the first 80"},
       1},
      // 39 letters and an é: 41 bytes, cut to 40 alike in the link and the page name.
      {"UTF-8 names past 40 bytes",
       Document({"@Home", "<" + Repeat("a", 39) + "\xC3\xA9> x", "@" + Repeat("a", 39) + "\xC3\xA9",
                 "<Home>"}),
       {"doc.tsy:2:1: warning: link text is 41 bytes long; only its first 40 bytes show and "
        "count",
        "doc.tsy:3:1: warning: page name is 41 bytes long; only its first 40 bytes count"},
       0},
      {"a UTF-8 page link to no page",
       Document({"@Home", "\xE4\xB8\xAD <Caf\xC3\xA9>"}),
       {"doc.tsy:2:3: error: page link \"Caf\xC3\xA9\" names no page; following it shows the "
        "home page"},
       1},
  };
}

TEST(CheckDocument, ReportsEveryKindOfMessageWithItsExitStatus) {
  for (const CheckCase& test : CheckCases()) {
    // A mismatch does not stop the loop, so the trace is what tells which document a failure
    // belongs to.
    SCOPED_TRACE(test.what);
    // A new fixture for each case keeps the files of one document out of the program search of the
    // next.
    ToolFixture fixture;
    // With this file the link to clock is found and draws no message. The batch file below is
    // found too, but without COMSPEC or SHELL it would not start, which is a warning of its own.
    fixture.WriteFile("clock.com", "");
    fixture.WriteFile("job.bat", "");
    // The bytes go in as they stand, so a case can hold an empty file, a byte-order mark or lines
    // ended by LF.
    fixture.WriteFile("doc.tsy", test.bytes);
    const CheckRun run = Check(fixture, {"doc.tsy"});
    // Columns count from 1 and often point at the first character that is lost. A page name of 41
    // or 45 characters is reported at column 42, because the "@" takes column 1 and the 40 that
    // count end at column 41. A line of 81 characters is reported at 81, one of 77 at 77, the
    // first column past the window's 76. In UTF-8, 39 wide characters take 78 cells but are
    // reported at column 39, since 38 of them fill the window.
    EXPECT_EQ(run.out, test.expected);
    // One error among the messages is enough for 1; a document with nothing but warnings keeps 0.
    EXPECT_EQ(run.status, test.status);
    // The error stream is for documents that cannot be read, so it stays empty here however many
    // messages there are.
    EXPECT_EQ(run.err, "");
  }
}

TEST(CheckDocument, PagesPastTheFirstIndexChunkAreReachedAndTheirDuplicatesFound) {
  // Each page links to the next, past the 1304 records of the index's first chunk;
  // a last page repeats the name of an early one.
  Lines lines;
  for (int n = 0; n < 1306; ++n) {
    lines.push_back("@P" + std::to_string(n));
    // The pages form one chain, and the last links back to P0. Each is reached only through the
    // one before it, so a lookup that failed past the first chunk would add messages about a
    // missing page or unreached ones.
    lines.push_back("<P" + std::to_string(n < 1305 ? n + 1 : 0) + ">");
  }
  lines.push_back("@P5");
  lines.push_back("<P0>");
  ToolFixture fixture;
  fixture.WriteFile("doc.tsy", Document(lines));
  const CheckRun run = Check(fixture, {"doc.tsy"});
  // The duplicate is the one thing reported, and the line it names is that of the first P5, found
  // from the far end of the index.
  EXPECT_EQ(run.out, (Lines{"doc.tsy:2613:1: error: page \"P5\" has the same name as the page at "
                            "line 11; links lead to that one, so this page cannot be reached"}));
  EXPECT_EQ(run.status, 1);
}

TEST(CheckDocument, ProgramLinksAreSearchedAsTheViewerSearchesThem) {
  ToolFixture fixture;
  fixture.WriteFile("bin/tool.exe", "");
  fixture.WriteFile("job.bat", "");
  // No program is called tool.txt; that its link draws no message shows that the search finds
  // tool.exe for it.
  fixture.WriteFile("doc.tsy", Document({"@Home", "|tool.txt|", "|job|", "|nothing|"}));
  fixture.environment["PATH"] = fixture.PathOf("bin");
  // Lets the batch file start, so the link to job draws no message either.
  fixture.environment["COMSPEC"] = "/bin/sh";
  EXPECT_EQ(Check(fixture, {"doc.tsy"}).out,
            (Lines{"doc.tsy:4:1: warning: program link \"nothing\": the launch search finds no "
                   "such program in the current directory or along PATH"}));

  // The program in bin is found through PATH alone and is now missing, while job.bat lies in the
  // current directory and is still found.
  fixture.environment.erase("PATH");
  EXPECT_EQ(Check(fixture, {"doc.tsy"}).out,
            (Lines{"doc.tsy:2:1: warning: program link \"tool.txt\": the launch search finds "
                   "no such program in the current directory or along PATH",
                   "doc.tsy:4:1: warning: program link \"nothing\": the launch search finds no "
                   "such program in the current directory or along PATH"}));
}

// What the viewer would pass over is said at the link, the reason with it; a name
// with a NUL byte is an error at the byte, and the byte never reaches the output.
TEST(CheckDocument, ProgramLinksSayWhatTheSearchPassesOverAndANulRunsNothing) {
  using namespace std::string_literals;
  ToolFixture fixture;
  // Its mode is set to 0664 next, which lets the group write to it; that already counts as
  // writable by others.
  fixture.WriteFile("tool.exe", "");
  ::chmod(fixture.PathOf("tool.exe").c_str(), 0664);
  // A second program of the same name further along PATH: the search goes on to it after passing
  // over the first, so the link gets one warning and not the one about finding nothing.
  fixture.WriteFile("bin/tool.com", "");
  // Nothing else answers to this name, so its link gets two warnings: the file passed over, then
  // the search that ends empty.
  fixture.WriteFile("lone.bat", "");
  ::chmod(fixture.PathOf("lone.bat").c_str(), 0646);
  // A program whose name is the part before the NUL. If the name were cut at that byte, this file
  // would be found and no error reported.
  fixture.WriteFile("show", "");
  ::chmod(fixture.PathOf("show").c_str(), 0755);
  // The s suffix makes a string of the literal's full length; without it the text would end at the
  // NUL and the rest of the line would be lost.
  fixture.WriteFile("doc.tsy", Document({"@Home", "|tool|", "|lone|", "Read |show\0 me.txt|"s}));
  fixture.environment["PATH"] = fixture.PathOf("bin");
  const CheckRun run = Check(fixture, {"doc.tsy"});
  // The NUL is the eleventh character of its line, after "Read " and "|show", and the message
  // gives that column instead of the start of the link at 6. In the printed name a space stands in
  // its place, next to the space that was there already.
  EXPECT_EQ(run.out,
            (Lines{"doc.tsy:2:1: warning: program link \"tool\": the launch search passes over \"" +
                       fixture.PathOf("tool.exe") + "\": writable by others",
                   "doc.tsy:3:1: warning: program link \"lone\": the launch search passes over \"" +
                       fixture.PathOf("lone.bat") + "\": writable by others",
                   "doc.tsy:3:1: warning: program link \"lone\": the launch search finds no such "
                   "program in the current directory or along PATH that it may run",
                   "doc.tsy:4:11: error: program link \"show  me.txt\" holds a NUL byte, which no "
                   "program name can hold: following it runs nothing"}));
  // The NUL byte is the one error; what the search passes over or does not find is a warning and
  // would leave 0.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
}

// A co-user's DATE.BAT in a shared directory (sticky, everyone may write to it).
TEST(CheckDocument, AFilePlantedByAnotherUserIsPassedOver) {
  // Giving a file to another user takes root, so for anyone else the test is skipped and does not
  // fail.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant a file of another user";
  ToolFixture fixture;
  // The link says date in small letters, so the name must be matched without regard to letter case
  // for this file to come up at all.
  fixture.WriteFile("DATE.BAT", "");
  // The group argument of -1 leaves the group as it is; only the owner changes.
  ASSERT_EQ(::chown(fixture.PathOf("DATE.BAT").c_str(), 65534, static_cast<gid_t>(-1)), 0);
  ::chmod(fixture.directory.c_str(), 01777);
  // A program that may run, further along PATH, so that passing over the first file is the whole
  // message.
  fixture.WriteFile("sys/date", "");
  ::chmod(fixture.PathOf("sys/date").c_str(), 0755);
  fixture.WriteFile("doc.tsy", Document({"@Home", "|date|"}));
  fixture.environment["PATH"] = fixture.PathOf("sys");
  EXPECT_EQ(Check(fixture, {"doc.tsy"}).out,
            (Lines{"doc.tsy:2:1: warning: program link \"date\": the launch search passes over \"" +
                   fixture.PathOf("DATE.BAT") + "\": owned by another user"}));
}

TEST(CheckDocument, ExitStatusOfSeveralDocumentsIsTheWorstOfThem) {
  ToolFixture fixture;
  fixture.WriteFile("clean.tsy", Document({"@Home", "text"}));
  fixture.WriteFile("broken.tsy", Document({"@Home", "<Gone>"}));
  // Writing a file below this name makes folder.tsy a directory, which has the right extension but
  // cannot be read as a document.
  fixture.WriteFile("folder.tsy/x", "");

  EXPECT_EQ(Check(fixture, {"clean.tsy"}).status, 0);
  const CheckRun errors = Check(fixture, {"clean.tsy", "broken.tsy"});
  EXPECT_EQ(errors.status, 1);
  // The one message comes from the broken document; the clean one adds no line of its own.
  EXPECT_EQ(errors.out.size(), 1u);

  // The missing name comes first, so the run has to go on after a failure to reach the document
  // behind it. Its status 2 then outranks the 1 that the broken link gives.
  const CheckRun unreadable = Check(fixture, {"missing.tsy", "broken.tsy", "folder.tsy"});
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.out.size(), 1u) << "the readable document is still checked";
  // The failures keep the order of the names, and each gives its own reason.
  EXPECT_EQ(unreadable.err,
            "tessary: cannot read missing.tsy: no such file\n"
            "tessary: cannot read folder.tsy: it is a directory\n");
}

TEST(CheckDocument, AFifoOrADeviceIsNotARegularFileAndIsNeverWaitedOn) {
  ToolFixture fixture;
  // Opened for reading as it stands, a FIFO without a writer would wait for one.
  ASSERT_EQ(::mkfifo(fixture.PathOf("pipe.tsy").c_str(), 0600), 0);
  // Placed between the names that are refused, so the run must get past them; having no faults, it
  // adds no output.
  fixture.WriteFile("clean.tsy", Document({"@Home", "text"}));
  // Named without ".tsy" as well: the name completed is the FIFO, not a missing file.
  const CheckRun run = Check(fixture, {"pipe.tsy", "pipe", "/dev/zero", "clean.tsy", "/dev/null"});
  // Getting here at all is part of the test: a read from /dev/zero would never come to an end.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out.size(), 0u);
  // Each message repeats the name as it was given, so the FIFO appears once as pipe.tsy and once
  // as pipe.
  EXPECT_EQ(run.err,
            "tessary: cannot read pipe.tsy: not a regular file\n"
            "tessary: cannot read pipe: not a regular file\n"
            "tessary: cannot read /dev/zero: not a regular file\n"
            "tessary: cannot read /dev/null: not a regular file\n");
}

TEST(CheckDocument, NamesAreReadAsTheViewerReadsThem) {
  ToolFixture fixture;
  fixture.WriteFile("guide.tsy", Document({"@Home", "<Gone>"}));
  // Without its extension, or with another, the name still finds guide.tsy.
  for (const char* name : {"guide", "guide.txt", "guide.tsy"}) {
    SCOPED_TRACE(name);
    const CheckRun run = Check(fixture, {name});
    // The message names the file that was found, so it reads guide.tsy for all three names.
    EXPECT_EQ(run.out, (Lines{"guide.tsy:2:1: error: page link \"Gone\" names no page; "
                              "following it shows the home page"}));
  }
}

TEST(CheckDocument, NeverWritesTheIndex) {
  ToolFixture fixture;
  fixture.WriteFile("doc.tsy", Document({"@Home", "<Gone>", "@Other", "x"}));
  fixture.WriteFile("old.tsy", Document({"@Home", "x"}));
  // An index that does not fit its document, as a sign of whether the check refreshes or removes
  // one.
  fixture.WriteFile("old.ndx", "stale");
  Check(fixture, {"doc.tsy", "old.tsy"});
  // An index made for doc.tsy would show up here as a fourth entry.
  EXPECT_EQ(fixture.Entries(), (Lines{"doc.tsy", "old.ndx", "old.tsy"}));
  // The old content is still there, so the file was not rewritten under the same name either.
  EXPECT_EQ(fixture.ReadFile("old.ndx"), "stale");
}

TEST(CheckDocument, MessagesShowCodePage437AsUtf8) {
  ToolFixture fixture;
  // A lone 82 is not well-formed UTF-8, so the document is read as code page 437. There 82 is an
  // accented e and 01 a smiling face, and the message carries them as C3 A9 and E2 98 BA.
  fixture.WriteFile("doc.tsy", Document({"@Home", "<Caf\x82 \x01>"}));
  EXPECT_EQ(Check(fixture, {"doc.tsy"}).out,
            (Lines{"doc.tsy:2:1: error: page link \"Caf\xC3\xA9 \xE2\x98\xBA\" names no page; "
                   "following it shows the home page"}));
}

}  // namespace
}  // namespace tessary::tools
