#include "viewer/program_launch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/document_encoding.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "screen/run_time_error.h"
#include "viewer/launch_command.h"
#include "viewer/page_render.h"
#include "viewer/viewer_screen.h"

namespace tessary::viewer {

namespace {

constexpr std::uint32_t kPlaceIndexReload = 0x0002'0601;
constexpr int kLaunchRows = 25;  // also in 43- and 50-row mode
constexpr TextAttribute kLaunchAttribute = 0x07;

// Both files as they now stand on disk; a file that is gone ends the program with
// "Unable to open ". An index that could not be saved at start is built in memory
// again, from the document as it now is.
void ReloadFiles(ViewerState& state) {
  screen::TextConsole& console = state.console;
  document::OpenDocumentOrStop(console, state.documentPath, state.DocumentFile, ".tsy", 1);
  state.documentEncoding = document::DocumentEncodingOf(state.DocumentFile);
  if (!state.indexInMemory) {
    document::OpenDocumentOrStop(console, state.documentPath, state.IndexFile, ".ndx",
                                 document::kPageRecordSize);
    return;
  }
  const std::vector<std::uint8_t> records = document::CollectPageRecords(state.DocumentFile);
  if (!state.IndexFile.Load(console, records, document::kPageRecordSize)) {
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceIndexReload);
  }
}

}  // namespace

void RunProgram(ViewerState& state, const LinkRecord* link, bool shellOnly) {
  platform::Machine& machine = state.machine;
  screen::TextConsole& console = state.console;

  // The child gets the memory that held both files; they are read again afterwards.
  state.DocumentFile.Close();
  state.IndexFile.Close();

  const std::optional<CommandInterpreter> interpreter = FindCommandInterpreter(machine);
  const std::string searchList = ReadSearchList(machine);

  console.SetWindow(1, 1, platform::kScreenColumns, kLaunchRows);
  console.CurrentAttribute = kLaunchAttribute;
  console.ClearWindow();

  std::optional<LaunchCommand> command;
  if (shellOnly) {
    command = ShellCommand(interpreter);
  } else if (link != nullptr) {
    command = ProgramCommand(machine.Files(), link->text.View(), searchList, interpreter);
  }
  // A launch that fails and the child's exit code go unreported.
  if (command) machine.Execute(command->program, command->arguments);

  ReloadFiles(state);
  DrawViewerScreen(state);
  ShowPage(state, state.CurrentPage);
}

}  // namespace tessary::viewer
