/*
 * Launches are driven through an emulated machine whose files live in a real directory and whose
 * environment, screen and keys the tests set. The first tests call the search and command-building
 * functions alone and compare the path or argument vector they return. The rest call RunProgram on
 * a viewer with an open document and index; a launch hook plays the child, so it can look at the
 * screen and the files while they are given up, or change the document. What the viewer holds and
 * shows afterwards is then compared with what it had before. The document has to be open before
 * its page records are collected, and the index comes from those records.
 */
#include "viewer/launch/program_launch.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_index.h"
#include "document/page_record.h"
#include "open_or_stop.h"
#include "platform/emulated/emulated_machine.h"
#include "viewer/launch/launch_command.h"
#include "viewer/launch/program_search.h"
#include "viewer/render/page_render.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/document_files.h"
#include "viewer/viewer_state.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a predefined macro, clang through __has_feature. The second
// test is nested because a preprocessor without __has_feature cannot parse its call, not even
// behind a defined() in the same condition.
#define TESSARY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_UNDER_ASAN 1
#endif
#endif
#if defined(TESSARY_UNDER_ASAN)
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tessary::viewer {
namespace {

namespace fs = std::filesystem;

// A file under the machine's directory, its directories made as needed.
void MakeFile(platform::EmulatedMachine& machine, const std::string& name, bool executable = true) {
  const fs::path path = machine.PathOf(name);
  fs::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the content is written
  // before the mode is set. The explicit chmod then makes the mode independent of the umask and of
  // a file already there.
  std::ofstream(path) << "#!/bin/sh\n";
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// "@" stands for the machine's directory.
std::string Expand(const platform::EmulatedMachine& machine, std::string text) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, machine.Directory());
    // Steps over the text just put in. Were the search to resume at its start, an "@" inside the
    // directory's own name would be replaced again and again without end.
    at += machine.Directory().size();
  }
  return text;
}

// Keeps the number and order of the texts, so an empty vector stays empty, which the launch cases
// read as "nothing is run".
std::vector<std::string> Expand(const platform::EmulatedMachine& machine,
                                const std::vector<std::string>& texts) {
  std::vector<std::string> result;
  result.reserve(texts.size());
  for (const std::string& text : texts) result.push_back(Expand(machine, text));
  return result;
}

// A PATH of filler directories (that do not exist) up to `before` characters.
std::string PaddedPath(std::size_t before) {
  std::string path;
  while (path.size() + 4 < before) path += "pad:";
  // At this point at least one character is left for the colon, provided `before` is 1 or more;
  // for 0 the unsigned subtraction would wrap. For 77 the loop stops at 76 characters, no "x" is
  // added and the colon is character 77; for 78 one "x" goes in and the colon is character 78.
  path.append(before - path.size() - 1, 'x');
  return path + ":";
}

