/*
 * Checks how the viewer gets from a link's text, or from F10, to a started child and back to its
 * page. The first tests feed tables of files and environment values to the search and to the
 * builders of argument vectors, and compare the paths and vectors that come out without starting
 * anything. The later ones call RunProgram on a ViewerState over an emulated machine whose launch
 * hook plays the child: it looks at the screen and the files in mid-launch or changes the
 * document, and the test then compares what was reloaded and drawn. Files, environment and hook
 * must be in place before the call that uses them.
 */
#include "viewer/launch/program_launch.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "platform/emulated/emulated_machine.h"
#include "viewer/launch/launch_command.h"
#include "viewer/launch/program_search.h"
#include "viewer/open_or_stop.h"
#include "viewer/render/page_render.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/document_files.h"
#include "viewer/startup/document_name.h"
#include "viewer/viewer_state.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro of its own, clang through __has_feature. The second
// test is nested because a preprocessor without __has_feature could not parse the call, even
// behind a defined() on the same line.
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
  // The name is relative to the machine's directory and may hold directories: "p1/tools/clock.exe"
  // makes p1 and p1/tools first, since an ofstream creates no directories and would fail silently.
  const fs::path path = machine.PathOf(name);
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before its mode is set. The mode is then set outright because a new file gets no execute bit
  // from the stream.
  std::ofstream(path) << "#!/bin/sh\n";
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// Files for a table row: executable, or not where the name ends in "-".
void MakeFiles(platform::EmulatedMachine& machine, const std::vector<std::string>& files) {
  // A copy of each name, since the mark is cut off it below. The names must not be empty: back()
  // on an empty string is undefined.
  for (std::string file : files) {
    // "notes-" becomes the file notes with mode 0644, and "tool.exe" stays as it is with mode
    // 0755.
    const bool executable = file.back() != '-';
    if (!executable) file.pop_back();
    MakeFile(machine, file, executable);
  }
}

// "@" stands for the machine's directory.
std::string Expand(const platform::EmulatedMachine& machine, std::string text) {
  // With the directory "/t/m", "@/a:@/b" first becomes "/t/m/a:@/b"; the search goes on at 4,
  // finds the next mark at 7 and ends with "/t/m/a:/t/m/b".
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, machine.Directory());
    // Steps over the inserted directory. Without this an "@" in the directory's own name would be
    // replaced again and the loop would not end.
    at += machine.Directory().size();
  }
  return text;
}

// Expands element by element and keeps the order. An empty list stays empty, which the argument
// vector table relies on as its sign for nothing run.
std::vector<std::string> Expand(const platform::EmulatedMachine& machine,
                                const std::vector<std::string>& texts) {
  std::vector<std::string> result;
  result.reserve(texts.size());
  for (const std::string& text : texts) result.push_back(Expand(machine, text));
  return result;
}

// A PATH of filler directories (that do not exist) up to `before` characters.
std::string PaddedPath(std::size_t before) {
  // The result is exactly `before` characters long, its final colon included, and `before` must be
  // at least 1. For 77 the loop stops at 76 characters, 19 times "pad:", no "x" is needed, and the
  // colon makes 77.
  std::string path;
  while (path.size() + 4 < before) path += "pad:";
  // The loop leaves at most `before` - 1 characters, so this unsigned difference cannot wrap for a
  // `before` of 1 or more.
  path.append(before - path.size() - 1, 'x');
  return path + ":";
}

TEST(ProgramSearchTest, FindsTheProgramALinkNamesInTheOrderOfTheTries) {
  // The filler takes 77 characters, so "bin" fills 78 to 80. A list cut at 80 characters would
  // name the directory bin, where one row puts a tool.com to be found by mistake; the whole list
  // names binaries.
  const std::string longPath = PaddedPath(77) + "binaries";  // "bin" at the 80th character
  const struct {
    const char* what;
    // Parent directories come into being with the files. So "tool.com/x" makes tool.com a
    // directory, which must not be taken for a program, and "work/x" is there just to make the
    // current directory work.
    std::vector<std::string> files;  // a trailing "-" marks a file that may not be run
    std::string path;                // PATH; "@" is the machine's directory
    const char* linkText;
    const char* base;   // current directory below the machine's, "" for itself
    // For a batch file this is the file itself and not the interpreter that runs it.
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
  // Each row gets a machine of its own, so that files and PATH of one row cannot satisfy the
  // search of another.
  for (const auto& c : cases) {
    platform::EmulatedMachine machine;
    MakeFiles(machine, c.files);
    // Entries without "@", such as "p1", stay relative and are looked up from the current
    // directory of the files object below.
    machine.SetEnvironment("PATH", Expand(machine, c.path));
    const std::string base =
        std::string(c.base).empty() ? machine.Directory() : machine.PathOf(c.base);
    // Built on the row's own base and not taken from the machine, so that the current directory
    // can lie below the machine's directory, as the "../tools/clock" row needs.
    platform::DosFiles files(base);
    // The interpreter is handed over ready-made, so a row's result depends on its files and PATH
    // and not on COMSPEC or SHELL.
    const std::optional<LaunchCommand> command =
        ProgramCommand(files, Expand(machine, c.linkText), ReadSearchList(machine),
                       CommandInterpreter{"/bin/comspec", true});
    const std::string expected = Expand(machine, c.found);
    if (expected.empty()) {
      // The message reads the command only when the check fails, and it fails only when there is a
      // command to read.
      EXPECT_FALSE(command) << c.what << ": runs " << command->program;
      continue;
    }
    // Ends the whole test here, rows still to come included, because the lines below read through
    // the optional.
    ASSERT_TRUE(command) << c.what;
    const bool batch = expected.ends_with(".bat");
    // The found file is the last argument in either form: alone as argv[0] for a program, behind
    // the interpreter for a batch file.
    EXPECT_EQ(command->arguments.back(), expected) << c.what;
    EXPECT_EQ(command->program, batch ? "/bin/comspec" : expected) << c.what;
  }
}

// FullPath must resolve dots in the text, yet give the name as the directory spells it. Where a
// symbolic link makes the text misleading it has to leave the dots in.
TEST(ProgramSearchTest, FullPathIsAbsoluteWithDotsResolvedAndTheRealCase) {
  platform::EmulatedMachine machine;
  MakeFile(machine, "a/b/Prog.exe");
  const std::string dir = machine.Directory();
  // "./" drops out, "b/.." cancels, and prog.exe comes back as Prog.exe because that is the file
  // on disk.
  EXPECT_EQ(FullPath(machine.Files(), "a/./b/../b/prog.exe"), dir + "/a/b/Prog.exe");
  EXPECT_EQ(FullPath(machine.Files(), dir + "//a/b/Prog.exe"), dir + "/a/b/Prog.exe");
  // ".." at the root stays at the root, so both are dropped and "/a" is left, without the
  // machine's directory in front.
  EXPECT_EQ(FullPath(machine.Files(), "/../../a"), "/a");

  // Through a linked directory ".." leaves the link's target, so the text alone
  // cannot resolve it; the joined path still names the file found.
  MakeFile(machine, "elsewhere/tool.exe");
  // The file x serves only to create deep/down, the target of the link made next.
  MakeFile(machine, "deep/down/x");
  // The target comes first, then the link. Now elsewhere/link/.. is the directory deep to the
  // system, though the text alone reads as elsewhere.
  fs::create_directory_symlink(machine.PathOf("deep/down"), machine.PathOf("elsewhere/link"));
  MakeFile(machine, "deep/tool.exe");
  // With this file gone, only deep/tool.exe can be reached through the link. A result of
  // elsewhere/tool.exe, got by cancelling "link/..", would name no file.
  fs::remove(machine.PathOf("elsewhere/tool.exe"));
  EXPECT_EQ(FullPath(machine.Files(), "elsewhere/link/../tool.exe"),
            dir + "/elsewhere/link/../tool.exe");

  // Relative to the process's directory when the files have no base directory.
  platform::DosFiles here;
  // Neither x nor y is created here, so this also covers a path that has to be resolved by its
  // text.
  EXPECT_EQ(FullPath(here, "x/../y"), fs::current_path().string() + "/y");
}

// Only the last extension of the last path component counts: a.exe.BAT is a batch file,
// run.bat.exe is not, and a directory called tools.bat has no say.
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
  // Without a dot "bat" is the whole name and no extension.
  EXPECT_FALSE(IsBatchFile("/x/bat"));
}

