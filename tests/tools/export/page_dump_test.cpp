#include "tools/export/page_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_fixture.h"

namespace tessary::tools {
namespace {

using testing::Repeat;
using testing::ToolFixture;
using Lines = std::vector<std::string>;

struct DumpRun {
  int status = -1;
  std::string out;
  std::string err;
};

DumpRun Dump(const ToolFixture& fixture, const std::string& name,
             const std::optional<std::string>& page = std::nullopt) {
  std::ostringstream out;
  std::ostringstream err;
  DumpRun run;
  run.status = RunDump(fixture.Context(), name, page, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// n empty rows.
Lines Empty(int n) {
  return Lines(static_cast<std::size_t>(n));
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DumpPage, HomePageWithItsLinksAndWhereTheyLead) {
  ToolFixture fixture;
  fixture.WriteFile("clock.com", "");
  fixture.WriteDocument("doc.tsy", {"Preamble", "@Home", "Go to <Second> or <Nowhere>.",
                                    "Run |clock| or |gone|.", "@Second", "<Home>"});
  const DumpRun run = Dump(fixture, "doc");
  EXPECT_EQ(run.out, Joined({"Home", "Go to [1]Second or [2]Nowhere.", "Run [3]clock or [4]gone.",
                             "", "Links:", "[1] page \"Second\"",
                             "[2] page \"Nowhere\" (no such page: shows the home page)",
                             "[3] program \"clock\" (runs " + fixture.PathOf("clock.com") + ")",
                             "[4] program \"gone\" (not found)"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

// Each file the search passes over, with its reason, after what the link runs; a
// NUL byte shows as its glyph and the link runs nothing.
TEST(DumpPage, ProgramLinksSayWhatTheSearchPassesOverAndANulRunsNothing) {
  using namespace std::string_literals;
  ToolFixture fixture;
  fixture.WriteFile("open/tool.com", "");
  std::filesystem::permissions(fixture.PathOf("open"), std::filesystem::perms::all);
  fixture.WriteFile("bin/tool.exe", "");
  fixture.WriteFile("bin/ls", "");
  std::filesystem::permissions(fixture.PathOf("bin/ls"), std::filesystem::perms::owner_all);
  fixture.environment["PATH"] = fixture.PathOf("open") + ":" + fixture.PathOf("bin");
  fixture.WriteDocument("doc.tsy", {"@Home", "Run |tool| or |ls\0-but-not-ls|."s});
  const DumpRun run = Dump(fixture, "doc");
  EXPECT_EQ(run.out, Joined({"Home", "Run [1]tool or [2]ls -but-not-ls.", "", "Links:",
                             "[1] program \"tool\" (runs " + fixture.PathOf("bin/tool.exe") +
                                 "; passes over \"" + fixture.PathOf("open/tool.com") +
                                 "\": in a directory others can write to)",
                             "[2] program \"ls -but-not-ls\" (runs nothing: its name holds a NUL "
                             "byte)"}));
  EXPECT_EQ(run.out.find('\0'), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

TEST(DumpPage, LaysLinesOutAsTheViewerDoes) {
  // Every line of a screen, the first included, is cut to the window's 76 columns
  // and keeps to its row: a full row adds no row for its line end. The home link
  // ends in column 69 of the bottom row, marked before its first character.
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "<Second>", "@Second", Repeat("x", 80),
                                    Repeat("y", 78), "Back <Home>."});
  const DumpRun run = Dump(fixture, "doc", "Second");
  EXPECT_EQ(run.out,
            Joined(Lines{"Second", Repeat("x", 76), Repeat("y", 76), "Back [1]Home."} + Empty(15) +
                   Lines{Repeat(" ", 65) + "[2]Home", "", "Links:", "[1] page \"Home\"",
                         "[2] page \"Home\""}));
}

TEST(DumpPage, EveryScreenOfALongPageWithNextAndPrevious) {
  ToolFixture fixture;
  Lines document = {"@Home", "<Long>", "@Long"};
  Lines first;
  Lines second;
  for (int n = 1; n <= 20; ++n) {
    document.push_back("line " + std::to_string(n));
    (n <= 18 ? first : second).push_back("line " + std::to_string(n));
  }
  fixture.WriteDocument("doc.tsy", document);
  const DumpRun run = Dump(fixture, "doc", "Long");
  const std::string home = "[2]Home";
  EXPECT_EQ(run.out, Joined(Lines{"--- screen 1 of 2 ---", "Long"} + first +
                            Lines{Repeat(" ", 34) + "[1]Next" + Repeat(" ", 27) + home,
                                  "--- screen 2 of 2 ---", "Long"} +
                            second + Empty(16) +
                            Lines{Repeat(" ", 9) + "[3]Previous" + Repeat(" ", 48) + "[4]Home", "",
                                  "Links:", "[1] next screen (screen 2)", "[2] page \"Home\"",
                                  "[3] previous screen (screen 1)", "[4] page \"Home\""}));
}

TEST(DumpPage, ShowsCodePage437AsUtf8) {
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Caf\x82", "\x01 \xB0\xB1\xB2 \xE1 \x7F"});
  EXPECT_EQ(Dump(fixture, "doc.tsy").out,
            "Caf\xC3\xA9\n\xE2\x98\xBA \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 \xC3\x9F "
            "\xE2\x8C\x82\n");
}

// Whatever control bytes a page holds, in either encoding, the dump carries none
// to the terminal it is printed on: NUL and ESC included.
TEST(DumpPage, NoControlByteOfTheDocumentReachesTheOutput) {
  std::string controls;
  for (int byte = 0; byte < 0x20; ++byte) {
    if (byte != '\n' && byte != '\r' && byte != 0x1A) controls += static_cast<char>(byte);
  }
  controls += "\x7F";
  const struct {
    const char* name;
    std::string bytes;
  } documents[] = {
      {"code page 437", "@Home\r\n" + controls + "\r\n\x1b]2;X\a <\x1b[2J>\r\n\x1A"},
      {"UTF-8", "\xEF\xBB\xBF@Home\r\n\xC3\xA9" + controls +
                    "\r\n\xC2\x9B"
                    "2J \xC2\x85 <\x1b[2J\xC2\x9D>\r\n\x1A"},
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    ToolFixture fixture;
    fixture.WriteFile("doc.tsy", document.bytes);
    const DumpRun run = Dump(fixture, "doc.tsy");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(run.out.find("Links:"), std::string::npos) << run.out;
    for (std::size_t at = 0; at < run.out.size(); ++at) {
      const auto byte = static_cast<unsigned char>(run.out[at]);
      EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "control byte " << int{byte} << " at " << at;
      EXPECT_NE(byte, 0x7F) << "at " << at;
      const bool c1 = byte == 0xC2 && at + 1 < run.out.size() &&
                      static_cast<unsigned char>(run.out[at + 1]) >= 0x80 &&
                      static_cast<unsigned char>(run.out[at + 1]) <= 0x9F;
      EXPECT_FALSE(c1) << "C1 control at " << at;
    }
  }
}

// The characters of a UTF-8 document, laid out by their cells; the byte-order
// mark is no text, so its first line is the home page's page line.
TEST(DumpPage, WritesTheCharactersOfAUtf8Document) {
  ToolFixture fixture;
  fixture.WriteFile(
      "doc.tsy",
      "\xEF\xBB\xBF@Caf\xC3\xA9\r\n"
      "\xE4\xB8\xAD\xE6\x96\x87 <R\xC3\xA9sum\xC3\xA9> \xE2\x9C\x93 \xC2\x85 \xFF\x01\r\n" +
          Repeat("\xC3\xA9", 80) + "\r\n@R\xC3\xA9sum\xC3\xA9\r\nx\r\n\x1A");
  EXPECT_EQ(
      Dump(fixture, "doc.tsy").out,
      Joined(Lines{"Caf\xC3\xA9",
                   "\xE4\xB8\xAD\xE6\x96\x87 [1]R\xC3\xA9sum\xC3\xA9 \xE2\x9C\x93 \xEF\xBF\xBD "
                   "\xEF\xBF\xBD\xE2\x90\x81",
                   Repeat("\xC3\xA9", 76), "", "Links:", "[1] page \"R\xC3\xA9sum\xC3\xA9\""}));
  // The home link ends in column 69 by its cells.
  EXPECT_EQ(
      Dump(fixture, "doc.tsy", "R\xC3\xA9sum\xC3\xA9").out,
      Joined(Lines{"R\xC3\xA9sum\xC3\xA9", "x"} + Empty(17) +
             Lines{Repeat(" ", 65) + "[1]Caf\xC3\xA9", "", "Links:", "[1] page \"Caf\xC3\xA9\""}));
}

TEST(DumpPage, ThePageGivenIsFoundAsALinkFindsIt) {
  ToolFixture fixture;
  const std::string longName = Repeat("L", 45);
  fixture.WriteDocument("doc.tsy", {"@Home", "home text", "@Twin", "first", "@Twin", "second",
                                    "@" + longName, "long"});
  // Of two pages of one name the first; a name is cut to 40 characters, heading too.
  EXPECT_EQ(Dump(fixture, "doc", "Twin").out,
            Joined(Lines{"Twin", "first"} + Empty(17) +
                   Lines{Repeat(" ", 65) + "[1]Home", "", "Links:", "[1] page \"Home\""}));
  const DumpRun cut = Dump(fixture, "doc", longName);
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.out.substr(0, 46), Repeat("L", 40) + "\nlong\n");
}

TEST(DumpPage, FailsWithAMessageWhenThereIsNothingToShow) {
  ToolFixture fixture;
  fixture.WriteDocument("doc.tsy", {"@Home", "text"});
  fixture.WriteDocument("empty.tsy", {"no page here"});
  fixture.WriteFile("lastonly.tsy", "text\r\n@Last");  // its only page line starts no page
  Lines many;
  for (int n = 0; n < 1305; ++n) many.push_back("@P" + std::to_string(n));
  many.push_back("last");
  fixture.WriteDocument("many.tsy", many);

  struct Case {
    const char* name;
    std::optional<std::string> page;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"doc", "Elsewhere", 1, "tessary: doc.tsy: no page is named \"Elsewhere\"\n"},
      {"lastonly", std::nullopt, 1, "tessary: lastonly.tsy: the document has no page\n"},
      {"absent", std::nullopt, 2, "tessary: cannot read absent: no such file\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const DumpRun run = Dump(fixture, test.name, test.page);
    EXPECT_EQ(run.status, test.status);
    EXPECT_EQ(run.err, test.err);
    EXPECT_EQ(run.out, "");
  }
  // Without any page line the whole text is one page, named after the document.
  const DumpRun whole = Dump(fixture, "empty", std::nullopt);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.err, "");
  EXPECT_EQ(whole.out, "empty\nno page here\n");
  // Pages past the first index chunk are shown like any other.
  EXPECT_EQ(Dump(fixture, "many", "P1303").status, 0);
  const DumpRun last = Dump(fixture, "many", "P1304");
  EXPECT_EQ(last.status, 0);
  EXPECT_EQ(last.out.substr(0, 11), "P1304\nlast\n");
  EXPECT_FALSE(fixture.Exists("doc.ndx"));
}

}  // namespace
}  // namespace tessary::tools