// The cases pin down the order of the search: the extensions in the current directory come before
// PATH, each extension is tried along the whole of PATH before the next one, and the name without
// an extension comes last. Many cases therefore hold two candidates, where a different order would
// run the other file.
TEST(ProgramSearchTest, FindsTheProgramALinkNamesInTheOrderOfTheTries) {
  // The filler takes 77 characters, so "bin" is characters 78 to 80 and "aries" lies beyond. A
  // list cut at 80 would name the directory "bin", where one case puts a tool.com as a decoy.
  const std::string longPath = PaddedPath(77) + "binaries";  // "bin" at the 80th character
  const struct {
    const char* what;
    // Some files are here only for their directory: "work/x" makes the "work" that is the current
    // directory of the "../" case, and "tool.com/x" makes a directory with a program's name.
    std::vector<std::string> files;  // a trailing "-" marks a file that may not be run
    std::string path;                // PATH; "@" is the machine's directory
    const char* linkText;
    const char* base;   // current directory below the machine's, "" for itself
    std::string found;  // full path run, "" for nothing
  } cases[] = {
      {"a later .com beats an earlier .exe",
       {"p1/tool.exe", "p2/tool.com"},
       "p1:@/p2",
       "tool",
       "",
       "@/p2/tool.com"},
      {"the current directory's .exe beats a .com along PATH",
       {"setup.exe", "p1/setup.com"},
       "p1",
       "setup",
       "",
       "@/setup.exe"},
      {"the current directory's .bat beats a .com along PATH",
       {"run.bat", "p1/run.com"},
       "p1",
       "run",
       "",
       "@/run.bat"},
      {"setup.exe names setup and finds setup.com first",
       {"setup.exe", "setup.com"},
       "",
       "setup.exe",
       "",
       "@/setup.com"},
      {"a directory and no extension is tried there first",
       {"tools/clock.com", "p1/clock.com"},
       "p1",
       "tools/clock",
       "",
       "@/tools/clock.com"},
      {"a directory part is searched along PATH too",
       {"p1/tools/clock.exe"},
       "p1",
       "tools/clock",
       "",
       "@/p1/tools/clock.exe"},
      {"./ names the current directory", {"clock.com"}, "", "./clock", "", "@/clock.com"},
      {"../ is resolved in the full path",
       {"tools/clock.exe", "work/x"},
       "",
       "../tools/clock",
       "work",
       "@/tools/clock.exe"},
      {"a dot in a directory does not cut the name",
       {"my.tools/clock.com"},
       "",
       "my.tools/clock",
       "",
       "@/my.tools/clock.com"},
      {"an absolute name", {"abs/prog.exe"}, "p1", "@/abs/prog", "", "@/abs/prog.exe"},
      {"a name that begins with a dot finds nothing",
       {".com", ".exe", ".profile"},
       "",
       ".com",
       "",
       ""},
      {"a hidden plain name finds nothing", {".profile"}, "", ".profile", "", ""},
      {"a directory is not a program",
       {"tool.com/x", "p1/tool.com"},
       "p1",
       "tool",
       "",
       "@/p1/tool.com"},
      {"the plain name is tried last",
       {"date", "p2/date.exe"},
       "p1:p2",
       "date",
       "",
       "@/p2/date.exe"},
      {"the plain name along PATH", {"p2/date"}, "p1:p2", "date", "", "@/p2/date"},
      {"the plain name must be executable", {"notes-"}, "", "notes", "", ""},
      {"an extension need not be executable", {"setup.com-"}, "", "setup", "", "@/setup.com"},
      {"names match ignoring case, run in their own case",
       {"p1/Clock.COM"},
       "p1",
       "CLOCK",
       "",
       "@/p1/Clock.COM"},
      {"an empty PATH entry is the current directory", {"p1/x.exe"}, ":p1", "x", "", "@/p1/x.exe"},
      {"a directory across the 80th character of PATH is searched whole",
       {"bin/tool.com", "binaries/tool.exe"},
       longPath,
       "tool",
       "",
       "@/binaries/tool.exe"},
      {"a directory past the 80th character of PATH is searched",
       {"binaries/tool.exe"},
       longPath + ":later",
       "tool",
       "",
       "@/binaries/tool.exe"},
      {"nothing found", {"p1/other.exe"}, "p1", "tool", "", ""},
      {"a full path over 80 characters runs",
       {std::string(70, 'd') + "/" + std::string(70, 'e') + "/tool.com"},
       std::string(70, 'd') + "/" + std::string(70, 'e'),
       "tool",
       "",
       "@/" + std::string(70, 'd') + "/" + std::string(70, 'e') + "/tool.com"},
      {"a link to a dotted name loses only its last extension",
       {"my.tool.com", "my.com"},
       "",
       "my.tool.exe",
       "",
       "@/my.tool.com"},
      {"a dotted directory is no batch file",
       {"x.bat.d/tool.exe"},
       "",
       "x.bat.d/tool",
       "",
       "@/x.bat.d/tool.exe"},
  };
  for (const auto& c : cases) {
    // A new machine for each case, so that no file or PATH of an earlier case can be found by a
    // later one.
    platform::EmulatedMachine machine;
    // Taken by copy because the marker is cut off below, while the table is const. The name must
    // not be empty, as back() needs a character.
    for (std::string file : c.files) {
      const bool executable = file.back() != '-';
      if (!executable) file.pop_back();
      MakeFile(machine, file, executable);
    }
    machine.SetEnvironment("PATH", Expand(machine, c.path));
    const std::string base =
        std::string(c.base).empty() ? machine.Directory() : machine.PathOf(c.base);
    // The files get their own base directory, so a case can be searched from a subdirectory while
    // "@" still means the machine's directory. Relative PATH entries such as "p1" count from this
    // base too.
    platform::DosFiles files(base);
    const std::optional<LaunchCommand> command =
        ProgramCommand(files, Expand(machine, c.linkText), ReadSearchList(machine),
                       CommandInterpreter{"/bin/comspec", true});
    const std::string expected = Expand(machine, c.found);
    if (expected.empty()) {
      // The text after << is evaluated only when the expectation fails, that is when there is a
      // command, so the empty optional is not dereferenced on the passing path.
      EXPECT_FALSE(command) << c.what << ": runs " << command->program;
      continue;
    }
    // Has to be an ASSERT, since the lines below dereference the command. It ends the whole test,
    // so the cases after a failing one do not run.
    ASSERT_TRUE(command) << c.what;
    const bool batch = expected.ends_with(".bat");
    // The last argument is the file found in both kinds of launch: a program has its own path as
    // its single argument, a batch file follows the interpreter and its switch. Only the program
    // that is started differs.
    EXPECT_EQ(command->arguments.back(), expected) << c.what;
    EXPECT_EQ(command->program, batch ? "/bin/comspec" : expected) << c.what;
  }
}