// Argument vectors for every kind of launch; "@" is the machine's directory.
TEST(LaunchCommandTest, BuildsArgumentVectorsThatNoShellParses) {
  // Joined into a command line, the space, quotes, semicolon, "$(" and backquotes would each be
  // read by a shell. The text holds no dot and no slash, so it stays one file name whose extension
  // is the one a row adds.
  const std::string odd = "a b'c\";d$(e)`f`";  // one argument, never interpreted
  const struct {
    const char* what;
    // No value leaves the variable unset, while "" sets it to an empty string. The third row
    // expects both to count the same, so that SHELL is taken.
    std::optional<std::string> comspec, shell;
    // True asks ShellCommand for the bare interpreter, as F10 does; linkText and file are then
    // unused.
    bool shellOnly;
    std::string linkText;
    std::string file;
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
    // Set as "ComSpec", while the viewer's variable is COMSPEC: the rows pass only if names of
    // variables are matched ignoring case.
    if (c.comspec) machine.SetEnvironment("ComSpec", *c.comspec);
    if (c.shell) machine.SetEnvironment("SHELL", *c.shell);
    if (!c.file.empty()) MakeFile(machine, c.file);
    const std::optional<CommandInterpreter> interpreter = FindCommandInterpreter(machine);
    // The search list is empty, so a row's file can be found in the machine's directory alone.
    const std::optional<LaunchCommand> command =
        c.shellOnly ? ShellCommand(interpreter)
                    : ProgramCommand(machine.Files(), c.linkText, "", interpreter);
    // An empty vector stays empty here and stands for a launch that must not happen.
    const std::vector<std::string> expected = Expand(machine, c.argv);
    if (expected.empty()) {
      EXPECT_FALSE(command) << c.what << ": runs " << command->program;
      continue;
    }
    ASSERT_TRUE(command) << c.what;
    EXPECT_EQ(command->program, expected.front()) << c.what;
    // Comparing whole vectors shows that an odd name stays one element. For the batch rows it also
    // fixes "/c" after COMSPEC's interpreter and its absence after SHELL's.
    EXPECT_EQ(command->arguments, expected) << c.what;
  }
}

// An unset PATH reads as an empty list. The long value has 300 + 5 = 305 characters and must come
// back uncut, and it is found although it was set as "Path".
TEST(LaunchCommandTest, SearchListIsTheWholePath) {
  platform::EmulatedMachine machine;
  EXPECT_EQ(ReadSearchList(machine), "");
  const std::string path = std::string(300, 'p') + ":/bin";
  machine.SetEnvironment("Path", path);
  EXPECT_EQ(ReadSearchList(machine), path);
}

// A COMSPEC or SHELL without a directory is looked up along PATH's absolute
// directories only: never in the current directory, nor through a relative or
// empty PATH entry that names it. "@" is the machine's directory, its current one.
TEST(LaunchCommandTest, RelativeInterpreterIsLookedUpAlongPath) {
  const struct {
    const char* what;
    // The one interpreter variable a row sets; the other stays unset, so nothing can stand in for
    // a value that is not found.
    const char* variable;
    const char* value;
    std::vector<std::string> files;  // a trailing "-" marks a file that may not be run
    // In the last row eight entries of 11 characters each, 88 in all, stand before "@/bin", so a
    // list cut at 80 characters would miss the directory that counts.
    const char* path;
    // The row with an absolute value makes no file at all, yet expects its path back: such a value
    // is not looked up.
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
    MakeFiles(machine, c.files);
    machine.SetEnvironment(c.variable, Expand(machine, c.value));
    machine.SetEnvironment("PATH", Expand(machine, c.path));
    // The search works from the machine's directory, where several rows put a mysh of their own.
    // Finding that one would show that the current directory was searched after all.
    const std::optional<CommandInterpreter> interpreter = FindCommandInterpreter(machine);
    const std::string expected = Expand(machine, c.found);
    if (expected.empty()) {
      // The row's path is read only when an interpreter was found against expectation, so the
      // optional is not read while empty.
      EXPECT_FALSE(interpreter) << c.what << ": " << interpreter->path;
      continue;
    }
    ASSERT_TRUE(interpreter) << c.what;
    EXPECT_EQ(interpreter->path, expected) << c.what;
  }
}

