// The viewer binary and the files beside a document: an index is written only to a
// file of its own making and renamed into place, whatever links were planted; only
// regular files are read, and a FIFO never hangs it; viewers started together all
// find a whole index; an index of a name that differs in letter case is left alone;
// a file-size limit leaves no partial file; a document that cannot be opened ends
// with exit status 1 and says why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "viewer_e2e_support.h"

namespace tessary::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBinary = TESSARY_BINARY;

// A document of `pages` pages of a few lines each; the first is "Home".
std::string Pages(int pages) {
  std::string text;
  for (int page = 0; page < pages; ++page) {
    text += page == 0 ? std::string("@Home\r\n") : "@Page " + std::to_string(page) + "\r\n";
    text += "Some text of this page, and <Home> again.\r\nA second line.\r\n";
  }
  return text + "\x1a";
}

// The names in the directory that a new index was written to and left behind.
std::vector<std::string> LeftNewIndexes(const TempDirectory& directory, const std::string& prefix) {
  std::vector<std::string> left;
  for (const std::string& name : directory.Names()) {
    if (name.starts_with(prefix + "-")) left.push_back(name);
  }
  return left;
}

// Waits for the end; the terminal is back as it was.
std::optional<ExitStatus> EndsRestored(PtyTerminal& terminal) {
  std::optional<ExitStatus> status = terminal.WaitExit(10000);
  if (status) ExpectRestored(terminal);
  return status;
}

TEST(IndexFilesE2ETest, APlantedLinkBesideTheDocumentIsNeverWrittenThrough) {
  TempDirectory scratch;
  fs::create_directories(scratch.PathOf("docs"));
  scratch.Write("victim", "precious\n");
  scratch.Write("docs/doc.tsy", Pages(3));
  fs::create_symlink("../victim", scratch.PathOf("docs/doc.ndx-new"));
  {
    PtyOptions options;
    options.directory = scratch.PathOf("docs");
    ViewerRun run({kBinary, "doc"}, options);
    ASSERT_TRUE(run.PassIndexScreen(ViewerRun::IndexKept::Written));
    ASSERT_TRUE(run.WaitForHeading("Home"));
    run.Quit();
  }
  EXPECT_EQ(scratch.Read("victim"), "precious\n");
  EXPECT_TRUE(fs::is_symlink(scratch.PathOf("docs/doc.ndx-new")));
  EXPECT_FALSE(fs::is_symlink(scratch.PathOf("docs/doc.ndx")));
  EXPECT_EQ(fs::file_size(scratch.PathOf("docs/doc.ndx")), 3u * 46u);
}

struct FifoCase {
  const char* name;
  const char* fifo;     // the file made a FIFO
  const char* message;  // on the screen
  const char* report;   // on standard error
};
void PrintTo(const FifoCase& c, std::ostream* out) {
  *out << c.name;
}

class IndexFilesFifoE2ETest : public testing::TestWithParam<FifoCase> {};

TEST_P(IndexFilesFifoE2ETest, EndsAtOnceWithUnableToOpenAndExitStatus1) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(3));
  fs::remove(scratch.PathOf(GetParam().fifo));
  ASSERT_EQ(::mkfifo(scratch.PathOf(GetParam().fifo).c_str(), 0644), 0);
  PtyOptions options;
  options.directory = scratch.Path();
  PtyTerminal terminal({kBinary, "doc"}, options);
  const std::optional<ExitStatus> status = EndsRestored(terminal);
  ASSERT_TRUE(status) << "waits on the FIFO\n" << terminal.ScreenText();
  EXPECT_EQ(status->code, 1);
  EXPECT_EQ(status->signal, 0);
  EXPECT_TRUE(terminal.Contains(GetParam().message)) << terminal.ScreenText();
  EXPECT_TRUE(terminal.Contains(GetParam().report)) << terminal.ScreenText();
  EXPECT_EQ(fs::status(scratch.PathOf(GetParam().fifo)).type(), fs::file_type::fifo);
}