TEST(ProgramSearchTest, FullPathIsAbsoluteWithDotsResolvedAndTheRealCase) {
  platform::EmulatedMachine machine;
  MakeFile(machine, "a/b/Prog.exe");
  const std::string dir = machine.Directory();
  EXPECT_EQ(FullPath(machine.Files(), "a/./b/../b/prog.exe"), dir + "/a/b/Prog.exe");
  EXPECT_EQ(FullPath(machine.Files(), dir + "//a/b/Prog.exe"), dir + "/a/b/Prog.exe");
  // ".." at the root stays at the root, so both steps up are dropped and "/a" is left.
  EXPECT_EQ(FullPath(machine.Files(), "/../../a"), "/a");

  // Through a linked directory ".." leaves the link's target, so the text alone
  // cannot resolve it; the joined path still names the file found.
  MakeFile(machine, "elsewhere/tool.exe");
  // Made only so that deep/down exists as the link's target. From there ".." leads to "deep",
  // which holds a tool.exe of its own.
  MakeFile(machine, "deep/down/x");
  fs::create_directory_symlink(machine.PathOf("deep/down"), machine.PathOf("elsewhere/link"));
  MakeFile(machine, "deep/tool.exe");
  // The file was needed to make its directory. With it gone, cutting "link/.." out of the text
  // would give elsewhere/tool.exe, which no longer exists, while the system follows the link to
  // deep/tool.exe.
  fs::remove(machine.PathOf("elsewhere/tool.exe"));
  EXPECT_EQ(FullPath(machine.Files(), "elsewhere/link/../tool.exe"),
            dir + "/elsewhere/link/../tool.exe");

  // Relative to the process's directory when the files have no base directory.
  platform::DosFiles here;
  EXPECT_EQ(FullPath(here, "x/../y"), fs::current_path().string() + "/y");
}

// Only the last extension of the last path component counts. The negative cases put ".bat" in a
// directory, before another extension, cut short, or without its dot.
TEST(ProgramSearchTest, BatchTestLooksAtTheFileNameIgnoringCase) {
  EXPECT_TRUE(IsBatchFile("/x/run.bat"));
  EXPECT_TRUE(IsBatchFile("/x/RUN.Bat"));
  EXPECT_TRUE(IsBatchFile("/x/a.exe.BAT"));
  EXPECT_TRUE(IsBatchFile("run.bat"));
  EXPECT_FALSE(IsBatchFile("/x/tools.bat/run.exe"));
  EXPECT_FALSE(IsBatchFile("/x/x.bat.d/tool"));
  EXPECT_FALSE(IsBatchFile("/x/run.bat.exe"));
  EXPECT_FALSE(IsBatchFile("/x/run.ba"));
  EXPECT_FALSE(IsBatchFile("/x/batch/run"));
  EXPECT_FALSE(IsBatchFile("/x/bat"));
}

// Argument vectors for every kind of launch; "@" is the machine's directory.
TEST(LaunchCommandTest, BuildsArgumentVectorsThatNoShellParses) {
  // Spaces, both kinds of quotes, a semicolon and both forms of command substitution, any of which
  // a shell would act on. It holds no slash or dot, so it is one file name without an extension,
  // and no "@", which Expand would replace.
  const std::string odd = "a b'c\";d$(e)`f`";  // one argument, never interpreted
  const struct {
    const char* what;
    // std::nullopt leaves the variable unset, while "" sets it to an empty value. The two are
    // separate cases, and both fall through to SHELL.
    std::optional<std::string> comspec, shell;
    bool shellOnly;
    std::string linkText;
    std::string file;
    // The batch cases show the two forms: an interpreter from COMSPEC gets "/c" before the file,
    // one from SHELL gets the file alone. As the file is a full path it begins with a slash, so
    // even a link named "-c" cannot reach the interpreter as an option.
    std::vector<std::string> argv;  // program = argv[0]; empty for nothing run
  } cases[] = {
      {"F10 with COMSPEC", "/bin/cmd", "/bin/sh", true, "", "", {"/bin/cmd"}},
      {"F10 with SHELL", std::nullopt, "/bin/sh", true, "", "", {"/bin/sh"}},
      {"F10 with an empty COMSPEC takes SHELL", "", "/bin/sh", true, "", "", {"/bin/sh"}},
      {"F10 without an interpreter", std::nullopt, std::nullopt, true, "", "", {}},
      {"F10 with an interpreter over 80 characters",
       "/" + std::string(200, 'c'),
       "/bin/sh",
       true,
       "",
       "",
       {"/" + std::string(200, 'c')}},
      {"F10 with an interpreter of 80 characters",
       "/" + std::string(79, 'c'),
       std::nullopt,
       true,
       "",
       "",
       {"/" + std::string(79, 'c')}},
      {"batch file with COMSPEC",
       "/bin/cmd",
       "/bin/sh",
       false,
       "go",
       "go.bat",
       {"/bin/cmd", "/c", "@/go.bat"}},
      {"batch file with SHELL",
       std::nullopt,
       "/bin/sh",
       false,
       "go",
       "go.bat",
       {"/bin/sh", "@/go.bat"}},
      {"batch file without an interpreter", std::nullopt, std::nullopt, false, "go", "go.bat", {}},
      {"program", "/bin/cmd", "/bin/sh", false, "go", "go.exe", {"@/go.exe"}},
      {"program without an interpreter",
       std::nullopt,
       std::nullopt,
       false,
       "go",
       "go.exe",
       {"@/go.exe"}},
      {"program named with shell characters",
       "/bin/cmd",
       std::nullopt,
       false,
       odd,
       odd + ".com",
       {"@/" + odd + ".com"}},
      {"batch file named with shell characters, COMSPEC",
       "/bin/cmd",
       std::nullopt,
       false,
       odd,
       odd + ".bat",
       {"/bin/cmd", "/c", "@/" + odd + ".bat"}},
      {"batch file named with shell characters, SHELL",
       std::nullopt,
       "/bin/sh",
       false,
       odd,
       odd + ".bat",
       {"/bin/sh", "@/" + odd + ".bat"}},
      {"link text with a leading option sign",
       std::nullopt,
       "/bin/sh",
       false,
       "-c",
       "-c.bat",
       {"/bin/sh", "@/-c.bat"}},
  };
  for (const auto& c : cases) {
    platform::EmulatedMachine machine;
    // Set in mixed case here and as COMSPEC in other tests, so the lookup has to accept both
    // spellings.
    if (c.comspec) machine.SetEnvironment("ComSpec", *c.comspec);
    if (c.shell) machine.SetEnvironment("SHELL", *c.shell);
    if (!c.file.empty()) MakeFile(machine, c.file);
    const std::optional<CommandInterpreter> interpreter = FindCommandInterpreter(machine);
    // The search list is empty, so the file can be found only in the machine's directory. That
    // keeps these cases about the argument vector and not about the search.
    const std::optional<LaunchCommand> command =
        c.shellOnly ? ShellCommand(interpreter)
                    : ProgramCommand(machine.Files(), c.linkText, "", interpreter);
    const std::vector<std::string> expected = Expand(machine, c.argv);
    if (expected.empty()) {
      EXPECT_FALSE(command) << c.what << ": runs " << command->program;
      continue;
    }
    ASSERT_TRUE(command) << c.what;
    EXPECT_EQ(command->program, expected.front()) << c.what;
    // The whole vector is compared, so an extra, missing or split argument fails, as does a first
    // argument other than the program.
    EXPECT_EQ(command->arguments, expected) << c.what;
  }
}

