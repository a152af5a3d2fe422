#include "viewer/startup/document_files.h"

#include <cstdlib>
#include <new>
#include <string>

#include "document/document_encoding.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "screen/run_time_error.h"
#include "viewer/startup/arriving_input.h"
#include "viewer/startup/background_results.h"
#include "viewer/startup/index_screen.h"
#include "viewer/startup/whole_file_page.h"

namespace tessary::viewer {

namespace {

// Where a load that ran out of memory after its memory test is reported from.
constexpr std::uint32_t kPlaceLoad = 0x0001'0001;
// Where an index in memory that found no memory is reported from.
constexpr std::uint32_t kPlaceInputIndex = 0x0001'0003;

// A file read as itself gets its index in memory: nothing is written beside it.
void IndexPlainFile(ViewerState& state) {
  document::LoadOutcome index;
  try {
    index = document::IndexInMemory(state.machine, state.DocumentFile, state.IndexFile);
  } catch (const std::bad_alloc&) {
    screen::RunTimeError(state.console, screen::kErrorHeapExhausted, kPlaceInputIndex);
  }
  if (!index) StopUnableToOpen(state.console, state.plainFile, index.error);
  state.indexInMemory = true;
}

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

void LoadDocumentOrStop(ViewerState& state) {
  const std::string name = state.plainFile.empty() ? state.documentPath + ".tsy" : state.plainFile;
  const document::LoadOutcome outcome = document::OpenDocumentDecidingLater(
      state.machine, name, state.DocumentFile, state.documentEncoding, state.encodingUndecided);
  if (!outcome) StopUnableToOpen(state.console, name, outcome.error);
}

bool DecideEncoding(ViewerState& state) {
  if (!state.encodingUndecided) return false;
  state.encodingUndecided = false;
  const text::TextEncoding encoding = document::DocumentEncodingOf(state.DocumentFile);
  if (encoding == state.documentEncoding) return false;
  state.documentEncoding = encoding;
  return true;
}

bool SettleEncoding(ViewerState& state) {
  if (!state.encodingUndecided) return false;
  // What the screen shows reads the same in either encoding: it goes out first.
  if (document::LeadingBytesAlike(state.DocumentFile, state.shownTextEnd) == state.shownTextEnd) {
    state.machine.PresentBeforeLongWork();
  }
  return DecideEncoding(state);
}

void IndexWholeFileWithoutPages(ViewerState& state) {
  if (state.IndexFile.RecordCount() != 0 || HasPageLine(state.DocumentFile)) return;
  const std::string_view file = state.documentFromInput   ? kStandardInputTitle
                                : state.plainFile.empty() ? std::string_view(state.documentPath)
                                                          : std::string_view(state.plainFile);
  const document::LoadOutcome index = state.IndexFile.Load(
      state.machine, WholeFilePageRecords(state.DocumentFile, file), document::kPageRecordSize);
  if (!index) StopUnableToOpen(state.console, file, index.error);
  state.indexInMemory = true;
}

void LoadDocumentAndIndex(ViewerState& state) {
  LoadFilesAsTheyStand(state);
  IndexWholeFileWithoutPages(state);
  StartEncodingDecision(state);
  state.backgroundWorkDue = true;
}

void LoadFilesAsTheyStand(ViewerState& state) {
  screen::TextConsole& console = state.console;
  // Nothing may still read the files held before.
  StopBackgroundWork(state);
  if (state.documentFromInput) {
    ReadInputDocument(state);
    return;
  }
  LoadDocumentOrStop(state);
  if (!state.plainFile.empty()) {
    IndexPlainFile(state);
    return;
  }
  // The index belongs to the document as the file system names it: one whose name
  // differs in letter case is another document's.
  const std::string documentFile =
      document::DocumentFileName(state.machine.Files(), state.documentPath);
  const std::string indexName = document::IndexFileName(documentFile);
  // A large document's kept index is not read whole before the first screen: its
  // records are checked as they are used, and all of them by the page lookup.
  const bool large = state.DocumentFile.FileSize() >= document::kLongReadBytes;
  const document::IndexOutcome outcome =
      EnsureIndex(console, indexName, state.DocumentName.View(), state.DocumentFile,
                  state.IndexFile, documentFile, document::kLargestFileSize,
                  large ? document::RecordCheck::WhereUsed : document::RecordCheck::Whole);
  if (!outcome.load) StopUnableToOpen(console, state.documentPath + ".ndx", outcome.load.error);
  state.indexInMemory = outcome.inMemory;
  state.indexUnchecked = large && !outcome.rebuilt;
}

}  // namespace tessary::viewer
