#include "viewer/startup/document_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "viewer/program_driver.h"
#include "viewer/viewer_run.h"

namespace tessary::viewer {
namespace {

using platform::EmulatedMachine;

// The machine's directory holds here.tsy and both.tsy; one/ and two/ are
// directories for TESSARYPATH; inst/bin/tessary is the program, so its guide
// directory is inst/share/tessary.
void PrepareDirectories(EmulatedMachine& machine) {
  for (const char* directory : {"one", "two", "inst/bin", "inst/share/tessary"}) {
    std::filesystem::create_directories(machine.PathOf(directory));
  }
  for (const char* file : {"here.tsy", "both.tsy", "one/both.tsy", "one/first.tsy", "one/twice.tsy",
                           "two/twice.tsy", "two/second.tsy", "two/.tsy",
                           "inst/share/tessary/second.tsy", "inst/share/tessary/guide.tsy"}) {
    machine.WriteFile(file, "@Home\r\n");
  }
  machine.WriteFile("inst/bin/tessary", "");
}

TEST(DocumentSearchTest, LooksHereThenAlongTheDocumentPathThenInTheInstalledGuides) {
  const struct {
    const char* name;
    std::optional<const char*> documentPath;  // TESSARYPATH; unset when nullopt
    bool programKnown;
    // "~" stands for the machine's directory; relative entries give relative paths,
    // taken from the current directory as every name is.
    const char* expected;
  } cases[] = {
      {"here", "one:two", true, "here"},
      {"both", "one:two", true, "both"},  // the current directory first
      {"first", "one:two", true, "one/first"},
      {"twice", "one:two", true, "one/twice"},  // entries in order
      {"twice", "two:one", true, "two/twice"},
      {"second", "one:two", true, "two/second"},  // the path before the guides
      {"second", std::nullopt, true, "~/inst/share/tessary/second"},
      {"guide", "one:two", true, "~/inst/share/tessary/guide"},
      {"guide", "::one:::", true, "~/inst/share/tessary/guide"},
      {"first", "::~/one::", true, "~/one/first"},  // empty entries are skipped
      {"first", "", true, "first"},
      {"guide", std::nullopt, false, "guide"},  // no program file, no guides
      {"missing", "one:two", true, "missing"},
      {"./first", "one:two", true, "./first"},  // a name with a "/" is never looked up
      {"x/first", "one:two", true, "x/first"},
      {"one/first", "two", true, "one/first"},
      {"", "two", true, ""},  // nor is the empty name
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    PrepareDirectories(machine);
    const std::string home = machine.Directory();
    const auto expand = [&](std::string text) {
      for (std::size_t at = text.find('~'); at != std::string::npos; at = text.find('~', at)) {
        text.replace(at, 1, home);
        at += home.size();
      }
      return text;
    };
    if (c.documentPath) machine.SetEnvironment("TESSARYPATH", expand(*c.documentPath));
    if (c.programKnown) machine.SetProgramFile(machine.PathOf("inst/bin/tessary"));
    EXPECT_EQ(FindDocument(machine, c.name), expand(c.expected))
        << "name \"" << c.name << "\", TESSARYPATH \"" << c.documentPath.value_or("(unset)") << '"';
  }
}

// An empty entry names no directory: neither the current one, which is looked in
// first anyway, nor the root, which "" + "/" + name would be.
TEST(DocumentSearchTest, TheDocumentPathsEmptyEntriesAreLeftOut) {
  const struct {
    const char* documentPath;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {":", {}},
      {"::one::", {"one"}},
      {":one:two:", {"one", "two"}},
      {"/srv/docs::/", {"/srv/docs", "/"}},
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    machine.SetEnvironment("TESSARYPATH", c.documentPath);
    EXPECT_EQ(DocumentDirectories(machine), c.expected) << '"' << c.documentPath << '"';
  }
}

TEST(DocumentSearchTest, TheInstalledGuidesLieBesideTheProgramsDirectory) {
  const struct {
    const char* program;
    std::vector<std::string> expected;
  } cases[] = {
      {"/opt/tessary/bin/tessary", {"/opt/tessary/share/tessary"}},
      {"/usr/bin/tessary", {"/usr/share/tessary"}},
      {"/stage/usr/local/bin/tessary", {"/stage/usr/local/share/tessary"}},
      {"/bin/tessary", {"/share/tessary"}},
      {"tessary", {}},  // no directory to start from
  };
  for (const auto& c : cases) {
    EmulatedMachine machine;
    machine.SetProgramFile(c.program);
    EXPECT_EQ(DocumentDirectories(machine), c.expected) << c.program;
  }
}

// The whole driver: a document found along the path opens from there, its index
// is built beside it, the title shows the name as typed, and nothing is written
// in the current directory.
TEST(DocumentSearchTest, TheDriverOpensADocumentFoundAlongThePathAndIndexesItThere) {
  EmulatedMachine machine;
  std::filesystem::create_directories(machine.PathOf("docs"));
  machine.WriteFile("docs/manual.tsy", "@Start page\r\nFound along the path.\r\n");
  machine.SetEnvironment("TESSARYPATH", "nowhere:docs");
  machine.Type(' ');  // past the index-building screen
  bool shown = false;
  machine.OnWait([&](EmulatedMachine& m) {
    if (m.RowBytes(4, 3, 21) == "Found along the path.") shown = true;
  });
  EXPECT_TRUE(testing::RunViewerToExit(machine, "manual").inputExhausted);
  EXPECT_TRUE(shown) << machine.ScreenText();
  EXPECT_NE(machine.RowBytes(1).find(" manual "), std::string::npos) << machine.ScreenText();
  EXPECT_TRUE(std::filesystem::is_regular_file(machine.PathOf("docs/manual.ndx")));
  std::vector<std::string> here;
  for (const auto& entry : std::filesystem::directory_iterator(machine.Directory())) {
    here.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(here, std::vector<std::string>{"docs"});
}

}  // namespace
}  // namespace tessary::viewer