TEST(LaunchCommandTest, SearchListIsTheWholePath) {
  platform::EmulatedMachine machine;
  EXPECT_EQ(ReadSearchList(machine), "");
  // 305 characters in all, with the "/bin" entry at the very end, so a value shortened anywhere
  // would lose it.
  const std::string path = std::string(300, 'p') + ":/bin";
  // Written "Path", whereas the search tests set "PATH": the list is read under either spelling.
  machine.SetEnvironment("Path", path);
  EXPECT_EQ(ReadSearchList(machine), path);
}

// A COMSPEC or SHELL without a directory is looked up along PATH's absolute
// directories only: never in the current directory, nor through a relative or
// empty PATH entry that names it. "@" is the machine's directory, its current one.
TEST(LaunchCommandTest, RelativeInterpreterIsLookedUpAlongPath) {
  // In the first case "mysh" exists both in the current directory and along PATH, so the result
  // tells which was used. In the cases that expect "" the file does exist, but can be reached only
  // by a way that is refused.
  const struct {
    const char* what;
    const char* variable;
    const char* value;
    std::vector<std::string> files;  // a trailing "-" marks a file that may not be run
    const char* path;
    const char* found;  // the interpreter's path; "" for none
  } cases[] = {
      {"SHELL along PATH", "SHELL", "mysh", {"mysh", "bin/mysh"}, "@/bin", "@/bin/mysh"},
      {"COMSPEC along PATH", "COMSPEC", "mysh", {"bin/mysh"}, "@/none:@/bin", "@/bin/mysh"},
      {"never the current directory", "SHELL", "mysh", {"mysh"}, "@/bin", ""},
      {"not through an empty PATH entry", "SHELL", "mysh", {"mysh"}, ":@/bin", ""},
      {"not through a relative PATH entry", "SHELL", "mysh", {"bin/mysh"}, "bin:.", ""},
      {"only an executable file", "SHELL", "mysh", {"a/mysh-", "b/mysh"}, "@/a:@/b", "@/b/mysh"},
      {"no PATH", "SHELL", "mysh", {"mysh"}, "", ""},
      {"an absolute value is taken as it is", "SHELL", "@/elsewhere/sh", {}, "", "@/elsewhere/sh"},
      {"a long PATH is searched whole",
       "SHELL",
       "mysh",
       {"bin/mysh"},
       "/nowhere/a:/nowhere/b:/nowhere/c:/nowhere/d:/nowhere/e:/nowhere/f:/nowhere/g:/nowhere/h:@/"
       "bin",
       "@/bin/mysh"},
  };
  for (const auto& c : cases) {
    platform::EmulatedMachine machine;
    for (std::string file : c.files) {
      const bool executable = file.back() != '-';
      if (!executable) file.pop_back();
      MakeFile(machine, file, executable);
    }
    // Expanded so that one case can hold an absolute path. That case creates no file, so an
    // absolute interpreter is accepted without a check that it exists.
    machine.SetEnvironment(c.variable, Expand(machine, c.value));
    // PATH is set in every case; the "no PATH" case gives it an empty value instead of leaving it
    // unset.
    machine.SetEnvironment("PATH", Expand(machine, c.path));
    const std::optional<CommandInterpreter> interpreter = FindCommandInterpreter(machine);
    const std::string expected = Expand(machine, c.found);
    if (expected.empty()) {
      EXPECT_FALSE(interpreter) << c.what << ": " << interpreter->path;
      continue;
    }
    ASSERT_TRUE(interpreter) << c.what;
    EXPECT_EQ(interpreter->path, expected) << c.what;
  }
}