// Another user's uid, for files a co-user plants; only root can give files away.
constexpr uid_t kOtherUser = 65534;

// A file or a directory of a trust case, below the machine's directory.
struct Entry {
  std::string name;
  // Unused for a link, whose permissions do not count; setting a mode through it would change its
  // target instead.
  mode_t mode = 0755;
  enum Kind { File, Directory, Link } kind = File;
  std::string target;   // of a link; "@" is the machine's directory
  // Carried out with lchown, which only root may do, so a table row that uses it must also set
  // asRoot.
  bool others = false;  // owned by another user (root only)
};

// A file left to the user who runs the test. The mode is set with chmod, so the umask does not
// change it: 0775 really is writable by the group.
Entry Own(std::string name, mode_t mode = 0755) {
  return Entry{std::move(name), mode, Entry::File, {}, false};
}
// The same file handed to kOtherUser. Its mode can be faultless, as 0755 is, so that the owner is
// the one reason to pass it over.
Entry Theirs(std::string name, mode_t mode = 0755) {
  return Entry{std::move(name), mode, Entry::File, {}, true};
}
// Has no default mode, since a row lists a directory for the sake of its mode. It must come after
// the files inside it.
Entry Dir(std::string name, mode_t mode) {
  return Entry{std::move(name), mode, Entry::Directory, {}, false};
}
// The 0 is a filler for the unused mode. With `others` the link itself changes hands, and the file
// it points to keeps its owner.
Entry LinkTo(std::string name, std::string target, bool others = false) {
  return Entry{std::move(name), 0, Entry::Link, std::move(target), others};
}

// Returns nothing because ASSERT_EQ needs a void function. A failure there leaves only this
// helper; the calling test goes on and is reported as failed.
void MakeEntries(const platform::EmulatedMachine& machine, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    const std::string path = machine.PathOf(entry.name);
    fs::create_directories(fs::path(path).parent_path());
    if (entry.kind == Entry::Link) {
      // The target need not exist and is not checked, so a link may be listed before or after the
      // file it names.
      fs::create_symlink(Expand(machine, entry.target), path);
    } else if (entry.kind == Entry::Directory) {
      // Does nothing to a directory that its files have already created; the entry's mode is then
      // put on by the next statement.
      fs::create_directories(path);
      ::chmod(path.c_str(), entry.mode);
    } else {
      std::ofstream(path) << "#!/bin/sh\n";
      ::chmod(path.c_str(), entry.mode);
    }
    if (entry.others) {
      // lchown acts on a link itself where chown would follow it. The group argument of -1 leaves
      // the group as it is.
      ASSERT_EQ(::lchown(path.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0) << entry.name;
    }
  }
}

// A search runs only a file that nobody but the user or root could have put or
// changed there; any other is passed over and the search goes on in its order.
// "@" is the machine's directory; the current one is `base` below it.
TEST(ProgramSearchTest, PassesOverFilesOthersCouldHavePlantedAndSearchesOn) {
  using P = platform::Distrust;
  // Everyone may write here, but the sticky bit lets only a file's owner, the directory's owner or
  // root rename or remove it. That is why the user's own file in it may run while the same file in
  // a 0777 directory may not.
  const Entry sharedDirectory = Dir("shared", 01777);
  const struct {
    const char* what;
    std::vector<Entry> entries;  // made in this order (a directory's mode after its files)
    const char* base;
    const char* path;
    const char* linkText;
    const char* found;  // full path run, "" for nothing
    // In the order of the search, each with its reason. A file reached several ways is listed
    // once: with PATH ":.:p1" the file mine is met in the current directory, through the empty
    // entry and through ".", and yields one record.
    std::vector<std::pair<std::string, P>> passedOver;
    // Set on the rows that list files of another user, which only root can make.
    bool asRoot = false;
  } cases[] = {
      {"the user's own program in a private current directory still comes first",
       {Own("mine"), Own("p1/mine")},
       "",
       "p1",
       "mine",
       "@/mine",
       {}},
      {"a group-writable file is passed over",
       {Own("mine.exe", 0775), Own("p1/mine.exe")},
       "",
       "p1",
       "mine",
       "@/p1/mine.exe",
       {{"@/mine.exe", P::WritableByOthers}}},
      {"a file others may write is passed over, and so is the same one along PATH",
       {Own("mine", 0757), Own("p1/mine")},
       "",
       ":.:p1",
       "mine",
       "@/p1/mine",
       {{"@/mine", P::WritableByOthers}}},
      {"a current directory everyone may write to, not sticky",
       {Own("open/tool.bat", 0644), Dir("open", 0777), Own("p1/tool.exe")},
       "open",
       "@/p1",
       "tool",
       "@/p1/tool.exe",
       {{"@/open/tool.bat", P::DirectoryWritable}}},
      {"the user's own file in a sticky shared directory runs",
       {Own("shared/tool.bat", 0644), sharedDirectory, Own("p1/tool.com")},
       "shared",
       "@/p1",
       "tool",
       "@/shared/tool.bat",
       {}},
      {"a PATH directory the group may write to",
       {Own("team/tool.com"), Dir("team", 0775), Own("p2/tool.com")},
       "",
       "team:p2",
       "tool",
       "@/p2/tool.com",
       {{"@/team/tool.com", P::DirectoryWritable}}},
      {"the user's own link to a file in a directory others may write to",
       {Own("open/real"), Dir("open", 0777), LinkTo("tool", "@/open/real")},
       "",
       "",
       "tool",
       "",
       {{"@/tool", P::DirectoryWritable}}},
      {"a co-user's DATE.BAT, date, date.com and date.exe in a sticky shared directory",
       {Theirs("shared/DATE.BAT", 0644), Theirs("shared/date.com", 0755),
        Theirs("shared/date.exe", 0755), Theirs("shared/date", 0755), sharedDirectory,
        Own("sys/date")},
       "shared",
       "@/sys",
       "date",
       "@/sys/date",
       {{"@/shared/date.com", P::OwnedByOther},
        {"@/shared/date.exe", P::OwnedByOther},
        {"@/shared/DATE.BAT", P::OwnedByOther},
        {"@/shared/date", P::OwnedByOther}},
       true},
      {"a co-user's link to a system program",
       {LinkTo("shared/date", "/usr/bin/rm", true), sharedDirectory, Own("sys/date")},
       "shared",
       "@/sys",
       "date",
       "@/sys/date",
       {{"@/shared/date", P::LinkOwnedByOther}},
       true},
      {"a co-user's file along PATH",
       {Theirs("theirs/tool.com", 0755), Own("p2/tool.exe")},
       "",
       "@/theirs:@/p2",
       "tool",
       "@/p2/tool.exe",
       {{"@/theirs/tool.com", P::OwnedByOther}},
       true},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    if (c.asRoot && !root) {
      // The row is left out with a line of output instead of a skip, so that the rows anybody can
      // run are still checked.
      std::printf("skipped without root (needs another user's files): %s\n", c.what);
      continue;
    }
    platform::EmulatedMachine machine;
    MakeEntries(machine, c.entries);
    const std::string base =
        std::string(c.base).empty() ? machine.Directory() : machine.PathOf(c.base);
    platform::DosFiles files(base);
    std::vector<PassedOver> passedOver;
    // The link texts here have no extension, so FindProgram, which expects the name without one,
    // and ProgramCommand below can be given the same text.
    const std::string found = FindProgram(files, c.linkText, Expand(machine, c.path), &passedOver);
    // The search may answer with a path relative to the current directory, so it is made full
    // before the comparison. An empty answer is kept apart and compares with an empty `found`.
    EXPECT_EQ(found.empty() ? std::string() : FullPath(files, found), Expand(machine, c.found))
        << c.what;
    std::vector<PassedOver> expected;
    for (const auto& [path, reason] : c.passedOver) {
      expected.push_back({Expand(machine, path), reason});
    }
    // Compares paths, reasons and order at once. The row with four files in the shared directory
    // thereby fixes the order .com, .exe, .bat, plain name.
    EXPECT_EQ(passedOver, expected) << c.what;
    // The viewer's launch takes the same file.
    const std::optional<LaunchCommand> command =
        ProgramCommand(files, c.linkText, Expand(machine, c.path), std::nullopt);
    // No interpreter is given, so a batch file cannot be launched even when the search finds it:
    // for "@/shared/tool.bat" the search succeeds and the command is expected to be empty.
    EXPECT_EQ(command ? command->program : std::string(),
              Expand(machine, std::string(c.found).ends_with(".bat") ? "" : c.found))
        << c.what;
  }
  // Placed after the loop so that the other rows have run. A failure recorded above still makes
  // the test fail.
  if (!root) GTEST_SKIP() << "the cases of another user's files need root";
}

