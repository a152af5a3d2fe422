#include "viewer/launch/program_launch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document_encoding.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "screen/run_time_error.h"
#include "viewer/launch/launch_command.h"
#include "viewer/render/page_render.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/background_results.h"
#include "viewer/startup/document_files.h"

namespace tessary::viewer {

namespace {

constexpr std::uint32_t kPlaceIndexReload = 0x0002'0601;
// Also in 43- and 50-row mode; a 24-row screen has no 25th row to clear.
constexpr int kLaunchRows = 25;
constexpr TextAttribute kLaunchAttribute = 0x07;
// The line before F10's shell, the prompt after a program's output, and the key
// row's message for a program link whose program is not there.
constexpr std::string_view kShellBanner = "Type exit to return to ";
constexpr std::string_view kReturnPrompt = "Press a key to return to ";
constexpr std::string_view kCannotFind = "Cannot find ";

// Both files as they now stand on disk; a file that is gone ends the program with
// "Unable to open ". The index is checked against the document as at start and
// rebuilt when it no longer fits; one that could not be saved at start is built in
// memory again, from the document as it now is.
void ReloadFiles(ViewerState& state) {
  screen::TextConsole& console = state.console;
  if (!state.indexInMemory) {
    LoadDocumentAndIndex(state);
    return;
  }
  LoadDocumentOrStop(state);
  if (!document::IndexInMemory(state.machine, state.DocumentFile, state.IndexFile)) {
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexReload);
  }
  IndexWholeFileWithoutPages(state);
  StartEncodingDecision(state);
  state.backgroundWorkDue = true;
}

// After the document changed, the screen shown may start anywhere in the new text:
// the page of the same name is shown from its start, or the home page when it is gone.
void FindPageAgain(ViewerState& state) {
  if (state.IndexFile.RecordCount() == 0) return;
  const std::uint32_t found = state.Pages.Find(state.CurrentPageName.View()).value_or(0);
  state.CurrentPage = document::ReadPageRecord(state.IndexFile, found);
  state.CurrentPageName = state.CurrentPage.name;
  state.HomePageName = document::ReadPageRecord(state.IndexFile, 0).name;
  state.History.Clear();
}

}  // namespace

void RunProgram(ViewerState& state, const LinkRecord* link, bool shellOnly) {
  platform::Machine& machine = state.machine;
  screen::TextConsole& console = state.console;

  // The child gets the memory that held both files; they are read again afterwards.
  // A document from standard input cannot be read again: it stays, and so does its
  // index and the screen shown.
  const bool reload = !state.documentFromInput;
  const std::optional<platform::DosFiles::Times> documentTimes = state.DocumentFile.Times();
  if (reload) {
    StopBackgroundWork(state);
    state.DocumentFile.Close();
    state.IndexFile.Close();
  }

  const std::optional<CommandInterpreter> interpreter = FindCommandInterpreter(machine);
  const std::string searchList = ReadSearchList(machine);

  console.SetWindow(1, 1, platform::kScreenColumns, std::min(kLaunchRows, console.ScreenRows()));
  console.CurrentAttribute = kLaunchAttribute;
  console.ClearWindow();

  std::optional<LaunchCommand> command;
  platform::Machine::ProgramScreen around;
  const std::string documentName(state.DocumentName.View());
  if (shellOnly) {
    command = ShellCommand(interpreter);
    around.banner = std::string(kShellBanner) + documentName + ".";
  } else if (link != nullptr) {
    command = ProgramCommand(machine.Files(), link->text.View(), searchList, interpreter);
    around.returnPrompt = std::string(kReturnPrompt) + documentName;
  }
  // The child's exit code goes unreported: the program says what went wrong.
  const bool started =
      command && machine.Execute(command->program, command->arguments, around) != -1;
  if (!started && link != nullptr && !shellOnly) {
    state.pendingKeyRowMessage = std::string(kCannotFind) + std::string(link->text.View());
  }

  if (reload) {
    ReloadFiles(state);
    // The page is drawn again at once, and the keys go on: no first screen waits.
    DecideEncoding(state);
    StartBackgroundWork(state, false);
    if (state.DocumentFile.Times() != documentTimes) FindPageAgain(state);
  }
  DrawViewerScreen(state);
  MendPageOutsideDocument(state);
  ShowPage(state, state.CurrentPage);
}

}  // namespace tessary::viewer