// A document beside the emulated machine's files, loaded as the driver loads it,
// with the viewer screen drawn and the home page shown.
class LaunchFixture : public ::testing::Test {
 protected:
  // The rows reach both the machine's setup and the viewer's state, and the two must agree, since
  // Screen() reads as many rows as the state says. The bottom link row follows from them: 20 for
  // 25 rows, 45 for 50 and 19 for 24.
  explicit LaunchFixture(int rows = 25) : machine(Setup(rows)) {
    state.ScreenRows = static_cast<std::uint8_t>(rows);
    state.BottomLinkRow = static_cast<std::uint8_t>(rows - 5);
    state.DocumentName.Assign("doc");
    state.documentPath = "doc";
  }

  // Static because it runs in the initializer list, before any member exists. More than 25 rows
  // need the 8x8 font, fewer are set as the text mode's own row count, and 25 keeps the defaults.
  static platform::EmulatedSetup Setup(int rows) {
    platform::EmulatedSetup setup;
    setup.startupFont8x8 = rows > 25;
    if (rows < 25) setup.bios.textModeRows = rows;
    return setup;
  }

  // A home page of `lines` lines with a program link on its first, and a second page.
  static std::string Document(int lines, std::string_view word = "line") {
    std::string text = "@home\r\nRun |tool| now\r\n";
    for (int i = 2; i <= lines; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
    return text + "@other\r\nsecond page\r\n\x1A";
  }

  // Returns void because an ASSERT inside needs that. Such a failure leaves only Start, not the
  // test that called it.
  void Start(const std::string& document, bool writeIndex = true) {
    machine.WriteFile("doc.tsy", document);
    screen::TextConsole& console = state.console;
    // The record size of 1 makes the document's RecordCount a count of bytes, whereas the index,
    // opened with kPageRecordSize, counts pages.
    testing::OpenOrStop(console, state.documentPath, state.DocumentFile, ".tsy", 1);
    const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
    if (writeIndex) {
      // Built from a range, so zero bytes within the records are kept. It is written after the
      // document, which leaves the index no older than the text it describes.
      machine.WriteFile("doc.ndx", std::string(records.begin(), records.end()));
      testing::OpenOrStop(console, state.documentPath, state.IndexFile, ".ndx",
                          document::kPageRecordSize);
    } else {
      // Tells a later reload that there is no index file to read, so the records must be built
      // from the document again.
      state.indexInMemory = true;
      ASSERT_TRUE(state.IndexFile.Load(console.Machine(), records, document::kPageRecordSize));
    }
    DrawViewerScreen(state);
    document::PackedPageRecord home{};
    // Record 0 is the first page of the document, and that is what makes it the home page. The
    // state has to hold it before ShowPage is called.
    state.IndexFile.ReadRecord(0, home);
    state.CurrentPage = document::UnpackPageRecord(home);
    state.HomePageName = state.CurrentPage.name;
    state.CurrentPageName = state.HomePageName;
    ShowPage(state, state.CurrentPage);
  }

  // Row by row from the top left, with machine coordinates that start at 1: the cell at a column
  // and row has the index (row - 1) * 80 + column - 1.
  std::vector<platform::Cell> Screen() const {
    std::vector<platform::Cell> cells;
    for (int row = 1; row <= state.ScreenRows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        cells.push_back(machine.CellAt(column, row));
      }
    }
    return cells;
  }

  // The same cells with a blank's attribute reduced to its background, the only
  // part of it that shows: a page screen drawn after a followed link clears its
  // blanks with the link colour's foreground, one drawn after the frame with the
  // normal colour's.
  std::vector<platform::Cell> Visible() const {
    std::vector<platform::Cell> cells = Screen();
    for (platform::Cell& cell : cells) {
      // The high four bits hold the background. Blanks with 0x17 and 0x1B both become 0x10 and
      // compare equal, while a different background still shows as a difference.
      if (cell.character == ' ') cell.attribute &= 0xF0;
    }
    return cells;
  }

  // Links count from 1. The reference points into the state, so callers that go on to run a
  // program take a copy of the link first.
  const LinkRecord& ProgramLink() const {
    for (int n = 1; n <= state.Links.count; ++n) {
      if (state.Links[n].kind == LinkKind::Program) return state.Links[n];
    }
    // An ASSERT cannot be used in a function that returns a value; the exception fails the test
    // just as well.
    throw std::logic_error("no program link on the screen");
  }

  // Declared before the state, which is constructed from it. Members are destroyed in reverse
  // order, so the machine also outlives the state.
  platform::EmulatedMachine machine;
  ViewerState state{machine};
};

class LaunchFixture50 : public LaunchFixture {
 protected:
  LaunchFixture50() : LaunchFixture(50) {}
};