// No file name holds a NUL byte: the system would read the name up to it and find
// another file. Each of these would have found the file beside it, cut there.
TEST(ProgramSearchTest, ANameWithANulByteFindsNothing) {
  platform::EmulatedMachine machine;
  MakeFile(machine, "show");
  MakeFile(machine, "bin/ls");
  MakeFile(machine, "bin/ls.com");
  machine.SetEnvironment("PATH", machine.PathOf("bin"));
  // The lengths are needed because a string built from a bare literal ends at its first NUL.
  // "show", the NUL and " manual.txt" make 4 + 1 + 11 = 16.
  const std::string texts[] = {
      std::string("show\0 manual.txt", 16),
      std::string("ls\0-but-not-ls", 14),
      std::string("ls\0", 3),
      std::string("bin/ls\0.com", 11),
  };
  for (const std::string& text : texts) {
    // Each text goes through the three ways into the search: the bare search without its
    // extension, the launch command, and the plain walk along PATH.
    EXPECT_EQ(FindProgram(machine.Files(), WithoutExtension(text), ReadSearchList(machine)), "")
        << text.size();
    // The messages give the length, 16, 14, 3 or 11, since that tells the texts apart where
    // printing a NUL would not.
    EXPECT_FALSE(ProgramCommand(machine.Files(), text, ReadSearchList(machine),
                                CommandInterpreter{"/bin/sh", false}))
        << text.size();
    EXPECT_EQ(SearchPathList(machine.Files(), text, ReadSearchList(machine)), "") << text.size();
  }
  // The file test itself must refuse the name; show exists, so a name cut at the NUL would have
  // passed.
  EXPECT_FALSE(machine.Files().IsRegularFile(std::string("show\0", 5)));
  // The same names without the byte are found, so nothing else keeps them out.
  EXPECT_EQ(FindProgram(machine.Files(), "show", ""), "show");
  // bin/ls is there too, but the names with an extension are tried before the plain one.
  EXPECT_EQ(FindProgram(machine.Files(), "ls", ReadSearchList(machine)),
            machine.PathOf("bin/ls.com"));
}

// A relative SHELL or COMSPEC found along PATH must pass the same rule.
TEST(LaunchCommandTest, ARelativeInterpreterOthersCouldHavePlantedIsPassedOver) {
  const struct {
    const char* what;
    std::vector<Entry> entries;
    const char* path;
    const char* found;  // "" for none
    // Paths only: the reasons are covered by the table for programs.
    std::vector<std::string> passedOver;
    bool asRoot = false;
  } cases[] = {
      {"a group-writable one, then a good one",
       {Own("a/mysh", 0775), Own("b/mysh")},
       "@/a:@/b",
       "@/b/mysh",
       {"@/a/mysh"}},
      {"only one in a directory everyone may write to",
       {Own("open/mysh"), Dir("open", 0777)},
       "@/open",
       "",
       {"@/open/mysh"}},
      {"a co-user's one first",
       {Theirs("theirs/mysh", 0755), Own("b/mysh")},
       "@/theirs:@/b",
       "@/b/mysh",
       {"@/theirs/mysh"},
       true},
  };
  for (const auto& c : cases) {
    if (c.asRoot && ::geteuid() != 0) {
      std::printf("skipped without root (needs another user's files): %s\n", c.what);
      continue;
    }
    platform::EmulatedMachine machine;
    MakeEntries(machine, c.entries);
    // A name without a directory, which sends the lookup along PATH. COMSPEC stays unset, so it
    // cannot supply an interpreter when mysh is refused.
    machine.SetEnvironment("SHELL", "mysh");
    machine.SetEnvironment("PATH", Expand(machine, c.path));
    std::vector<PassedOver> passedOver;
    const std::optional<CommandInterpreter> interpreter =
        FindCommandInterpreter(machine, &passedOver);
    EXPECT_EQ(interpreter ? interpreter->path : std::string(), Expand(machine, c.found)) << c.what;
    std::vector<std::string> passedPaths;
    for (const PassedOver& passed : passedOver) passedPaths.push_back(passed.path);
    EXPECT_EQ(passedPaths, Expand(machine, c.passedOver)) << c.what;
    // F10 runs nothing without an interpreter it may run.
    EXPECT_EQ(ShellCommand(interpreter).has_value(), !std::string(c.found).empty()) << c.what;
  }
}

