#include "viewer/reload/document_reload.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "document/document_encoding.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "screen/run_time_error.h"
#include "viewer/startup/background_results.h"
#include "viewer/startup/document_files.h"
#include "viewer/startup/whole_file_page.h"

namespace tessary::viewer {

namespace {

// Where a failed allocation while the index is built again is reported from.
constexpr std::uint32_t kPlaceReloadIndex = 0x0002'0701;
// A document that changes during every build (a generator still writing) is taken
// as the last build read it; its next change reads it again.
constexpr int kMostBuilds = 3;

// The file's times as they are now; nullopt when it cannot be opened.
std::optional<platform::DosFiles::Times> TimesNow(platform::DosFiles& files,
                                                  const std::string& name) {
  const std::optional<platform::DosFiles::Handle> handle =
      files.Open(name, platform::DosFiles::Access::Read);
  if (!handle) return std::nullopt;
  std::optional<platform::DosFiles::Times> times = files.TimesOf(*handle);
  files.Close(*handle);
  return times;
}

// A document and its index loaded beside the ones in use.
struct LoadedFiles {
  document::MemoryFile document;
  document::MemoryFile index;
  text::TextEncoding encoding = text::TextEncoding::Cp437;
  bool encodingUndecided = false;
  bool indexBuilt = false;
  bool indexInMemory = false;
};

DocumentReload Unavailable(const std::string& fileName, std::string_view reason) {
  DocumentReload reload;
  reload.result = DocumentReload::Result::Unavailable;
  reload.fileName = fileName;
  reload.reason = reason;
  return reload;
}

bool SaveIndexQuietly(ViewerState& state, const std::string& indexName,
                      document::MemoryFile& document, std::vector<std::uint8_t>& records,
                      std::int64_t linksChanged) {
  try {
    return document::SaveIndex(state.machine, indexName, document, records, linksChanged);
  } catch (const std::bad_alloc&) {
    screen::RunTimeError(state.console, screen::kErrorHeapExhausted, kPlaceReloadIndex);
  }
}

// Loads `name` and its index into `files`; the reason when it cannot.
std::optional<std::string_view> LoadBeside(ViewerState& state, const std::string& name,
                                           LoadedFiles& files) {
  platform::Machine& machine = state.machine;
  const document::LoadOutcome loaded = document::OpenDocumentDecidingLater(
      machine, name, files.document, files.encoding, files.encodingUndecided);
  if (!loaded) return document::DescribeLoadError(loaded.error);
  if (!state.plainFile.empty()) {
    // A file read as itself keeps its index in memory: nothing is written beside it.
    document::LoadOutcome index;
    try {
      index = document::IndexInMemory(machine, files.document, files.index);
    } catch (const std::bad_alloc&) {
      screen::RunTimeError(state.console, screen::kErrorHeapExhausted, kPlaceReloadIndex);
    }
    if (!index) return document::DescribeLoadError(index.error);
    files.indexBuilt = true;
    files.indexInMemory = true;
  } else {
    const std::string documentFile =
        document::DocumentFileName(machine.Files(), state.documentPath);
    const std::string indexName = document::IndexFileName(documentFile);
    const document::IndexOutcome outcome = document::LoadOrBuildIndex(
        machine, indexName, files.document, files.index,
        [&](std::vector<std::uint8_t>& records, std::int64_t linksChanged) {
          return SaveIndexQuietly(state, indexName, files.document, records, linksChanged);
        },
        documentFile);
    if (!outcome.load) return document::DescribeLoadError(outcome.load.error);
    files.indexBuilt = outcome.rebuilt;
    files.indexInMemory = outcome.inMemory;
  }
  if (files.index.RecordCount() == 0) {
    // Without a page line the whole text is one page, as at the start; a document
    // whose only page line is its last has no page to show.
    if (HasPageLine(files.document)) return "no page: its only page line is its last line";
    // Named as at the start: after the document without its extension.
    const std::string_view file =
        state.plainFile.empty() ? std::string_view(state.documentPath) : state.plainFile;
    const document::LoadOutcome index = files.index.Load(
        machine, WholeFilePageRecords(files.document, file), document::kPageRecordSize);
    if (!index) return document::DescribeLoadError(index.error);
    files.indexInMemory = true;
  }
  return std::nullopt;
}

}  // namespace

std::string DocumentFileOf(const ViewerState& state) {
  return state.plainFile.empty() ? state.documentPath + ".tsy" : state.plainFile;
}

DocumentReload ReloadDocument(ViewerState& state) {
  platform::DosFiles& files = state.machine.Files();
  const std::string name = DocumentFileOf(state);
  const std::optional<platform::DosFiles::Times> before = TimesNow(files, name);
  if (before && before == state.DocumentFile.Times() && !state.keptTextShown) return {};
  std::unique_ptr<LoadedFiles> loaded;
  for (int build = 1;; ++build) {
    loaded = std::make_unique<LoadedFiles>();
    if (const std::optional<std::string_view> reason = LoadBeside(state, name, *loaded)) {
      return Unavailable(name, *reason);
    }
    const std::optional<platform::DosFiles::Times> after = TimesNow(files, name);
    if (build == kMostBuilds || !after || after == loaded->document.Times()) break;
  }
  // The lookup and the encoding's scan read the files they replace: they must let
  // go of them first.
  StopBackgroundWork(state);
  state.DocumentFile.Swap(loaded->document);
  state.IndexFile.Swap(loaded->index);
  state.documentEncoding = loaded->encoding;
  state.encodingUndecided = loaded->encodingUndecided;
  state.indexInMemory = loaded->indexInMemory;
  state.keptTextShown = false;
  // The shown place is found again at once: the lookup is built now, a large
  // document's encoding read behind the screen as at a start.
  StartEncodingDecision(state);
  DecideEncoding(state);
  state.backgroundWorkDue = true;
  StartBackgroundWork(state, false);

  DocumentReload reload;
  reload.result = DocumentReload::Result::Reloaded;
  reload.indexBuilt = loaded->indexBuilt;
  reload.indexInMemory = loaded->indexInMemory;
  return reload;
}

}  // namespace tessary::viewer
