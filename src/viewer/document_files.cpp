#include "viewer/document_files.h"

#include <cstdlib>
#include <string>

#include "document/page_index.h"
#include "document/page_record.h"
#include "screen/run_time_error.h"

namespace tessary::viewer {

namespace {

// Where a load that ran out of memory after its memory test is reported from.
constexpr std::uint32_t kPlaceLoad = 0x0001'0001;

}  // namespace

void StopUnableToOpen(screen::TextConsole& console, std::string_view fileName,
                      document::LoadError error) {
  if (error == document::LoadError::OutOfMemory) {
    screen::RunTimeError(console, screen::kErrorHeapExhausted, kPlaceLoad);
  }
  console.MoveCursor(20, 7);
  console.WriteText("Unable to open ");
  console.WriteText(fileName);
  console.WriteLine();
  std::string report(fileName);
  report += ": ";
  report += document::DescribeLoadError(error);
  console.Machine().ExitWithReport(1, report);
  std::abort();  // ExitWithReport does not return
}

void OpenDocumentOrStop(screen::TextConsole& console, std::string_view baseName,
                        document::MemoryFile& file, std::string_view extension,
                        std::uint16_t recordSize) {
  std::string name(baseName);
  name += extension;
  const document::LoadOutcome outcome = file.Open(console.Machine(), name, recordSize);
  if (!outcome) StopUnableToOpen(console, name, outcome.error);
}

bool LoadDocumentAndIndex(ViewerState& state) {
  screen::TextConsole& console = state.console;
  OpenDocumentOrStop(console, state.documentPath, state.DocumentFile, ".tsy", 1);
  // The index belongs to the document as the file system names it: one whose name
  // differs in letter case is another document's.
  const std::string indexName = document::IndexFileName(
      document::DocumentFileName(state.machine.Files(), state.documentPath));
  const document::IndexOutcome outcome = document::EnsureIndex(
      console, indexName, state.DocumentName.View(), state.DocumentFile, state.IndexFile);
  if (!outcome.load) StopUnableToOpen(console, state.documentPath + ".ndx", outcome.load.error);
  state.indexInMemory = outcome.inMemory;
  return outcome.rebuilt;
}

}  // namespace tessary::viewer