// A document beside the emulated machine's files, loaded as the driver loads it,
// with the viewer screen drawn and the home page shown.
class LaunchFixture : public ::testing::Test {
 protected:
  // The state must agree with the height the machine was set up with, as the drawing works from
  // the state's values. The bottom link row lies five rows above the last: 20 on a screen of 25
  // rows, 38 on one of 43.
  explicit LaunchFixture(int rows = 25) : machine(Setup(rows)) {
    state.ScreenRows = static_cast<std::uint8_t>(rows);
    state.BottomLinkRow = static_cast<std::uint8_t>(rows - 5);
    state.DocumentName.Assign("doc");
    // Without an extension, which is given at each opening: ".tsy" for the text and ".ndx" for the
    // index.
    state.documentPath = "doc";
  }

  // Static because the constructor needs it to build the machine, before the fixture itself
  // exists. More than 25 rows come from the 8x8 font, with 43 asked for by name, and fewer than 25
  // from the text mode's own row count.
  static platform::EmulatedSetup Setup(int rows) {
    platform::EmulatedSetup setup;
    setup.startupFont8x8 = rows > 25;
    if (rows == 43) setup.bios.rowsWith8x8Font = 43;
    if (rows < 25) setup.bios.textModeRows = rows;
    return setup;
  }

  // A home page of `lines` lines with a program link on its first, and a second page.
  static std::string Document(int lines, std::string_view word = "line") {
    std::string text = "@home\r\nRun |tool| now\r\n";
    for (int i = 2; i <= lines; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
    // Ends in 0x1A, the DOS end-of-file mark. Tests that add text must put it before this last
    // byte.
    return text + "@other\r\nsecond page\r\n\x1A";
  }

  // Goes through the steps in the order they depend on one another: the text is opened, its page
  // records are collected, the index is opened or held in memory, and the frame is drawn before
  // the page inside it. It must run before a test touches links or pages.
  void Start(const std::string& document, bool writeIndex = true) {
    machine.WriteFile("doc.tsy", document);
    screen::TextConsole& console = state.console;
    // A record size of 1 makes the document a file of single bytes, so its record count is its
    // length.
    testing::OpenOrStop(console, state.documentPath, state.DocumentFile, ".tsy", 1);
    const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
    if (writeIndex) {
      // Written after the document, so that the index is not the older of the two and is not taken
      // as out of date at the reload.
      machine.WriteFile("doc.ndx", std::string(records.begin(), records.end()));
      testing::OpenOrStop(console, state.documentPath, state.IndexFile, ".ndx",
                          document::kPageRecordSize);
    } else {
      // Tells the viewer that there is no index file to open again after a launch, so the records
      // have to be collected anew.
      state.indexInMemory = true;
      ASSERT_TRUE(state.IndexFile.Load(console.Machine(), records, document::kPageRecordSize));
    }
    DrawViewerScreen(state);
    document::PackedPageRecord home{};
    // Record 0 is the first page of the document, which the viewer takes as its home page.
    state.IndexFile.ReadRecord(0, home);
    state.CurrentPage = document::UnpackPageRecord(home);
    state.HomePageName = state.CurrentPage.name;
    state.CurrentPageName = state.HomePageName;
    ShowPage(state, state.CurrentPage);
  }

  // Cells lie row by row from the top left, so the cell of a 1-based column and row is at (row -
  // 1) * 80 + column - 1.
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
      // The high four bits hold the background, the low four the foreground. Blanks of 0x1B and
      // 0x1E both become 0x10 and compare equal, while a different background still shows.
      if (cell.character == ' ') cell.attribute &= 0xF0;
    }
    return cells;
  }

  // The links are numbered from 1. The reference points into the state's own table, which is
  // filled again when the page is redrawn, so tests copy the record before they call RunProgram.
  const LinkRecord& ProgramLink() const {
    for (int n = 1; n <= state.Links.count; ++n) {
      if (state.Links[n].kind == LinkKind::Program) return state.Links[n];
    }
    // Turns a document without such a link into a failed test instead of a launch with a wrong
    // record.
    throw std::logic_error("no program link on the screen");
  }

  // Must stay above `state`, which is built on a reference to it: members are made in the order of
  // declaration and destroyed in reverse.
  platform::EmulatedMachine machine;
  ViewerState state{machine};
};

// The child gets rows 1 to 25 cleared in light grey, whatever the screen's height;
// the rows below stay as they were.
struct ClearedForChildCase {
  const char* name;
  int rows;
};
void PrintTo(const ClearedForChildCase& c, std::ostream* out) {
  *out << c.name;
}

class ClearedForChildTest : public LaunchFixture,
                            public ::testing::WithParamInterface<ClearedForChildCase> {
 protected:
  // GetParam is static, so the row's height can be read here, before the fixture is complete.
  ClearedForChildTest() : LaunchFixture(GetParam().rows) {}
};

