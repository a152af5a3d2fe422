#include "viewer/startup/background_results.h"

#include <optional>
#include <string>

#include "document/document_encoding.h"
#include "document/page_index.h"
#include "document/page_record.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/startup/document_files.h"
#include "viewer/startup/index_screen.h"

namespace tessary::viewer {

namespace {

// What the work tells the machine, so that a wait returns for its result.
document::WorkNotices NoticesFor(platform::Machine& machine) {
  return {[&machine] { machine.BackgroundWorkStarted(); },
          [&machine] { machine.BackgroundWorkEnded(); }};
}

// After a new index: the page of the name shown, from its start, or the first page
// under that name when none has it, as a link to a missing page leads; the screens
// gone back through and the visits belonged to the damaged index.
void FindPageAfterRebuild(ViewerState& state) {
  state.History.Clear();
  state.Visits = VisitHistory{};
  state.firstSelection = 1;
  if (state.IndexFile.RecordCount() == 0) {
    state.CurrentPage = {};
    return;
  }
  const std::uint32_t found = state.Pages.Find(state.CurrentPageName.View()).value_or(0);
  state.CurrentPage = document::ReadPageRecord(state.IndexFile, found);
  state.HomePageName = document::ReadPageRecord(state.IndexFile, 0).name;
}

// A kept index found damaged after the first screen: built again with the screen a
// start shows for it, saved where it can be and held from memory where it cannot,
// then the viewer's screen drawn again.
void RebuildDamagedIndex(ViewerState& state) {
  screen::TextConsole& console = state.console;
  state.Pages.Clear();
  state.indexUnchecked = false;
  state.IndexFile.Close();
  const std::string documentFile =
      document::DocumentFileName(state.machine.Files(), state.documentPath);
  const std::string indexName = document::IndexFileName(documentFile);
  const std::int64_t linksChanged =
      document::IndexTrustNow(state.machine.Files(), documentFile).linksChanged;
  console.SetWindow(1, 1, platform::kScreenColumns, state.ScreenRows);
  console.CurrentAttribute = state.SavedAttribute;
  console.ClearWindow();
  const document::IndexOutcome outcome =
      RebuildIndex(console, indexName, state.DocumentName.View(), state.DocumentFile,
                   state.IndexFile, linksChanged);
  if (!outcome.load) StopUnableToOpen(console, state.documentPath + ".ndx", outcome.load.error);
  state.indexInMemory = outcome.inMemory;
  IndexWholeFileWithoutPages(state);
  state.backgroundWorkDue = true;
  StartBackgroundWork(state, false);
  DrawViewerScreen(state);
  FindPageAfterRebuild(state);
}

// Only a kept index can be damaged: one built here is the document's own.
bool IndexIsKept(const ViewerState& state) {
  return !state.documentFromInput && state.plainFile.empty();
}

}  // namespace

void StartEncodingDecision(ViewerState& state) {
  if (!state.encodingUndecided || state.DocumentFile.FileSize() < document::kLongReadBytes) return;
  state.encodingUndecided = false;
  // The first screen is the home page's.
  const std::int32_t firstScreen = state.IndexFile.RecordCount() > 0
                                       ? document::ReadPageRecord(state.IndexFile, 0).textOffset
                                       : document::FirstLineOffset(state.DocumentFile);
  const document::EncodingGuess guess =
      document::GuessEncodingAround(state.DocumentFile, firstScreen);
  state.documentEncoding = guess.encoding;
  state.encodingScanDue = !guess.final;
}

void StartBackgroundWork(ViewerState& state, bool presentFirst) {
  if (!state.backgroundWorkDue) return;
  state.backgroundWorkDue = false;
  // Threads that fault in pages slow the drawing of the first screen: it goes out
  // before they start.
  if (presentFirst && (state.encodingScanDue || state.indexUnchecked)) {
    state.machine.PresentBeforeLongWork();
  }
  if (state.encodingScanDue) {
    state.encodingScanDue = false;
    state.encodingScan.Start(state.DocumentFile, NoticesFor(state.machine));
  }
  if (state.indexUnchecked) {
    state.Pages.BuildInBackground(state.IndexFile, state.DocumentFile.Size(),
                                  NoticesFor(state.machine));
  } else if (!state.inputArriving) {
    // An index that still grows is looked up as it stands when a link is followed.
    state.Pages.BuildInBackground(state.IndexFile);
  }
}

void StopBackgroundWork(ViewerState& state) {
  state.encodingScan.Stop();
  state.Pages.Clear();
  state.indexUnchecked = false;
  state.backgroundWorkDue = false;
  state.encodingScanDue = false;
}

BackgroundResult TakeBackgroundResults(ViewerState& state) {
  // Nothing has started yet that could have found anything.
  if (state.backgroundWorkDue) return BackgroundResult::None;
  BackgroundResult result = BackgroundResult::None;
  if (const std::optional<text::TextEncoding> encoding = state.encodingScan.TakeResult();
      encoding && *encoding != state.documentEncoding) {
    state.documentEncoding = *encoding;
    result = BackgroundResult::EncodingChanged;
  }
  if (state.indexUnchecked && state.Pages.BuildEnded()) {
    state.indexUnchecked = false;
    if (!state.Pages.RecordsFit() && IndexIsKept(state)) {
      RebuildDamagedIndex(state);
      result = BackgroundResult::IndexRebuilt;
    }
  }
  return result;
}

bool MendPageOutsideDocument(ViewerState& state) {
  const std::int32_t offset = state.CurrentPage.textOffset;
  if ((offset >= 0 && offset <= state.DocumentFile.Size()) || !IndexIsKept(state)) return false;
  RebuildDamagedIndex(state);
  return true;
}

}  // namespace tessary::viewer
