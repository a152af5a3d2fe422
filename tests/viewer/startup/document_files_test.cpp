/*
 * Checks how opening a document file succeeds or stops the program, on an emulated machine whose
 * files and free memory each test sets up. A stop arrives as a thrown ProgramExit, so the tests
 * catch it and compare its code and report, then read the message back from the machine's screen.
 * Most go through the fixture's helper; the table of reasons calls the stop function directly.
 */
#include "viewer/startup/document_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "viewer/open_or_stop.h"

namespace tessary::viewer {
namespace {

using document::LoadError;
using document::MemoryFile;
using platform::EmulatedMachine;
using platform::ProgramExit;

// The console is built from the machine, so the machine must stay declared before it.
class DocumentFilesTest : public ::testing::Test {
 protected:
  // OpenDocumentOrStop, which must stop; the stop it made.
  ProgramExit Stop(std::string_view baseName, std::string_view extension,
                   std::uint16_t recordSize = 1) {
    try {
      testing::OpenOrStop(console, baseName, file, extension, recordSize);
    } catch (const ProgramExit& exit) {
      return exit;
    }
    // ADD_FAILURE rather than FAIL, because FAIL returns without a value and this function has to
    // return one.
    ADD_FAILURE() << "OpenDocumentOrStop returned";
    return {};
  }

  EmulatedMachine machine;
  screen::TextConsole console{machine};
  MemoryFile file;
};

TEST_F(DocumentFilesTest, AMissingFileStopsWithItsNameAtColumn20Row7AndExitCode1) {
  console.CurrentAttribute = 0x1E;
  const ProgramExit exit = Stop("MANUAL", ".tsy");
  EXPECT_EQ(exit.code, 1);
  EXPECT_FALSE(exit.inputExhausted);
  EXPECT_EQ(exit.report, "MANUAL.tsy: no such file");
  const std::string message = "Unable to open MANUAL.tsy";
  EXPECT_EQ(machine.RowBytes(7, 1, 19), std::string(19, ' '));
  // The message is 25 characters long; the 26th cell read shows that nothing follows it.
  EXPECT_EQ(machine.RowBytes(7, 20, 26), message + " ");
  EXPECT_EQ(machine.RowAttributes(7, 20, 25), std::vector<std::uint8_t>(25, 0x1E));
  // The line was ended.
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 8);
}

struct ReasonCase {
  const char* name;
  LoadError error;
  const char* words;
};
void PrintTo(const ReasonCase& c, std::ostream* out) {
  *out << c.name;
}

// DocumentFilesTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StopReasonTest : public DocumentFilesTest,
                       public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(StopReasonTest, TheLineForStandardErrorNamesTheFileAndTheReason) {
  try {
    // Given the error directly, so that no file has to be brought into each of these states.
    StopUnableToOpen(console, "MANUAL.ndx", GetParam().error);
    FAIL() << "StopUnableToOpen returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
    EXPECT_EQ(exit.report, std::string("MANUAL.ndx: ") + GetParam().words);
  }
  EXPECT_EQ(machine.RowBytes(7, 20, 25), "Unable to open MANUAL.ndx");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, StopReasonTest,
    ::testing::Values(ReasonCase{"Missing", LoadError::Missing, "no such file"},
                      ReasonCase{"Denied", LoadError::Denied, "permission denied"},
                      ReasonCase{"NotRegular", LoadError::NotRegular, "not a regular file"},
                      ReasonCase{"TooLarge", LoadError::TooLarge, "2 GiB or more"},
                      ReasonCase{"NoRoom", LoadError::NoRoom, "out of memory"},
                      ReasonCase{"ShortRead", LoadError::ShortRead, "could not be read whole"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DocumentFilesTest, MemoryThatGivesOutAfterTheMemoryTestIsRunTimeError203) {
  int blocks = 0;
  file.SetBlockAllocator([&blocks](std::size_t bytes) -> std::uint8_t* {
    // Only the first request gets memory. The file of 70000 bytes needs another block, and that
    // null ends in exit code 203 instead of the "Unable to open" message.
    return blocks++ == 0 ? new std::uint8_t[bytes] : nullptr;
  });
  machine.WriteFile("big.tsy", std::string(70000, 'x'));
  const ProgramExit exit = Stop("big", ".tsy");
  EXPECT_EQ(exit.code, 203);
  EXPECT_EQ(machine.RowBytes(1, 1, 30), "Runtime error 203 at 0001:0001");
}

TEST_F(DocumentFilesTest, AFileTooLargeForMemoryStopsWithTheSameMessage) {
  machine.WriteFile("MANUAL.ndx", std::string(460, 'x'));
  // One byte less than the file's 460, which is ten records of 46.
  machine.SetLargestFreeBlock(459);
  EXPECT_EQ(Stop("MANUAL", ".ndx", 46).report, "MANUAL.ndx: out of memory");
  EXPECT_EQ(machine.RowBytes(7, 20, 25), "Unable to open MANUAL.ndx");
}

TEST_F(DocumentFilesTest, AFifoStopsAtOnceInsteadOfWaitingForAWriter) {
  // Opening a FIFO to read normally blocks until a writer comes, so a regression here would hang
  // the test instead of failing it.
  ASSERT_EQ(::mkfifo(machine.PathOf("pipe.tsy").c_str(), 0644), 0);
  EXPECT_EQ(Stop("pipe", ".tsy").report, "pipe.tsy: not a regular file");
}

TEST_F(DocumentFilesTest, AnExistingFileOpens) {
  machine.WriteFile("MANUAL.tsy", "@Home\r\n");
  testing::OpenOrStop(console, "MANUAL", file, ".tsy", 1);
  // With records of one byte the count is the file's size: five characters and the line end.
  EXPECT_EQ(file.RecordCount(), 7);
}

}  // namespace
}  // namespace tessary::viewer