TEST_P(ClearedForChildTest, ClearsRowsUpTo25InLightGreyReleasesBothFilesAndDrawsItAgain) {
  const int rows = GetParam().rows;
  // Ten lines more than the screen has rows, so that the page fills it and the rows below 25 hold
  // something the clearing could wrongly wipe.
  Start(Document(rows + 10));
  machine.SetEnvironment("SHELL", "/bin/sh");
  const std::vector<platform::Cell> before = Screen();
  // Shows that the hook was called. Its checks would otherwise count as passed if nothing had been
  // launched.
  bool ran = false;
  // Runs at the moment the child would own the screen, after the viewer has cleared it and let go
  // of its files and before it draws again.
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    ran = true;
    const std::vector<platform::Cell> now = Screen();
    EXPECT_EQ(now.size(), static_cast<std::size_t>(rows) * 80);
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + column - 1);
        // On a screen of 43 rows, indexes 0 to 1999 must be blank in 0x07 and those from 2000 on,
        // rows 26 to 43, must be unchanged. With 24 rows the first case covers them all.
        const platform::Cell expected = row <= 25 ? platform::Cell{' ', 0x07} : before[i];
        EXPECT_EQ(now[i], expected) << "column " << column << " row " << row << "\n"
                                    << machine.ScreenText();
        // Leaves at the first wrong cell, so that a failure prints one screen and not one for each
        // cell.
        if (now[i] != expected) return 0;
      }
    }
    // No chunks are left in memory while the child runs, so the text and index seen afterwards
    // have to be read again.
    EXPECT_EQ(state.DocumentFile.ChunkCount(), 0u);
    EXPECT_EQ(state.IndexFile.ChunkCount(), 0u);
    return 0;
  });
  // No link and true ask for the shell, as F10 does.
  RunProgram(state, nullptr, true);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Screen(), before) << machine.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Heights, ClearedForChildTest,
                         // A screen of 24 rows has no row 25: all of it is cleared for the child.
                         ::testing::Values(ClearedForChildCase{"Rows24", 24},
                                           ClearedForChildCase{"Rows25", 25},
                                           ClearedForChildCase{"Rows43", 43},
                                           ClearedForChildCase{"Rows50", 50}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(LaunchFixture, RedrawsTheSameScreenOfTheSamePageWithItsHistory) {
  // Forty lines do not fit on one screen, which is what puts a "Next" link on the first.
  Start(Document(40));
  // The second screen of the home page, reached by "Next".
  const LinkRecord* next = nullptr;
  for (int n = 1; n <= state.Links.count; ++n) {
    if (state.Links[n].text == std::string_view("Next")) next = &state.Links[n];
  }
  ASSERT_NE(next, nullptr) << machine.ScreenText();
  // Follows "Next" by hand. The offset being left goes on the history first, because the next line
  // overwrites it; then the page starts at the link's target with fewer lines to go.
  state.History.Push(state.CurrentPage.textOffset);
  state.CurrentPage.textOffset = next->targetOffset;
  state.CurrentPage.lineCount = static_cast<std::uint8_t>(state.CurrentPage.lineCount - 18);
  ShowPage(state, state.CurrentPage);
  machine.SetEnvironment("SHELL", "/bin/sh");

  // Visible and not Screen, since the redraw after the launch gives blanks another foreground than
  // the drawing above did.
  const std::vector<platform::Cell> screen = Visible();
  // These are copies, so they keep the values from before the launch while RunProgram works on the
  // state itself.
  const document::PageRecord page = state.CurrentPage;
  const ScreenHistory history = state.History;
  const std::int16_t links = state.Links.count;
  // Whatever the child leaves on the screen is painted over.
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    // Dirties the screen in the child's place. The exit code of 3 must not lead to a message, as
    // the empty key row message below confirms.
    state.console.WriteText("child output");
    return 3;
  });
  RunProgram(state, nullptr, true);

  ASSERT_EQ(machine.Launches().size(), 1u);
  // The shell starts under a line that says how to come back, and is not waited for.
  EXPECT_EQ(machine.Launches()[0].screen.banner, "Type exit to return to doc.");
  // An empty prompt means that no key is waited for once the shell has ended.
  EXPECT_EQ(machine.Launches()[0].screen.returnPrompt, "");
  EXPECT_EQ(state.pendingKeyRowMessage, "");
  EXPECT_EQ(Visible(), screen) << machine.ScreenText();
  EXPECT_EQ(state.CurrentPage.name, page.name);
  EXPECT_EQ(state.CurrentPage.textOffset, page.textOffset);
  EXPECT_EQ(state.CurrentPage.lineCount, page.lineCount);
  EXPECT_EQ(state.CurrentPageName, std::string_view("home"));
  EXPECT_EQ(state.HomePageName, std::string_view("home"));
  ASSERT_EQ(state.History.Depth(), history.Depth());
  // The one entry pushed above must survive, or going back would no longer lead to the first
  // screen.
  EXPECT_EQ(state.History.Top(), history.Top());
  EXPECT_EQ(state.Links.count, links);
}

TEST_F(LaunchFixture, RunsTheProgramOfAProgramLinkAndReadsTheDocumentAsItNowStands) {
  Start(Document(5));
  MakeFile(machine, "bin/tool.exe");
  // A relative entry, so the absolute path expected in the launch shows that the name was made
  // full first.
  machine.SetEnvironment("PATH", "bin");
  // The child edits the document: the new text shows, the old index is kept.
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    // "edit" is as long as "line", so the page's offset and line count still fit the new text
    // without a new index.
    machine.WriteFile("doc.tsy", Document(5, "edit"));
    // Written after the document, the emptied index is not the older file and is kept as it
    // stands. The record count of 0 below shows that it was read again and not rebuilt.
    machine.WriteFile("doc.ndx", "");
    return 0;
  });
  const LinkRecord link = ProgramLink();
  RunProgram(state, &link, false);

  ASSERT_EQ(machine.Launches().size(), 1u);
  EXPECT_EQ(machine.Launches()[0].program, machine.PathOf("bin/tool.exe"));
  EXPECT_EQ(machine.Launches()[0].arguments,
            std::vector<std::string>{machine.PathOf("bin/tool.exe")});
  // What it prints stays until a key, under the document's name.
  EXPECT_EQ(machine.Launches()[0].screen.returnPrompt, "Press a key to return to doc");
  EXPECT_EQ(machine.Launches()[0].screen.banner, "");
  EXPECT_EQ(state.pendingKeyRowMessage, "");
  const std::string shown = machine.ScreenText();
  EXPECT_NE(shown.find("edit 2"), std::string::npos) << shown;
  // Finding the new text is not enough: old lines left on the screen would mean that it was only
  // partly redrawn.
  EXPECT_EQ(shown.find("line 2"), std::string::npos) << shown;
  EXPECT_EQ(state.IndexFile.RecordCount(), 0);
  EXPECT_EQ(state.Links.count, 1);
}