TEST_F(LaunchFixture50, ClearsRows1To25InLightGreyAndReleasesBothFilesBeforeTheChild) {
  // More lines than the screen has rows, so the lower half holds text that can be seen to survive
  // the launch.
  Start(Document(60));
  machine.SetEnvironment("SHELL", "/bin/sh");
  const std::vector<platform::Cell> before = Screen();
  // The checks sit inside the hook, so without this flag the test would pass if no child were run.
  bool ran = false;
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    ran = true;
    const std::vector<platform::Cell> now = Screen();
    for (int row = 1; row <= 50; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // For example, column 3 of row 2 is cell 80 + 3 - 1 = 82.
        const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
        const platform::Cell expected = row <= 25 ? platform::Cell{' ', 0x07} : before[i];
        EXPECT_EQ(now[i], expected) << "column " << column << " row " << row << "\n"
                                    << machine.ScreenText();
        // Stops at the first wrong cell, as up to 4000 failures, each with the whole screen, would
        // bury the cause.
        if (now[i] != expected) return 0;
      }
    }
    // Checked while the child runs: neither file holds any chunk at this point, and both are
    // loaded again before RunProgram returns.
    EXPECT_EQ(state.DocumentFile.ChunkCount(), 0u);
    EXPECT_EQ(state.IndexFile.ChunkCount(), 0u);
    return 0;
  });
  // No link and `true` ask for the command interpreter, as F10 does; the other form passes a link
  // and `false`.
  RunProgram(state, nullptr, true);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Screen(), before) << machine.ScreenText();
}

class LaunchFixture24 : public LaunchFixture {
 protected:
  LaunchFixture24() : LaunchFixture(24) {}
};

// A screen of 24 rows has no row 25: all of it is cleared for the child.
TEST_F(LaunchFixture24, ClearsTheWholeScreenInLightGreyAndDrawsItAgainAfterTheChild) {
  Start(Document(30));
  machine.SetEnvironment("SHELL", "/bin/sh");
  const std::vector<platform::Cell> before = Screen();
  bool ran = false;
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    ran = true;
    // 24 * 80 = 1920 cells, which also checks that the screen keeps its 24 rows.
    EXPECT_EQ(Screen(), std::vector<platform::Cell>(24 * 80, platform::Cell{' ', 0x07}))
        << machine.ScreenText();
    return 0;
  });
  RunProgram(state, nullptr, true);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Screen(), before) << machine.ScreenText();
}

TEST_F(LaunchFixture, RedrawsTheSameScreenOfTheSamePageWithItsHistory) {
  Start(Document(40));
  // The second screen of the home page, reached by "Next".
  const LinkRecord* next = nullptr;
  for (int n = 1; n <= state.Links.count; ++n) {
    if (state.Links[n].text == std::string_view("Next")) next = &state.Links[n];
  }
  ASSERT_NE(next, nullptr) << machine.ScreenText();
  // The link is followed by hand. The offset has to be pushed before the next line overwrites it,
  // or the history would hold the new screen instead of the one left.
  state.History.Push(state.CurrentPage.textOffset);
  state.CurrentPage.textOffset = next->targetOffset;
  state.CurrentPage.lineCount = static_cast<std::uint8_t>(state.CurrentPage.lineCount - 18);
  ShowPage(state, state.CurrentPage);
  machine.SetEnvironment("SHELL", "/bin/sh");

  const std::vector<platform::Cell> screen = Visible();
  // The page and the history are copies, so what RunProgram does to the state cannot change the
  // values they are compared with.
  const document::PageRecord page = state.CurrentPage;
  const ScreenHistory history = state.History;
  const std::int16_t links = state.Links.count;
  // Whatever the child leaves on the screen is painted over.
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    state.console.WriteText("child output");
    // A status other than 0, which must not keep the viewer from coming back to its page.
    return 3;
  });
  RunProgram(state, nullptr, true);

  ASSERT_EQ(machine.Launches().size(), 1u);
  EXPECT_EQ(Visible(), screen) << machine.ScreenText();
  EXPECT_EQ(state.CurrentPage.name, page.name);
  EXPECT_EQ(state.CurrentPage.textOffset, page.textOffset);
  EXPECT_EQ(state.CurrentPage.lineCount, page.lineCount);
  EXPECT_EQ(state.CurrentPageName, std::string_view("home"));
  EXPECT_EQ(state.HomePageName, std::string_view("home"));
  ASSERT_EQ(state.History.depth, history.depth);
  EXPECT_EQ(state.History.Top(), history.Top());
  EXPECT_EQ(state.Links.count, links);
}

TEST_F(LaunchFixture, RunsTheProgramOfAProgramLinkAndReadsTheDocumentAsItNowStands) {
  Start(Document(5));
  MakeFile(machine, "bin/tool.exe");
  machine.SetEnvironment("PATH", "bin");
  // The child edits the document: the new text shows, the old index is kept.
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    // "edit" is as long as "line", so every offset in the document stays the same and the page
    // record held in the state still fits the new text.
    machine.WriteFile("doc.tsy", Document(5, "edit"));
    // Written after the document, so it is not the older of the two and is not built again. Being
    // empty, it gives a record count of 0 below, which shows that the file was read as it stood.
    machine.WriteFile("doc.ndx", "");
    return 0;
  });
  // A copy, so the link passed in does not depend on state.Links while the page is drawn again.
  const LinkRecord link = ProgramLink();
  RunProgram(state, &link, false);

  ASSERT_EQ(machine.Launches().size(), 1u);
  EXPECT_EQ(machine.Launches()[0].program, machine.PathOf("bin/tool.exe"));
  EXPECT_EQ(machine.Launches()[0].arguments,
            std::vector<std::string>{machine.PathOf("bin/tool.exe")});
  const std::string shown = machine.ScreenText();
  EXPECT_NE(shown.find("edit 2"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("line 2"), std::string::npos) << shown;
  EXPECT_EQ(state.IndexFile.RecordCount(), 0);
  // The program link alone: five lines fit on one screen, so there is no "Next".
  EXPECT_EQ(state.Links.count, 1);
}