INSTANTIATE_TEST_SUITE_P(Files, IndexFilesFifoE2ETest,
                         testing::Values(FifoCase{"Document", "doc.tsy", "Unable to open doc.tsy",
                                                  "tessary: doc.tsy: not a regular file"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Whoever can write the directory can put a FIFO or a directory at the index's
// name: the document is still shown, from an index in memory, and what was put
// there stays as it is.
class IndexFilesNotAFileE2ETest : public testing::TestWithParam<fs::file_type> {};

TEST_P(IndexFilesNotAFileE2ETest, ShowsTheDocumentFromAnIndexInMemory) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(3));
  if (GetParam() == fs::file_type::fifo) {
    ASSERT_EQ(::mkfifo(scratch.PathOf("doc.ndx").c_str(), 0644), 0);
  } else {
    fs::create_directory(scratch.PathOf("doc.ndx"));
  }
  {
    ViewerRun run(scratch, {"doc"});
    ASSERT_TRUE(run.PassIndexScreen(ViewerRun::IndexKept::InMemory));
    ASSERT_TRUE(run.WaitForHeading("Home"));
    run.Quit();
  }
  EXPECT_EQ(fs::symlink_status(scratch.PathOf("doc.ndx")).type(), GetParam());
  EXPECT_TRUE(LeftNewIndexes(scratch, "doc.ndx").empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndexFilesNotAFileE2ETest,
                         testing::Values(fs::file_type::fifo, fs::file_type::directory),
                         [](const auto& testCase) {
                           return testCase.param == fs::file_type::fifo ? std::string("Fifo")
                                                                        : std::string("Directory");
                         });

TEST(IndexFilesE2ETest, ADocumentReplacedByAFifoBeforeTheReloadEndsTheViewer) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(3));
  scratch.Write("shell.sh", "#!/bin/sh\nrm doc.tsy && mkfifo doc.tsy\n");
  fs::permissions(scratch.PathOf("shell.sh"), fs::perms::owner_all);
  PtyOptions options;
  options.directory = scratch.Path();
  options.environment = {{"SHELL", scratch.PathOf("shell.sh")}, {"COMSPEC", std::nullopt}};
  PtyTerminal terminal({kBinary, "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Press a key to continue")) << terminal.ScreenText();
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return ShowsHeading(terminal, "Home"); }));
  terminal.Type("\x1b[21~");  // F10
  const std::optional<ExitStatus> status = EndsRestored(terminal);
  ASSERT_TRUE(status) << "waits on the FIFO\n" << terminal.ScreenText();
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(terminal.Contains("tessary: doc.tsy: not a regular file")) << terminal.ScreenText();
}

TEST(IndexFilesE2ETest, SigtermWhileTheIndexIsWrittenEndsTheViewerAndLeavesNoPartialFile) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(200000));  // about 16 MB, some 9 MB of index
  PtyOptions options;
  options.directory = scratch.Path();
  PtyTerminal terminal({kBinary, "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Building index")) << terminal.ScreenText();
  terminal.Signal(SIGTERM);
  const std::optional<ExitStatus> status = EndsRestored(terminal);
  ASSERT_TRUE(status) << "still running\n" << terminal.ScreenText();
  EXPECT_EQ(status->code, 128 + SIGTERM);
  EXPECT_TRUE(LeftNewIndexes(scratch, "doc.ndx").empty());
  // Either no index at all or the whole one.
  if (fs::exists(scratch.PathOf("doc.ndx"))) {
    EXPECT_EQ(fs::file_size(scratch.PathOf("doc.ndx")), 200000u * 46u);
  }
}

// A signal that ends the process at once, in the middle of the write, takes the new
// index file with it; the old index, if any, is never touched.
TEST(IndexFilesE2ETest, AFatalSignalWhileTheIndexIsWrittenRemovesTheNewFile) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(200000));
  PtyOptions options;
  options.directory = scratch.Path();
  PtyTerminal terminal({kBinary, "doc"}, options);
  ASSERT_TRUE(terminal.WaitForText("Building index")) << terminal.ScreenText();
  terminal.Signal(SIGUSR1);
  const std::optional<ExitStatus> status = EndsRestored(terminal);
  ASSERT_TRUE(status) << "still running\n" << terminal.ScreenText();
  EXPECT_EQ(status->signal, SIGUSR1);
  EXPECT_TRUE(LeftNewIndexes(scratch, "doc.ndx").empty());
  // The signal may come after the rename: then the whole index is in place.
  if (fs::exists(scratch.PathOf("doc.ndx"))) {
    EXPECT_EQ(fs::file_size(scratch.PathOf("doc.ndx")), 200000u * 46u);
  }
}