TEST_F(LaunchFixture, ALinkToAMissingProgramRunsNothingAndComesBack) {
  Start(Document(5));
  // An interpreter is available, so the launch can fail only because no file called tool was made.
  machine.SetEnvironment("COMSPEC", "/bin/cmd");
  const std::vector<platform::Cell> screen = Screen();
  const LinkRecord link = ProgramLink();
  RunProgram(state, &link, false);
  EXPECT_TRUE(machine.Launches().empty());
  EXPECT_EQ(Screen(), screen) << machine.ScreenText();
  // The selection loop names it on the key summary row.
  EXPECT_EQ(state.pendingKeyRowMessage, "Cannot find " + std::string(link.text.View()));
}

TEST_F(LaunchFixture, AProgramThatCouldNotBeStartedIsNamedToo) {
  Start(Document(5));
  MakeFile(machine, "bin/tool.exe");
  machine.SetEnvironment("PATH", "bin");
  // -1 reports that the start itself failed, while 0 and above are the exit codes of a child that
  // ran. The attempt is still recorded, so one launch is expected.
  machine.SetLaunchHook([](const platform::RecordedLaunch&) { return -1; });
  const LinkRecord link = ProgramLink();
  RunProgram(state, &link, false);
  ASSERT_EQ(machine.Launches().size(), 1u);
  EXPECT_EQ(state.pendingKeyRowMessage, "Cannot find " + std::string(link.text.View()));
  // A program that ran and failed says so itself.
  state.pendingKeyRowMessage.clear();
  // The same link with an exit code of 1: the child ran, so the message cleared above has to stay
  // empty.
  machine.SetLaunchHook([](const platform::RecordedLaunch&) { return 1; });
  RunProgram(state, &link, false);
  EXPECT_EQ(state.pendingKeyRowMessage, "");
}

// Following a link whose name holds a NUL byte starts nothing, though the part
// before the byte names a program here; the screen shows the byte as its glyph.
TEST_F(LaunchFixture, ALinkWithANulByteRunsNothing) {
  using namespace std::string_literals;
  // The s suffix keeps the whole length. Without it the document would end at the NUL, in the
  // middle of its link.
  Start("@home\r\nRun |show\0 manual.txt| now\r\n\x1A"s);
  MakeFile(machine, "show");
  // Both forms exist, so a name cut at the NUL would be found whether an extension or the plain
  // name was tried.
  MakeFile(machine, "show.com");
  machine.SetEnvironment("SHELL", "/bin/sh");
  machine.SetEnvironment("PATH", machine.Directory());
  const LinkRecord link = ProgramLink();
  // Makes sure that the NUL got as far as the link. Had it been lost while the page was read, the
  // launch below would prove nothing.
  ASSERT_EQ(link.text.Str(), std::string("show\0 manual.txt", 16));
  const std::vector<platform::Cell> screen = Screen();
  RunProgram(state, &link, false);
  EXPECT_TRUE(machine.Launches().empty()) << machine.Launches()[0].program;
  EXPECT_EQ(Screen(), screen) << machine.ScreenText();
}

// In a shared directory (sticky, everyone may write) a co-user planted DATE.BAT: a
// link to date runs the date of PATH, as the user.
TEST_F(LaunchFixture, APlantedBatchFileInASharedDirectoryIsPassedOverForTheOneOnPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant a file of another user";
  Start("@home\r\nRun |date| now\r\n\x1A");
  MakeEntries(machine, {Theirs("DATE.BAT", 0644), Own("sys/date")});
  // Done after the files are made. With the sticky bit the directory itself is acceptable, so the
  // other user's ownership of DATE.BAT is what rules it out.
  ASSERT_EQ(::chmod(machine.Directory().c_str(), 01777), 0);
  // A batch file needs an interpreter. With one at hand DATE.BAT could have been launched, so its
  // absence is owed to the search.
  machine.SetEnvironment("SHELL", "/bin/sh");
  machine.SetEnvironment("PATH", machine.PathOf("sys"));
  const LinkRecord link = ProgramLink();
  RunProgram(state, &link, false);
  ASSERT_EQ(machine.Launches().size(), 1u);
  EXPECT_EQ(machine.Launches()[0].program, machine.PathOf("sys/date"));
  EXPECT_EQ(machine.Launches()[0].arguments, std::vector<std::string>{machine.PathOf("sys/date")});
}

TEST_F(LaunchFixture, AnIndexHeldInMemoryIsBuiltAgainFromTheReloadedDocument) {
  Start(Document(5), /*writeIndex=*/false);
  machine.SetEnvironment("SHELL", "/bin/sh");
  ASSERT_EQ(state.IndexFile.RecordCount(), 2);
  machine.SetLaunchHook([&](const platform::RecordedLaunch&) {
    std::string edited = Document(5);
    // Inserts in front of the last byte, the 0x1A. Pages added behind that mark would not count as
    // part of the text.
    edited.insert(edited.size() - 1, "@third\r\nmore\r\n");  // before the end-of-file mark
    machine.WriteFile("doc.tsy", edited);
    return 0;
  });
  RunProgram(state, nullptr, true);
  // The rebuilt index must stay in memory and leave no file behind. Its third record is the page
  // the child added.
  EXPECT_FALSE(fs::exists(machine.PathOf("doc.ndx")));
  EXPECT_EQ(state.IndexFile.RecordCount(), 3);
}

// A home page and a second page.
std::string TwoPages() {
  return "@home\r\nRun |tool| now\r\nline 2\r\n@other\r\nsecond page\r\n\x1A";
}

// A viewer whose files are in place, the index fresh, and a child that does `change`.
struct ChildChange {
  platform::EmulatedMachine machine;
  // Declared after the machine it refers to, as in LaunchFixture.
  ViewerState viewer{machine};