TEST_F(LaunchFixture, ALinkToAMissingProgramRunsNothingAndComesBack) {
  Start(Document(5));
  // With an interpreter present, the missing program is the one reason left for running nothing.
  machine.SetEnvironment("COMSPEC", "/bin/cmd");
  const std::vector<platform::Cell> screen = Screen();
  const LinkRecord link = ProgramLink();
  RunProgram(state, &link, false);
  EXPECT_TRUE(machine.Launches().empty());
  EXPECT_EQ(Screen(), screen) << machine.ScreenText();
}

TEST_F(LaunchFixture, AnIndexHeldInMemoryIsBuiltAgainFromTheReloadedDocument) {
  Start(Document(5), /*writeIndex=*/false);
  machine.SetEnvironment("SHELL", "/bin/sh");
  ASSERT_EQ(state.IndexFile.RecordCount(), 2);
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    std::string edited = Document(5);
    edited.insert(edited.size() - 1, "@third\r\nmore\r\n");  // before the end-of-file mark
    machine.WriteFile("doc.tsy", edited);
    return 0;
  });
  RunProgram(state, nullptr, true);
  // The rebuilt index stays in memory; no file appears beside the document.
  EXPECT_FALSE(fs::exists(machine.PathOf("doc.ndx")));
  EXPECT_EQ(state.IndexFile.RecordCount(), 3);
}

// A home page and a second page.
std::string TwoPages() {
  // The mark must stay last in its literal: a hex digit typed right after it would be read as part
  // of the escape.
  return "@home\r\nRun |tool| now\r\nline 2\r\n@other\r\nsecond page\r\n\x1A";
}

// A viewer whose files are in place, the index fresh, and a child that does `change`.
struct ChildChange {
  platform::EmulatedMachine machine;
  ViewerState viewer{machine};

  // Unlike the fixture above, this draws no screen before the launch and leaves HomePageName
  // unset. The index is written after the document, so it counts as fresh until `change` touches
  // one of them.
  explicit ChildChange(const std::function<void(platform::EmulatedMachine&)>& change) {
    viewer.documentPath = "doc";
    viewer.DocumentName.Assign("doc");
    machine.WriteFile("doc.tsy", TwoPages());
    screen::TextConsole& console = viewer.console;
    testing::OpenOrStop(console, "doc", viewer.DocumentFile, ".tsy", 1);
    const std::vector<std::uint8_t> records = document::CollectPageRecords(viewer.DocumentFile);
    machine.WriteFile("doc.ndx", std::string(records.begin(), records.end()));
    testing::OpenOrStop(console, "doc", viewer.IndexFile, ".ndx", document::kPageRecordSize);
    viewer.CurrentPage = document::ReadPageRecord(viewer.IndexFile, 0);
    viewer.CurrentPageName = viewer.CurrentPage.name;
    machine.SetEnvironment("SHELL", "/bin/sh");
    // The hook holds `this`, so the object must stay where it was built and not be copied.
    // `change` is captured by value, because the reference may be to a temporary that is gone by
    // the time the hook runs.
    machine.SetLaunchHook([this, change](const platform::RecordedLaunch&) {
      change(machine);
      return 0;
    });
  }
  // F10; the stop it ends in, if any.
  std::optional<platform::ProgramExit> RunShell() {
    // The viewer ends by throwing ProgramExit, which is turned into a value here so that tests can
    // look at its code and report. No value means that RunProgram came back; any other exception
    // passes through and fails the test.
    try {
      RunProgram(viewer, nullptr, true);
    } catch (const platform::ProgramExit& exit) {
      return exit;
    }
    return std::nullopt;
  }
};

TEST(ChildChangeTest, ADocumentTheChildRemovedStopsTheViewerWithUnableToOpen) {
  ChildChange run([](platform::EmulatedMachine& m) { fs::remove(m.PathOf("doc.tsy")); });
  const std::optional<platform::ProgramExit> exit = run.RunShell();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->report, "doc.tsy: no such file");
  // The stop is told twice, in the exit's report and on the screen. The 22 is the length of the
  // expected text.
  EXPECT_EQ(run.machine.RowBytes(7, 20, 22), "Unable to open doc.tsy") << run.machine.ScreenText();
  EXPECT_EQ(run.machine.RowAttributes(7, 20, 1)[0], 0x07);
}

TEST(ChildChangeTest, AFifoInTheDocumentsPlaceStopsTheViewerAtOnce) {
  ChildChange run([](platform::EmulatedMachine& m) {
    fs::remove(m.PathOf("doc.tsy"));
    // Opening a FIFO to read normally blocks until a writer comes, and none does here, so a viewer
    // that opened it that way would hang the test. The ASSERT leaves only this lambda.
    ASSERT_EQ(::mkfifo(m.PathOf("doc.tsy").c_str(), 0644), 0);
  });
  const std::optional<platform::ProgramExit> exit = run.RunShell();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->report, "doc.tsy: not a regular file");
}