TEST(IndexFilesE2ETest, ThreeViewersStartedAtOnceAllFindAWholeIndex) {
  constexpr int kPagesOfLargeDocument = 100000;
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(kPagesOfLargeDocument));
  PtyOptions options;
  options.directory = scratch.Path();
  std::vector<std::unique_ptr<PtyTerminal>> viewers;
  for (int n = 0; n < 3; ++n) {
    viewers.push_back(
        std::make_unique<PtyTerminal>(std::vector<std::string>{kBinary, "doc"}, options));
  }
  for (auto& viewer : viewers) {
    // Each builds the index, or finds one whole; none stops.
    ASSERT_TRUE(viewer->WaitUntil(
        [&] {
          return viewer->Contains("Press a key to continue") || ShowsHeading(*viewer, "Home") ||
                 viewer->Contains("Unable to open");
        },
        20000))
        << viewer->ScreenText();
    EXPECT_FALSE(viewer->Contains("Unable to open")) << viewer->ScreenText();
    EXPECT_FALSE(viewer->Contains("Cannot write the index file")) << viewer->ScreenText();
    if (!ShowsHeading(*viewer, "Home")) viewer->Type(" ");
  }
  for (auto& viewer : viewers) {
    ASSERT_TRUE(viewer->WaitUntil([&] { return ShowsHeading(*viewer, "Home"); }, 20000))
        << viewer->ScreenText();
    viewer->Type(keys::kEsc);
    ASSERT_TRUE(viewer->WaitForText("Press any key")) << viewer->ScreenText();
    viewer->Type(" ");
    const std::optional<ExitStatus> status = EndsRestored(*viewer);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
  }
  EXPECT_EQ(fs::file_size(scratch.PathOf("doc.ndx")), std::uintmax_t{kPagesOfLargeDocument} * 46);
  EXPECT_TRUE(LeftNewIndexes(scratch, "doc.ndx").empty());
  // The index left is kept by the next viewer: it is whole and fits the document.
  ViewerRun next(scratch, {"doc"});
  ASSERT_TRUE(next.WaitForHeading("Home"));
  EXPECT_FALSE(next.T().Contains("Building index"));
  next.Quit();
}

TEST(IndexFilesE2ETest, AnIndexWhoseNameDiffersInCaseIsNeitherReadNorReplaced) {
  TempDirectory scratch;
  scratch.Write("guide.tsy", Pages(2));
  // Another document's index, newer than this document, with a page of its own.
  std::string other(46, '\0');
  other[0] = 5;
  other.replace(1, 5, "Other");
  scratch.Write("Guide.ndx", other);
  ViewerRun run(scratch, {"guide"});
  ASSERT_TRUE(run.PassIndexScreen());
  ASSERT_TRUE(run.WaitForHeading("Home"));
  run.Quit();
  EXPECT_EQ(scratch.Read("Guide.ndx"), other);
  EXPECT_EQ(fs::file_size(scratch.PathOf("guide.ndx")), 2u * 46u);
}

TEST(IndexFilesE2ETest, AFileSizeLimitFailsTheWriteCleanlyAndTheIndexIsUsedFromMemory) {
  TempDirectory scratch;
  scratch.Write("doc.tsy", Pages(100));  // an index of 4600 bytes
  PtyOptions options;
  options.directory = scratch.Path();
  // One block of 512 or 1024 bytes, whichever the shell counts in.
  PtyTerminal terminal({"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" doc", kBinary}, options);
  ASSERT_TRUE(terminal.WaitForText("Press a key to continue")) << terminal.ScreenText();
  EXPECT_TRUE(terminal.Contains("Cannot write the index file; using an index in memory."))
      << terminal.ScreenText();
  EXPECT_TRUE(LeftNewIndexes(scratch, "doc.ndx").empty());
  EXPECT_FALSE(fs::exists(scratch.PathOf("doc.ndx")));
  terminal.Type(" ");
  ASSERT_TRUE(terminal.WaitUntil([&] { return ShowsHeading(terminal, "Home"); }))
      << terminal.ScreenText();
  terminal.Type(keys::kEsc);
  ASSERT_TRUE(terminal.WaitForText("Press any key")) << terminal.ScreenText();
  terminal.Type(" ");
  const std::optional<ExitStatus> status = EndsRestored(terminal);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(status->signal, 0);
}

}  // namespace
}  // namespace tessary::e2e