  // Opens both files and takes the home page's record, but draws nothing, so what these tests find
  // on the screen comes from the launch.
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
    // Without an interpreter F10 starts nothing, and the hook with its change would not run.
    machine.SetEnvironment("SHELL", "/bin/sh");
    // `change` is captured by copy because the parameter may refer to a temporary that is gone
    // after the constructor. `this` is captured too, so the object must stay where it was built.
    machine.SetLaunchHook([this, change](const platform::RecordedLaunch&) {
      change(machine);
      return 0;
    });
  }
  // F10; the stop it ends in, if any.
  std::optional<platform::ProgramExit> RunShell() {
    // The viewer stops by throwing ProgramExit. Catching it here lets a test look at the exit
    // code, the report and the screen left behind.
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
  // Reads exactly the 22 characters of the message, from column 20 of row 7.
  EXPECT_EQ(run.machine.RowBytes(7, 20, 22), "Unable to open doc.tsy") << run.machine.ScreenText();
  EXPECT_EQ(run.machine.RowAttributes(7, 20, 1)[0], 0x07);
}

TEST(ChildChangeTest, AFifoInTheDocumentsPlaceStopsTheViewerAtOnce) {
  // Opening a FIFO for reading normally waits for a writer, and none comes here. The viewer has to
  // see that it is no regular file first, or this test would hang.
  ChildChange run([](platform::EmulatedMachine& m) {
    fs::remove(m.PathOf("doc.tsy"));
    ASSERT_EQ(::mkfifo(m.PathOf("doc.tsy").c_str(), 0644), 0);
  });
  const std::optional<platform::ProgramExit> exit = run.RunShell();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->report, "doc.tsy: not a regular file");
}

TEST(ChildChangeTest, AnIndexTheChildRemovedIsBuiltAgainWithItsScreen) {
  ChildChange run([](platform::EmulatedMachine& m) { fs::remove(m.PathOf("doc.ndx")); });
  // Typed ahead, because the rebuild's screen waits for a key in the middle of RunShell.
  run.machine.Type(' ');  // the index-building screen's key
  EXPECT_FALSE(run.RunShell().has_value());
  EXPECT_TRUE(run.machine.Files().IsRegularFile("doc.ndx"));
  EXPECT_EQ(run.viewer.IndexFile.RecordCount(), 2);
  // The key was used up, so the index screen did appear and wait for it.
  EXPECT_EQ(run.machine.PendingEvents(), 0u);
}

TEST(ChildChangeTest, AnEditedDocumentGetsANewIndexAndItsPageIsFoundAgain) {
  // The editor puts a new first page before the two pages, which move.
  ChildChange run([](platform::EmulatedMachine& m) {
    m.WriteFile("doc.tsy", "@new first\r\nadded\r\n" + TwoPages());
    // Written within the file system's timestamp tick, the edit could carry the
    // index's own time; an editor's save comes later.
    fs::last_write_time(m.PathOf("doc.tsy"),
                        fs::last_write_time(m.PathOf("doc.ndx")) + std::chrono::seconds(2));
  });
  // Stands on the second page, since the first would not tell whether a page is found by its name
  // or by its place in the index.
  run.viewer.CurrentPage = document::ReadPageRecord(run.viewer.IndexFile, 1);  // "other"
  run.viewer.CurrentPageName = run.viewer.CurrentPage.name;
  run.machine.Type(' ');
  std::vector<std::string> screens;
  // Notes the same spot of row 7 at each wait. The first wait has to be that of the index screen,
  // whose title is 23 characters long up to "file".
  run.machine.OnWait(
      [&screens](platform::EmulatedMachine& m) { screens.push_back(m.RowBytes(7, 20, 23)); });
  EXPECT_FALSE(run.RunShell().has_value());
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.front(), "Building index for file");
  EXPECT_EQ(run.viewer.IndexFile.RecordCount(), 3);
  EXPECT_EQ(run.viewer.CurrentPageName.Str(), "other");
  const document::PageRecord other = document::ReadPageRecord(run.viewer.IndexFile, 2);
  // The added page is 12 + 7 = 19 bytes long, so "other" has moved by 19 bytes and from record 1
  // to record 2. Its old offset would now point into the text before it.
  EXPECT_EQ(run.viewer.CurrentPage.textOffset, other.textOffset);
  EXPECT_EQ(run.viewer.HomePageName.Str(), "new first");
}

// The heap in use. Under AddressSanitizer the C library's counters stay at 0, so the
// sanitizer's own count is read there instead.
std::size_t BytesInUse() {
#if defined(TESSARY_UNDER_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Counts the bytes in blocks still allocated, so memory that was freed but kept by the allocator
  // does not look like growth.
  return mallinfo2().uordblks;
#endif
}

TEST_F(LaunchFixture, RepeatedLaunchesKeepTheSameChunksAndDoNotGrowMemory) {
  // A document of four chunks, so that a copy kept per launch would show at once.
  std::string document = Document(5);
  // Takes off the 0x1A so that the filler lands before it; the mark is put back when the document
  // is started.
  document.pop_back();
  while (document.size() < 3 * 60000 + 1000) document += std::string(70, 'x') + "\r\n";
  Start(document + "\x1A");
  machine.SetEnvironment("SHELL", "/bin/sh");
  // One launch before the first reading, so that whatever is allocated once and kept is already in
  // the figure compared against.
  RunProgram(state, nullptr, true);
  const std::size_t documentChunks = state.DocumentFile.ChunkCount();
  const std::size_t indexChunks = state.IndexFile.ChunkCount();
  const std::size_t afterOne = BytesInUse();
  // A counter stuck at 0 would make the comparison at the end pass whatever happened.
  ASSERT_GT(afterOne, 0u) << "the heap count reads nothing in this build";
  for (int i = 2; i <= 100; ++i) RunProgram(state, nullptr, true);
  const std::size_t afterHundred = BytesInUse();

  EXPECT_EQ(documentChunks, 4u);
  EXPECT_EQ(state.DocumentFile.ChunkCount(), documentChunks);
  EXPECT_EQ(state.IndexFile.ChunkCount(), indexChunks);
  // One more than the string's size, for the 0x1A added at the start. Each byte is a record.
  EXPECT_EQ(state.DocumentFile.RecordCount(), static_cast<std::int32_t>(document.size() + 1));
  std::printf("heap in use after 1 launch: %zu bytes, after 100: %zu bytes (document %zu)\n",
              afterOne, afterHundred, document.size());
  // The launch record the emulated machine keeps is the only thing that may grow.
  EXPECT_LT(afterHundred, afterOne + std::size_t{32} * 1024);
}

}  // namespace
}  // namespace tessary::viewer