TEST(ChildChangeTest, AnIndexTheChildRemovedIsBuiltAgainWithItsScreen) {
  ChildChange run([](platform::EmulatedMachine& m) { fs::remove(m.PathOf("doc.ndx")); });
  // Queued before the launch, because nothing can type once RunShell is running. The count of 0
  // pending events at the end proves that the key was taken, and so that the screen waited for it.
  run.machine.Type(' ');  // the index-building screen's key
  EXPECT_FALSE(run.RunShell().has_value());
  EXPECT_TRUE(run.machine.Files().IsRegularFile("doc.ndx"));
  EXPECT_EQ(run.viewer.IndexFile.RecordCount(), 2);
  EXPECT_EQ(run.machine.PendingEvents(), 0u);
}

TEST(ChildChangeTest, AnEditedDocumentGetsANewIndexAndItsPageIsFoundAgain) {
  // The editor puts a new first page before the two pages, which move.
  ChildChange run([](platform::EmulatedMachine& m) {
    // The new page becomes record 0, which moves "home" to 1 and "other" from 1 to 2, all at new
    // offsets. An old record number or offset would therefore show the wrong text.
    m.WriteFile("doc.tsy", "@new first\r\nadded\r\n" + TwoPages());
    // Written within the file system's timestamp tick, the edit could carry the
    // index's own time; an editor's save comes later.
    fs::last_write_time(m.PathOf("doc.tsy"),
                        fs::last_write_time(m.PathOf("doc.ndx")) + std::chrono::seconds(2));
  });
  run.viewer.CurrentPage = document::ReadPageRecord(run.viewer.IndexFile, 1);  // "other"
  run.viewer.CurrentPageName = run.viewer.CurrentPage.name;
  run.machine.Type(' ');
  std::vector<std::string> screens;
  // Called whenever the viewer waits for input, which is the moment the index-building screen can
  // be read; it is painted over later. The first entry is the first wait.
  run.machine.OnWait(
      [&screens](platform::EmulatedMachine& m) { screens.push_back(m.RowBytes(7, 20, 23)); });
  EXPECT_FALSE(run.RunShell().has_value());
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.front(), "Building index for file");
  EXPECT_EQ(run.viewer.IndexFile.RecordCount(), 3);
  EXPECT_EQ(run.viewer.CurrentPageName.Str(), "other");
  // The offset is compared with the new index's own record, so the page must have been found by
  // its name and its position taken from there.
  const document::PageRecord other = document::ReadPageRecord(run.viewer.IndexFile, 2);
  EXPECT_EQ(run.viewer.CurrentPage.textOffset, other.textOffset);
  EXPECT_EQ(run.viewer.HomePageName.Str(), "new first");
}

// The heap in use. Under AddressSanitizer the C library's counters stay at 0, so the
// sanitizer's own count is read there instead.
std::size_t BytesInUse() {
#if defined(TESSARY_UNDER_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

TEST_F(LaunchFixture, RepeatedLaunchesKeepTheSameChunksAndDoNotGrowMemory) {
  // A document of four chunks, so that a copy kept per launch would show at once.
  std::string document = Document(5);
  // Takes off the end-of-file mark so that the padding becomes part of the second page. The mark
  // goes back on when the document is started, which is why the byte count below is size() + 1.
  document.pop_back();
  while (document.size() < 3 * 60000 + 1000) document += std::string(70, 'x') + "\r\n";
  Start(document + "\x1A");
  machine.SetEnvironment("SHELL", "/bin/sh");
  // The first launch makes the allocations that happen once, so the baseline is taken after it.
  RunProgram(state, nullptr, true);
  const std::size_t documentChunks = state.DocumentFile.ChunkCount();
  const std::size_t indexChunks = state.IndexFile.ChunkCount();
  const std::size_t afterOne = BytesInUse();
  // A counter stuck at 0 would let the last comparison pass without measuring anything.
  ASSERT_GT(afterOne, 0u) << "the heap count reads nothing in this build";
  // 99 more launches. The limit of 32768 bytes leaves about 330 for each, while a single kept copy
  // of the document takes over 181000 and would break it at once.
  for (int i = 2; i <= 100; ++i) RunProgram(state, nullptr, true);
  const std::size_t afterHundred = BytesInUse();

  EXPECT_EQ(documentChunks, 4u);
  EXPECT_EQ(state.DocumentFile.ChunkCount(), documentChunks);
  EXPECT_EQ(state.IndexFile.ChunkCount(), indexChunks);
  EXPECT_EQ(state.DocumentFile.RecordCount(), static_cast<std::int32_t>(document.size() + 1));
  std::printf("heap in use after 1 launch: %zu bytes, after 100: %zu bytes (document %zu)\n",
              afterOne, afterHundred, document.size());
  // The launch record the emulated machine keeps is the only thing that may grow.
  EXPECT_LT(afterHundred, afterOne + std::size_t{32} * 1024);
}

}  // namespace
}  // namespace tessary::viewer
